// Always on top without click-through, under real input: read from settings.ini at start, the
// window keeps taking its own clicks (panning and zooming the board) over a window below, and
// Ctrl+Shift+T turns it off again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/window/press_catcher.h"
#include "e2e/window/x_session.h"

namespace pinwall::test {
namespace {

// The blue picture's columns on the screen's row y: first and last blue pixel, -1 when none.
std::pair<int, int> BlueSpan(const Picture& p, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < p.width; ++x) {
        const uint8_t* c = p.At(x, y);
        if (c[0] < 60 && c[1] > 100 && c[1] < 160 && c[2] > 220) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first, last};
}

// Light-accent pixels of the on-top button, left of the pin in the top bar.
int OnTopButtonLit(const Picture& p, const Geometry& g) {
    const int right = g.x + g.w - 138 - 18 - 1 - 120 + 2;
    int n = 0;
    for (int y = g.y + 6; y < g.y + 34; ++y)
        for (int x = right - 30; x < right - 2; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[2] > 180 && c[2] > c[0] + 60) ++n;
        }
    return n;
}

using OnTop = WindowRun;

TEST_F(OnTop, AlwaysOnTopKeepsPanningAndZoomingAndCtrlShiftTEndsIt) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/convert"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#2080ff", home / "blue.png"}).exitCode, 0);
    std::filesystem::create_directories(home / "config/Pinwall");
    // On top from the last run; a damaged click-through value reads as off.
    std::ofstream(home / "config/Pinwall/settings.ini") << "# Pinwall settings\nalwaysOnTop = 1\nclickThrough = on\n";

    Catcher below(0, 0, 1280, 800);
    ASSERT_TRUE(below.display);
    BackgroundProgram app(PinwallExe(), {home / "blue.png", "--window-pos", "160", "18"}, Env());
    const std::string w = WindowOf(app.pid);
    ASSERT_FALSE(w.empty());
    const Geometry g = GeometryOf(w);
    if (g.w != 1280 || g.h != 800) GTEST_SKIP() << "the positions assume a 1280 x 800 window at (0, 0)";
    auto send = [&](const std::vector<std::string>& args) {
        const long before = Frames(w);
        Xdotool(args);
        ASSERT_TRUE(WaitFor([&] { return Frames(w) > before; })) << args.front();
    };

    // The bar shows the button lit while the pointer is near it.
    send({"mousemove", "900", "20"});
    WaitUntilQuiet(app.pid);
    EXPECT_GT(OnTopButtonLit(Screen(home / "lit.png"), g), 20) << "on top, as the settings say";

    send({"mousemove", "640", "400"});
    WaitUntilQuiet(app.pid);
    below.Presses();
    const auto [left0, right0] = BlueSpan(Screen(home / "before.png"), 400);
    ASSERT_GT(left0, 0);

    // A middle drag pans the board: the picture follows the pointer.
    send({"mousedown", "2"});
    send({"mousemove", "590", "400"});
    send({"mousemove", "540", "400"});
    send({"mouseup", "2"});
    WaitUntilQuiet(app.pid);
    const auto [left1, right1] = BlueSpan(Screen(home / "panned.png"), 400);
    EXPECT_LE(left1, left0 - 45) << "panned left with the pointer";
    EXPECT_GE(left1, left0 - 103) << "never past the pointer";
    EXPECT_NEAR(right1 - left1, right0 - left0, 3) << "moved, not resized";

    // The wheel zooms out about the pointer: the picture gets narrower.
    send({"click", "5"});
    WaitUntilQuiet(app.pid);
    const auto [left2, right2] = BlueSpan(Screen(home / "zoomed.png"), 400);
    EXPECT_LT(right2 - left2, right1 - left1 - 20);
    EXPECT_EQ(below.Presses(), 0) << "the window took every click itself";

    // Ctrl+Shift+T: no longer on top.
    send({"key", "ctrl+shift+t"});
    send({"mousemove", "900", "20"});
    WaitUntilQuiet(app.pid);
    EXPECT_EQ(OnTopButtonLit(Screen(home / "unlit.png"), g), 0);
}

}  // namespace
}  // namespace pinwall::test
