// The window chrome under real pointer input on an X server without a window manager: the top bar
// moves the window, an edge resizes it, the window buttons and the new-tab button work, a tab
// dragged out of the strip opens in a new window, and pin-on-top lets clicks through.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <X11/extensions/shape.h>
#include <X11/extensions/Xfixes.h>
#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "e2e/window/press_catcher.h"
#include "e2e/window/x_session.h"

namespace pinwall::test {
namespace {

struct Chrome : WindowRun {
    std::string Start(BackgroundProgram& app) { return WindowOf(app.pid); }
    // Press at one point, travel to another in steps, and let go once the window followed.
    template <typename Followed>
    void Drag(const std::string& window, int x0, int y0, int x1, int y1, Followed followed) {
        Xdotool({"mousemove", std::to_string(x0), std::to_string(y0)});
        ASSERT_TRUE(WindowQuiet(window));  // an auto-hidden bar shows first
        ASSERT_TRUE(SendAndDraw(window, {"mousedown", "1"}));
        ASSERT_TRUE(DrawsAfter(window, [&] {
            Xdotool({"mousemove", std::to_string((x0 + x1) / 2), std::to_string((y0 + y1) / 2)});
            Xdotool({"mousemove", std::to_string(x1), std::to_string(y1)});
        }));
        WaitFor(followed);
        ASSERT_TRUE(SendAndSettle(window, {"mouseup", "1"}));
    }
};

TEST_F(Chrome, TheBarMovesTheWindowAndAnEdgeResizesIt) {
    BackgroundProgram app(PinwallExe(), {"--window-pos", "260", "118"}, Env());  // at (100, 100)
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    const Geometry g0 = GeometryOf(w);
    ASSERT_EQ(g0.x, 100);

    // The bar between the new-tab button and the pin.
    Drag(w, g0.x + 600, g0.y + 20, g0.x + 700, g0.y + 70, [&] { return GeometryOf(w).x == g0.x + 100; });
    const Geometry moved = GeometryOf(w);
    EXPECT_EQ(moved.x, g0.x + 100);
    EXPECT_EQ(moved.y, g0.y + 50);
    EXPECT_EQ(moved.w, g0.w) << "a move keeps the size";

    // The right edge, halfway down.
    Drag(w, moved.x + moved.w - 2, moved.y + 400, moved.x + moved.w - 122, moved.y + 400,
         [&] { return GeometryOf(w).w == moved.w - 120; });
    const Geometry resized = GeometryOf(w);
    EXPECT_EQ(resized.w, moved.w - 120);
    EXPECT_EQ(resized.x, moved.x) << "the left edge stays";
    EXPECT_EQ(resized.h, moved.h);
}

// On a machine too busy to keep up (every frame comes 300 ms late), a quick drag of the bar
// arrives whole between two frames: press, travel and release. The window still goes the whole
// way.
TEST_F(Chrome, AQuickDragOfTheBarBetweenLateFramesMovesTheWindowTheWholeWay) {
    auto env = Env();
    env.push_back({"PINWALL_FRAME_DELAY_MS", "300"});
    BackgroundProgram app(PinwallExe(), {"--window-pos", "260", "118"}, env);  // at (100, 100)
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    const Geometry g0 = GeometryOf(w);
    ASSERT_EQ(g0.x, 100);
    Xdotool({"mousemove", std::to_string(g0.x + 600), std::to_string(g0.y + 20)});
    ASSERT_TRUE(WindowQuiet(w));
    Xdotool({"mousedown", "1", "mousemove", std::to_string(g0.x + 650), std::to_string(g0.y + 45), "mousemove",
             std::to_string(g0.x + 700), std::to_string(g0.y + 70), "mouseup", "1"});
    EXPECT_TRUE(WaitFor([&] { return GeometryOf(w).x == g0.x + 100 && GeometryOf(w).y == g0.y + 50; }, 20))
        << "at " << GeometryOf(w).x << ", " << GeometryOf(w).y;
    ASSERT_TRUE(WindowQuiet(w));
    EXPECT_EQ(GeometryOf(w).x, g0.x + 100) << "and stays there";
    EXPECT_EQ(GeometryOf(w).w, g0.w);
}

TEST_F(Chrome, AWindowLetGoBetweenLateFramesStaysWhereItWasAlthoughThePointerMovesOn) {
    auto env = Env();
    env.push_back({"PINWALL_FRAME_DELAY_MS", "300"});
    BackgroundProgram app(PinwallExe(), {"--window-pos", "260", "118"}, env);  // at (100, 100)
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    const Geometry g0 = GeometryOf(w);
    Xdotool({"mousemove", std::to_string(g0.x + 600), std::to_string(g0.y + 20)});
    ASSERT_TRUE(WindowQuiet(w));
    // Held until the window has followed, then let go and moved on before the next frame.
    Xdotool({"mousedown", "1", "mousemove", std::to_string(g0.x + 700), std::to_string(g0.y + 70)});
    ASSERT_TRUE(WaitFor([&] { return GeometryOf(w).x == g0.x + 100 && GeometryOf(w).y == g0.y + 50; }, 20))
        << "at " << GeometryOf(w).x << ", " << GeometryOf(w).y;
    Xdotool({"mouseup", "1", "mousemove", std::to_string(g0.x + 1000), std::to_string(g0.y + 400)});
    ASSERT_TRUE(WindowQuiet(w));
    EXPECT_EQ(GeometryOf(w).x, g0.x + 100) << "the window went on with the pointer after it was let go";
    EXPECT_EQ(GeometryOf(w).y, g0.y + 50);
}

TEST_F(Chrome, WindowButtonsAndTheNewTabButton) {
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "200x100", "xc:#2080ff", home / "blue.png"}).exitCode, 0);
    BackgroundProgram app(PinwallExe(), {home / "blue.png", "--window-pos", "160", "18"}, Env());
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    const Geometry g = GeometryOf(w);
    ASSERT_TRUE(WaitFor([&] { return Title(w).find("\xE2\x80\xA2") != std::string::npos; })) << "the picture arrived";

    // New tab: the "+" right of the one 220-wide tab, at (44 + 220 + 6 + 14, 24). With a picture
    // on the board the bar hides until the pointer comes near.
    Xdotool({"mousemove", std::to_string(g.x + 284), std::to_string(g.y + 24)});
    ASSERT_TRUE(WindowQuiet(w));
    Xdotool({"click", "1"});
    ASSERT_TRUE(WaitFor([&] { return Title(w) == "Untitled  \xE2\x80\x94  Pinwall"; })) << Title(w);

    // Maximise fills the screen; a second click gives the old place back.
    const int maximiseX = g.x + g.w - 138 + 46 + 23;
    Xdotool({"mousemove", std::to_string(maximiseX), std::to_string(g.y + 20)});
    ASSERT_TRUE(WindowQuiet(w));
    Xdotool({"click", "1"});
    ASSERT_TRUE(WaitFor([&] { return GeometryOf(w).w == 1920; })) << GeometryOf(w).w;
    EXPECT_EQ(GeometryOf(w).x, 0);
    Xdotool({"mousemove", std::to_string(1920 - 138 + 46 + 23), "20"});
    ASSERT_TRUE(WindowQuiet(w));
    Xdotool({"click", "1"});
    ASSERT_TRUE(WaitFor([&] { return GeometryOf(w) == g; }));

    // Close: the first tab has an unsaved picture, so it asks; Cancel keeps the program.
    const int closeX = g.x + g.w - 138 + 92 + 23;
    Xdotool({"mousemove", std::to_string(closeX), std::to_string(g.y + 20)});
    ASSERT_TRUE(WindowQuiet(w));
    Xdotool({"click", "1"});
    ASSERT_TRUE(WaitFor([&] { return Title(w).rfind("Untitled \xE2\x80\xA2", 0) == 0; }))
        << "the unsaved tab is shown while asked about: " << Title(w);
    ASSERT_TRUE(WindowQuiet(w));
    ASSERT_TRUE(SendAndSettle(w, {"key", "Escape"}));
    EXPECT_FALSE(Ended(app));
    // Asked again, "Don't save" (Ctrl+D) lets it go.
    ASSERT_TRUE(SendAndSettle(w, {"click", "1"}));
    Xdotool({"key", "ctrl+d"});
    EXPECT_TRUE(WaitFor([&] { return Ended(app); }));
}

TEST_F(Chrome, MinimiseWithoutAWindowManagerHidesTheWindow) {
    BackgroundProgram app(PinwallExe(), {"--window-pos", "160", "18"}, Env());
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    const Geometry g = GeometryOf(w);
    Xdotool({"mousemove", std::to_string(g.x + g.w - 138 + 23), std::to_string(g.y + 20)});
    ASSERT_TRUE(WindowQuiet(w));
    Xdotool({"click", "1"});
    EXPECT_TRUE(WaitFor([&] {
        return FirstLine(
                   Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(app.pid), "--name", "Pinwall"}))
            .empty();
    }));
}

TEST_F(Chrome, ATabDraggedOutOfTheStripOpensInANewWindow) {
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "200x100", "xc:#2080ff", home / "blue.png"}).exitCode, 0);
    BackgroundProgram app(PinwallExe(), {home / "blue.png", "--window-pos", "160", "18"}, Env());
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    ASSERT_TRUE(WaitFor([&] { return Title(w).find("\xE2\x80\xA2") != std::string::npos; }));
    Xdotool({"key", "ctrl+n"});
    ASSERT_TRUE(WaitFor([&] { return Title(w) == "Untitled  \xE2\x80\x94  Pinwall"; }));
    // Two tabs of 220: the first from 44 to 264. Down to the middle of the board and let go.
    Drag(w, 120, 24, 600, 500, [] { return true; });
    std::string moved;
    ASSERT_TRUE(WaitFor([&] {
        std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", "Pinwall"}));
        for (std::string id; std::getline(ids, id);)
            if (id != w && Title(id).rfind("Untitled \xE2\x80\xA2", 0) == 0) moved = id;
        return !moved.empty();
    })) << "a new window shows the moved board";
    EXPECT_EQ(Title(w), "Untitled  \xE2\x80\x94  Pinwall") << "the empty tab stays";
    const int pid = std::atoi(FirstLine(Xdotool({"getwindowpid", moved})).c_str());
    if (pid > 0 && pid != app.pid) kill(pid, SIGKILL);
}

// Whether the window lets every click through to what lies below: its input shape is empty.
bool TakesNoInput(const std::string& window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    int count = -1, ordering = 0;
    XRectangle* rects =
        XShapeGetRectangles(d, std::strtoul(window.c_str(), nullptr, 10), ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    XCloseDisplay(d);
    return count == 0;
}

TEST_F(Chrome, PinnedClicksReachTheWindowBelowAndThePinTakesItsOwn) {
    Catcher below(0, 0, 1280, 800);
    ASSERT_TRUE(below.display);
    BackgroundProgram app(PinwallExe(), {"--window-pos", "160", "18"}, Env());
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    const Geometry g = GeometryOf(w);
    const int pinX = g.x + g.w - 138 - 18 - 1 - 120 + 2 + 14;
    Xdotool({"mousemove", std::to_string(pinX), std::to_string(g.y + 20)});
    ASSERT_TRUE(WindowQuiet(w));
    // Pinned, the window polls the pointer and may go on drawing: a frame after the input is all
    // there is to wait for.
    ASSERT_TRUE(SendAndDraw(w, {"click", "1"}));
    below.Presses();

    // A click on the board goes through the pinned window.
    // Off the pin, the window gives up its input once it has polled the pointer there.
    Xdotool({"mousemove", "640", "400"});
    ASSERT_TRUE(WaitFor([&] { return TakesNoInput(w); })) << "clicks do not pass through";
    Xdotool({"click", "1"});
    EXPECT_TRUE(WaitFor([&] { return below.Presses() > 0; })) << "the window below got the click";

    // Back on the pin, the window takes its own clicks again: this one unpins.
    Xdotool({"mousemove", std::to_string(pinX), std::to_string(g.y + 20)});
    ASSERT_TRUE(WaitFor([&] { return !TakesNoInput(w); })) << "the pin does not take its clicks";
    ASSERT_TRUE(SendAndDraw(w, {"click", "1"}));
    ASSERT_TRUE(WindowQuiet(w));
    ASSERT_TRUE(SendAndDraw(w, {"mousemove", "640", "400"}));
    below.Presses();
    ASSERT_TRUE(SendAndSettle(w, {"click", "1"}));
    EXPECT_EQ(below.Presses(), 0) << "unpinned, the board takes the click";
}

// Frames drawn over a whole second.
long FramesOverASecond(const std::string& window) {
    const long before = Frames(window);
    const auto until = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Frames(window) - before;
}

TEST_F(Chrome, APinnedWindowDrawsNothingWhileThePointerWorksInAnotherProgram) {
    BackgroundProgram app(PinwallExe(), {"--window-pos", "160", "18"}, Env());
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    const Geometry g = GeometryOf(w);
    Xdotool({"mousemove", std::to_string(g.x + g.w / 2), std::to_string(g.y + g.h / 2)});
    ASSERT_TRUE(WindowQuiet(w));
    ASSERT_TRUE(SendAndDraw(w, {"key", "ctrl+t"}));
    // The pin's glow breathes for a few seconds (drawn on the interface's timer, which a settled
    // window may still have set), then the window draws nothing although it is pinned.
    ASSERT_TRUE(WaitFor([&] { return FramesOverASecond(w) == 0; }, 20)) << "a pinned window keeps drawing";

    // The pointer leaves for the program beside it and works there: no frame for its moves.
    Xdotool({"mousemove", std::to_string(g.x + g.w + 40), std::to_string(g.y + g.h + 40)});
    ASSERT_TRUE(WaitFor([&] { return FramesOverASecond(w) == 0; }, 10)) << "the pointer's leaving settles";
    const long before = Frames(w);
    for (int i = 0; i < 20; ++i)
        Xdotool({"mousemove", std::to_string(g.x + g.w + 40 + 8 * i), std::to_string(g.y + g.h + 40 + 4 * (i % 5))});
    FramesOverASecond(w);  // the window polls the pointer many times meanwhile
    EXPECT_EQ(Frames(w), before) << "the pointer's moves in another program drew frames here";

    // Back over the window, the pointer's moves are drawn again (hover follows the polled pointer).
    Xdotool({"mousemove", std::to_string(g.x + g.w / 2), std::to_string(g.y + g.h / 2)});
    EXPECT_TRUE(WaitFor([&] { return Frames(w) > before; }, 10));
}

}  // namespace
}  // namespace pinwall::test

namespace pinwall::test {
namespace {

// Light icon strokes in the rail's column at the left edge.
int RailIconPixels(const Picture& p) {
    int n = 0;
    for (int y = 250; y < 600; ++y)
        for (int x = 18; x < 50; ++x)
            if (p.At(x, y)[0] > 120 && p.At(x, y)[1] > 120 && p.At(x, y)[2] > 120) ++n;
    return n;
}

TEST_F(Chrome, IdleTheBarAndRailFadeAndTheLoopStopsDrawing) {
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "200x100", "xc:#2080ff", home / "blue.png"}).exitCode, 0);
    BackgroundProgram app(PinwallExe(), {home / "blue.png", "--window-pos", "160", "18"}, Env());
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    Xdotool({"mousemove", "640", "600"});  // over the board, away from the bar and the rail
    ASSERT_TRUE(WindowQuiet(w));
    const long frames = Frames(w);
    // Idle: no frame for a whole second.
    const auto until = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Frames(w), frames) << "nothing is animating any more";
    RunProgram("/usr/bin/import", {"-window", "root", home / "idle.png"}, {}, 30);
    const Picture idle = LoadPicture(home / "idle.png");
    ASSERT_FALSE(idle.Empty());
    // Where the bar was (between the tab and the pin) the board shows; the rail's light icons are
    // gone.
    EXPECT_GT(ChannelDistance(idle.At(700, 20), 19, 20, 22), 4) << "no bar";
    EXPECT_EQ(RailIconPixels(idle), 0);
    // Back near the top, the bar comes back.
    Xdotool({"mousemove", "700", "20"});
    ASSERT_TRUE(WindowQuiet(w));
    RunProgram("/usr/bin/import", {"-window", "root", home / "shown.png"}, {}, 30);
    const Picture shown = LoadPicture(home / "shown.png");
    EXPECT_LE(ChannelDistance(shown.At(700, 20), 19, 20, 22), 4) << "the bar again";
    EXPECT_GT(RailIconPixels(shown), 50) << "and the rail with it";
}

}  // namespace
}  // namespace pinwall::test

namespace pinwall::test {
namespace {

// The pointer's picture as the X server shows it: width, and whether the given pixel is opaque.
struct CursorLook {
    int width = 0, height = 0;
    int hotX = -1, hotY = -1;
    std::vector<unsigned long> pixels;
    bool opaqueAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && ((pixels[y * width + x] >> 24) & 0xff) != 0;
    }
};

CursorLook CurrentCursor() {
    CursorLook look;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return look;
    if (XFixesCursorImage* image = XFixesGetCursorImage(d)) {
        look.width = image->width;
        look.height = image->height;
        look.hotX = image->xhot;
        look.hotY = image->yhot;
        look.pixels.assign(image->pixels, image->pixels + image->width * image->height);
        XFree(image);
    }
    XCloseDisplay(d);
    return look;
}

TEST_F(Chrome, EdgesAndCornersShowTheirResizeArrows) {
    BackgroundProgram app(PinwallExe(), {"--window-pos", "260", "118"}, Env());  // at (100, 100)
    const std::string w = Start(app);
    ASSERT_FALSE(w.empty());
    const Geometry g = GeometryOf(w);
    // The bottom-right corner: the drawn top-left to bottom-right arrow, held at its centre, opaque
    // along that diagonal and see-through on the other one.
    Xdotool({"mousemove", std::to_string(g.x + g.w - 2), std::to_string(g.y + g.h - 2)});
    CursorLook look;
    ASSERT_TRUE(WaitFor([&] {
        look = CurrentCursor();
        return look.hotX == 12 && look.hotY == 12;
    })) << "cursor held at "
        << look.hotX << "," << look.hotY;
    EXPECT_EQ(look.width, 24);
    EXPECT_TRUE(look.opaqueAt(6, 6));
    EXPECT_TRUE(look.opaqueAt(17, 17));
    EXPECT_FALSE(look.opaqueAt(18, 5));
    EXPECT_FALSE(look.opaqueAt(5, 18));
    // Over the board the ordinary arrow again.
    Xdotool({"mousemove", std::to_string(g.x + 640), std::to_string(g.y + 400)});
    EXPECT_TRUE(WaitFor([&] { return CurrentCursor().hotX != 12; }));
}

}  // namespace
}  // namespace pinwall::test
