// The settings window under real input: a grid style, a switch and the author name changed with
// the pointer and the keyboard are in settings.ini once the window closes, a restart draws with
// them, and "Reset to defaults" brings back every default but the author name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/window/x_session.h"
#include "formats/settings_file.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

struct SettingsWindow : WindowRun {
    std::string File() const { return home / "config/Pinwall/settings.ini"; }
    Settings Saved() const {
        Settings s;
        const FileBytes bytes = ReadWholeFile(File());
        if (bytes.ok)
            ParseSettings(std::string_view(reinterpret_cast<const char*>(bytes.bytes.data()), bytes.bytes.size()), s);
        return s;
    }
};

// Where the settings window puts things in a 1280 x 800 window.
constexpr int kLinesTileX = 1028, kTilesY = 327, kNoneTileX = 904;
constexpr int kSnapRowX = 950, kSnapRowY = 595;
constexpr int kAuthorX = 1128, kAuthorY = 150;
constexpr int kCloseX = 1238, kCloseY = 80;
constexpr int kResetX = 955, kResetY = 733;  // with the body scrolled to its end

TEST_F(SettingsWindow, ChangesAreSavedOnCloseKeptAcrossARestartAndResetToDefaults) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/import"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    auto start = [&](BackgroundProgram& app, std::string& window, Geometry& at) {
        ASSERT_GT(app.pid, 0);
        window = WindowOf(app.pid);
        ASSERT_FALSE(window.empty());
        at = GeometryOf(window);
        if (at.w != 1280 || at.h != 800) GTEST_SKIP() << "the positions assume a 1280 x 800 window";
        ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(at.x + 640), std::to_string(at.y + 400)}));
        ASSERT_TRUE(SendAndDraw(window, {"key", "ctrl+comma"}));
        ASSERT_TRUE(WaitUntilQuiet(app.pid));
    };
    std::string window;
    Geometry at;
    auto click = [&](int x, int y) {
        ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(at.x + x), std::to_string(at.y + y)}));
        ASSERT_TRUE(SendAndDraw(window, {"click", "1"}));
    };

    {
        BackgroundProgram app(PinwallExe(), {}, Env());
        start(app, window, at);
        if (HasFatalFailure() || IsSkipped()) return;
        click(kLinesTileX, kTilesY);
        click(kSnapRowX, kSnapRowY);
        click(kAuthorX, kAuthorY);
        ASSERT_TRUE(SendAndDraw(window, {"type", "--delay", "30", "Mia"}));
        click(kLinesTileX, kTilesY);  // away from the field
        EXPECT_FALSE(std::filesystem::exists(File())) << "written when the window closes";
        click(kCloseX, kCloseY);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(File()); }));
        const Settings s = Saved();
        EXPECT_EQ(s.grid, 2);
        EXPECT_FALSE(s.snap);
        EXPECT_EQ(s.authorName, "Mia");
    }

    // Started again, the window shows the lines tile chosen and the switch off.
    BackgroundProgram again(PinwallExe(), {}, Env());
    start(again, window, at);
    if (HasFatalFailure() || IsSkipped()) return;
    const Picture shown = Screen(home / "shown.png");
    const uint8_t* lines = shown.At(at.x + kLinesTileX - 25, at.y + kTilesY);
    const uint8_t* none = shown.At(at.x + kNoneTileX - 25, at.y + kTilesY);
    EXPECT_GT(lines[2], none[2] + 15) << "the chosen tile is filled with the accent";

    // Scrolled to the end: "Reset to defaults", and Enter says "Reset".
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(at.x + 1060), std::to_string(at.y + 500)}));
    for (int i = 0; i < 30; ++i) Xdotool({"click", "5"});
    ASSERT_TRUE(WaitUntilQuiet(again.pid));
    click(kResetX, kResetY);
    ASSERT_TRUE(WaitUntilQuiet(again.pid));
    ASSERT_TRUE(SendAndDraw(window, {"key", "Return"}));
    ASSERT_TRUE(WaitUntilQuiet(again.pid));
    click(kCloseX, kCloseY);
    ASSERT_TRUE(WaitFor([&] { return Saved().grid == Settings{}.grid; }));
    const Settings reset = Saved();
    EXPECT_EQ(reset.snap, Settings{}.snap);
    EXPECT_EQ(reset.noteFont, "JetBrains Mono");
    EXPECT_EQ(reset.authorName, "Mia") << "the author name is kept";
}

TEST_F(SettingsWindow, TheBoardFontListShowsItsEntriesAtListSize) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/import"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    BackgroundProgram app(PinwallExe(), {}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    const Geometry at = GeometryOf(window);
    if (at.w != 1280 || at.h != 800) GTEST_SKIP() << "the positions assume a 1280 x 800 window";
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(at.x + 640), std::to_string(at.y + 400)}));
    ASSERT_TRUE(SendAndDraw(window, {"key", "ctrl+comma"}));
    ASSERT_TRUE(WaitUntilQuiet(app.pid));
    // The tallest band of rows holding light text in the settings column.
    auto tallestText = [&](const Picture& p) {
        int tallest = 0, run = 0;
        for (int y = at.y + 45; y < at.y + at.h; ++y) {
            bool light = false;
            for (int x = at.x + 1030; x < at.x + 1230 && !light; ++x) {
                const uint8_t* c = p.At(x, y);
                light = c[0] > 150 && c[1] > 150 && c[2] > 150;
            }
            run = light ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
        return tallest;
    };
    const Picture before = Screen(home / "closed.png");
    const int closed = tallestText(before);
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(at.x + 1130), std::to_string(at.y + 712)}));
    ASSERT_TRUE(SendAndDraw(window, {"click", "1"}));
    ASSERT_TRUE(WaitUntilQuiet(app.pid));
    const Picture after = Screen(home / "open.png");
    const int open = tallestText(after);
    int changed = 0;
    for (int y = at.y + 45; y < at.y + at.h; ++y)
        for (int x = at.x + 1030; x < at.x + 1230; ++x) {
            const uint8_t* a = before.At(x, y);
            if (ChannelDistance(after.At(x, y), a[0], a[1], a[2]) > 30) ++changed;
        }
    EXPECT_GT(changed, 500) << "the list is open";
    EXPECT_LE(open, std::max(closed, 18)) << "the entries' text is no taller than the rest of the window's";
}

}  // namespace
}  // namespace pinwall::test
