// Real input through the X server: xdotool drags a picture and presses F1; screenshots of the
// screen (ImageMagick's import) show the result.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "e2e/e2e_support.h"
#include "e2e/window/window_property.h"
#include "e2e/window/x_session.h"

namespace pinwall::test {
namespace {

// The left edge of the first run of red pixels along a row, or -1.
int RedLeftEdge(const Picture& p, int y) {
    for (int x = 0; x < p.width; ++x)
        if (ChannelDistance(p.At(x, y), 255, 32, 32) < 30) return x;
    return -1;
}

// The program's window id as xdotool prints it, once it shows and has drawn a frame (60 s at most);
// "" when it never came. Windows made and dropped while the program tried context versions are
// passed over.
std::string WaitForWindow() {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        std::istringstream ids(
            RunProgram("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "Pinwall"}, {}, 10).out);
        for (std::string id; std::getline(ids, id);)
            if (ReadCardinalProperty(id, "PINWALL_FRAMES") >= 0) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

// Screenshots until the condition holds or the deadline passes; returns the last one.
template <typename Condition>
Picture ScreenUntil(const std::string& path, Condition condition, int seconds = 30) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    Picture p;
    while (true) {
        p = Screen(path);
        if (!p.Empty() && condition(p)) return p;
        if (Clock::now() >= deadline) return p;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
}

long FramesOver(const std::string& window, std::chrono::milliseconds time) {
    const long before = Frames(window);
    std::this_thread::sleep_for(time);
    return Frames(window) - before;
}

// Runs of at least 20 pixels of the colour along a row.
int ColourRuns(const Picture& p, int y, int r, int g, int b) {
    int runs = 0, length = 0;
    for (int x = 0; x <= p.width; ++x) {
        if (x < p.width && ChannelDistance(p.At(x, y), r, g, b) < 40) {
            ++length;
            continue;
        }
        if (length >= 20) ++runs;
        length = 0;
    }
    return runs;
}

// CPU milliseconds the process (or one thread) uses over the given time.
double CpuMsOver(int pid, int thread, std::chrono::milliseconds time) {
    const long long before = CpuNanoseconds(pid, thread);
    std::this_thread::sleep_for(time);
    return static_cast<double>(CpuNanoseconds(pid, thread) - before) / 1e6;
}

// Sends each piece of input once the window has drawn what the one before did, as a hand that
// rests between the press and the moves would (a fixed pause is too short on a busy machine).
bool SendInSteps(const std::string& window, const std::vector<std::vector<std::string>>& steps) {
    for (const std::vector<std::string>& step : steps)
        if (!SendAndDraw(window, step)) return false;
    return true;
}

struct Input : WindowRun {
    // Starts the program on a 400 x 300 red picture and waits until the picture shows and the
    // program is quiet. The program is killed at the end of the test: its board is unsaved.
    std::unique_ptr<BackgroundProgram> StartOnRedPicture(std::string& window) {
        if (RunProgram("/usr/bin/convert", {"-size", "400x300", "xc:#ff2020", home / "red.png"}).exitCode != 0)
            return nullptr;
        auto app = std::make_unique<BackgroundProgram>(PinwallExe(), std::vector<std::string>{home / "red.png"}, Env());
        if (app->pid <= 0) return nullptr;
        window = WaitForWindow();
        if (window.empty()) return nullptr;
        ScreenUntil(home / "loaded.png", [](const Picture& p) { return RedLeftEdge(p, 400) >= 0; });
        if (!WaitUntilQuiet(app->pid)) return nullptr;
        return app;
    }
};
using Startup = Input;

TEST_F(Startup, IdleWindowUsesNoCpuAndQuitsCleanly) {
    BackgroundProgram app(PinwallExe(), {}, Env());
    ASSERT_GT(app.pid, 0);
    const int pid = app.pid;

    // Start-up (fonts, the first frames) may take a while on a loaded machine: the window is there
    // and has drawn before the program is asked to be quiet.
    ASSERT_FALSE(WindowOf(pid).empty()) << "the window did not show";
    ASSERT_TRUE(WaitUntilQuiet(pid));
    const double used = CpuMsOver(pid, 0, std::chrono::seconds(5));
    // Waking twice a second to find nothing to do costs well under 2 % of one core.
    EXPECT_LE(used, 5000 / 50) << "idle CPU milliseconds over 5 s: " << used;

    const int status = app.Stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A normal run keeps its settings.
    std::string settings = ReadBytes(home / "config/Pinwall/settings.ini");
    EXPECT_EQ(settings.rfind("# Pinwall settings\n", 0), 0u);
}

// An OBJ grid of side x side vertices in quads: tens of megabytes the importer needs seconds for.
std::string GridObj(int side) {
    std::string obj;
    obj.reserve(static_cast<size_t>(side) * side * 48);
    char line[64];
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            obj.append(line, std::snprintf(line, sizeof line, "v %d %d %d\n", x, y, (x * 7 + y * 3) % 11));
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const int a = y * side + x + 1, b = (y + 1) * side + x + 1;
            obj.append(line, std::snprintf(line, sizeof line, "f %d %d %d %d\n", a, a + 1, b + 1, b));
        }
    return obj;
}

TEST_F(Startup, EscapeCancelsAModelBeingReadAndQuittingDoesNotWaitForIt) {
    const std::string path = home / "grid.obj";
    ASSERT_TRUE(WriteBytes(path, GridObj(900)));
    // How long reading the file to its end takes on this machine, now.
    const auto fullStart = Clock::now();
    const ProgramResult full = RunProgram(PinwallExe(), {"--shot", home / "full.png", path}, Env(), 280);
    const double fullSeconds = std::chrono::duration<double>(Clock::now() - fullStart).count();
    ASSERT_EQ(full.exitCode, 0) << full.err;

    BackgroundProgram app(PinwallExe(), {path}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty()) << "the window did not show";
    Xdotool({"windowfocus", window});
    Xdotool({"key", "Escape"});
    // The loading card goes at once, and with it every frame: the program waits for input.
    ASSERT_TRUE(WaitUntilQuiet(app.pid)) << "still drawing after the cancel";
    EXPECT_EQ(Settled(window), Frames(window)) << "still drawing after the cancel";

    const auto stopStart = Clock::now();
    const int status = app.Stop(SIGTERM);
    const double stopSeconds = std::chrono::duration<double>(Clock::now() - stopStart).count();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(stopSeconds, fullSeconds / 4) << "quitting waited for the cancelled model (" << stopSeconds
                                            << " s; the whole load takes " << fullSeconds << " s)";
}

// Light (text) pixels right of the rail's first button, where its tooltip shows.
int TooltipText(const Picture& p, const Geometry& at) {
    int light = 0;
    for (int y = std::max(0, at.y + 212); y < std::min(p.height, at.y + 252); ++y)
        for (int x = std::max(0, at.x + 60); x < std::min(p.width, at.x + 200); ++x)
            if (const uint8_t* c = p.At(x, y); c[0] > 110 && c[1] > 110 && c[2] > 110) ++light;
    return light;
}

TEST_F(Input, ATooltipShowsUnderARestingPointer) {
    BackgroundProgram app(PinwallExe(), {}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty()) << "the window did not show";
    const Geometry at = GeometryOf(window);
    Xdotool({"mousemove", std::to_string(at.x + 640), std::to_string(at.y + 400)});
    ASSERT_TRUE(WaitUntilQuiet(app.pid));
    ASSERT_EQ(TooltipText(Screen(home / "before.png"), at), 0);
    // One move onto the button, then nothing: the tooltip's delay runs on the clock, with no
    // further event to wake the program.
    Xdotool({"mousemove", std::to_string(at.x + 33), std::to_string(at.y + 221)});
    const Picture shown = ScreenUntil(
        home / "tip.png", [&](const Picture& p) { return TooltipText(p, at) > 40; }, 15);
    EXPECT_GT(TooltipText(shown, at), 40) << "no tooltip under the resting pointer";
}

TEST_F(Input, DraggingAPictureMovesItAndF1ShowsHelp) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/import"))
        GTEST_SKIP() << "xdotool or ImageMagick missing";
    std::string window;
    const auto app = StartOnRedPicture(window);
    ASSERT_TRUE(app) << "the program did not start";
    const Picture before = Screen(home / "before.png");
    const int edgeBefore = RedLeftEdge(before, 400);
    ASSERT_GE(edgeBefore, 0) << "the picture is on screen";

    ASSERT_TRUE(SendInSteps(window, {{"mousemove", "640", "400"},
                                     {"mousedown", "1"},
                                     {"mousemove", "660", "410"},
                                     {"mousemove", "700", "430"},
                                     {"mousemove", "760", "460"},
                                     {"mouseup", "1"}}));
    const Picture after = ScreenUntil(
        home / "after.png", [&](const Picture& p) { return std::abs(RedLeftEdge(p, 400) - edgeBefore - 120) <= 3; });
    EXPECT_NEAR(RedLeftEdge(after, 400) - edgeBefore, 120, 3);

    // F1 opens the help: its panel covers the middle of the picture with dark pixels and text.
    Xdotool({"windowfocus", window});
    Xdotool({"key", "F1"});
    auto darkRow = [](const Picture& p) {
        int dark = 0;
        for (int x = 560; x < 720; ++x)
            if (p.At(x, 400)[0] < 80) ++dark;
        return dark;
    };
    const Picture help = ScreenUntil(home / "help.png", [&](const Picture& p) { return darkRow(p) > 100; });
    EXPECT_GT(darkRow(help), 100);
}

TEST_F(Input, ShiftKGrabsAFrameAndAVideoOutOfViewLetsTheLoopIdle) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/ffmpeg"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    const std::string clip = home / "green.mp4";
    ASSERT_EQ(
        RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=0x20e040:size=320x240:rate=30",
                                       "-t", "3", "-pix_fmt", "yuv420p", clip})
            .exitCode,
        0);
    BackgroundProgram app(PinwallExe(), {clip}, Env());  // killed at the end: the board is unsaved
    ASSERT_GT(app.pid, 0);
    const int pid = app.pid;
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    auto greenRuns = [](int runs) {
        return [runs](const Picture& p) { return ColourRuns(p, 400, 32, 224, 64) == runs; };
    };
    Picture screen = ScreenUntil(home / "loaded.png", greenRuns(1));
    ASSERT_EQ(ColourRuns(screen, 400, 32, 224, 64), 1) << "the video's first frame is on screen";
    Xdotool({"windowfocus", window});

    // A video dropped alone plays at once, and while it plays in view the loop keeps drawing (a
    // 30 fps clip; a busy machine may draw fewer, but never none).
    const long playing = FramesOver(window, std::chrono::seconds(3));
    EXPECT_GT(playing, 4) << "a playing video in view should keep the loop drawing";

    // K pauses it (it is selected after the drop); a paused video costs nothing: the loop draws no
    // frames and no thread turns.
    Xdotool({"key", "k"});
    ASSERT_TRUE(WaitUntilQuiet(pid));
    EXPECT_LE(FramesOver(window, std::chrono::seconds(4)), 1) << "frames drawn over 4 s with a paused video";
    const double paused = CpuMsOver(pid, 0, std::chrono::seconds(4));
    EXPECT_LE(paused, 4000 / 50) << "CPU milliseconds over 4 s with a paused video: " << paused;

    // Select the video, grab its frame with Shift+K, and fit everything: two green blocks.
    ASSERT_TRUE(SendInSteps(window, {{"mousemove", "640", "400", "click", "1"}, {"key", "shift+k"}, {"key", "Home"}}));
    screen = ScreenUntil(home / "grabbed.png", greenRuns(2));
    ASSERT_EQ(ColourRuns(screen, 400, 32, 224, 64), 2) << "the grabbed frame lies beside the video";
    int videoX = -1;
    for (int x = 0; x < screen.width && videoX < 0; ++x)
        if (ChannelDistance(screen.At(x, 400), 32, 224, 64) < 40) videoX = x + 60;

    // Select the video again and play it (K): the loop draws again.
    ASSERT_TRUE(SendInSteps(window, {{"mousemove", std::to_string(videoX), "400", "click", "1"}, {"key", "k"}}));
    const auto playDeadline = Clock::now() + std::chrono::seconds(20);
    long replaying = 0;
    while (Clock::now() < playDeadline && (replaying = FramesOver(window, std::chrono::seconds(2))) <= 3) {}
    EXPECT_GT(replaying, 3) << "K plays the video again";

    // Pan both blocks far out of view with the middle button: the video plays on, the loop sleeps.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(SendInSteps(window, {{"mousemove", "1250", "700", "mousedown", "2"},
                                         {"mousemove", "800", "700"},
                                         {"mousemove", "30", "700"},
                                         {"mouseup", "2"}}));
    screen = ScreenUntil(home / "away.png", greenRuns(0));
    EXPECT_EQ(ColourRuns(screen, 400, 32, 224, 64), 0) << "the blocks left the view";
    // Once the status messages have faded the loop draws nothing (20 s at most to get there).
    const auto quietDeadline = Clock::now() + std::chrono::seconds(20);
    long away = 0;
    while (Clock::now() < quietDeadline && (away = FramesOver(window, std::chrono::seconds(2))) > 1) {}
    EXPECT_LE(away, 1) << "frames drawn over 2 s with the video out of view";
    const double mainThread = CpuMsOver(pid, pid, std::chrono::seconds(4));
    EXPECT_LE(mainThread, 4000 / 50) << "main-thread CPU milliseconds over 4 s with the video out of view: "
                                     << mainThread;
}

// A playing clip on a still board draws a frame when it shows a new picture, not as fast as the
// loop can turn: at most the clip's own rate (a 30 fps video, a GIF of 100 ms frames), measured as
// frames per second of wall time against that rate.
TEST_F(Input, APlayingClipDrawsAtItsOwnFrameRate) {
    for (const char* tool : {"/usr/bin/ffmpeg", "/usr/bin/convert"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    const std::string video = home / "clip.mp4", gif = home / "clip.gif";
    ASSERT_EQ(RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=30", "-t",
                                             "4", "-pix_fmt", "yuv420p", video})
                  .exitCode,
              0);
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-delay", "10", "-size", "160x120", "xc:#ff2020", "xc:#2020ff",
                                              "xc:#20ff20", "-loop", "0", gif})
                  .exitCode,
              0);
    struct Clip {
        std::string path;
        double rate;  // pictures per second
    };
    for (const Clip& clip : {Clip{video, 30}, Clip{gif, 10}}) {
        BackgroundProgram app(PinwallExe(), {clip.path}, Env());  // killed at the end: the board is unsaved
        ASSERT_GT(app.pid, 0);
        const std::string window = WaitForWindow();
        ASSERT_FALSE(window.empty());
        // Once the opening's messages and marks have faded (they animate at the display's rate),
        // only the clip changes the board.
        const auto settleDeadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < settleDeadline && FramesOver(window, std::chrono::seconds(1)) > 2 * clip.rate) {}
        const long before = Frames(window);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const long frames = Frames(window) - before;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_GT(frames, 0) << clip.path << " plays";
        EXPECT_LE(static_cast<double>(frames) / (seconds * clip.rate), 1.2)
            << clip.path << ": " << frames << " frames in " << seconds << " s for a clip of " << clip.rate
            << " pictures a second";
    }
}

TEST_F(Input, TheRightClickMenuDeletesAPictureAndTheBoardMenuUndoes) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/import"))
        GTEST_SKIP() << "xdotool or ImageMagick missing";
    std::string window;
    const auto app = StartOnRedPicture(window);
    ASSERT_TRUE(app) << "the program did not start";
    Picture screen = Screen(home / "loaded.png");
    ASSERT_GE(RedLeftEdge(screen, 400), 0) << "the picture is on screen";

    // Right-clicks at (300, 62), just under the top bar, and waits until the menu's panel covers
    // (420, 300), then chooses the row at height y. Opened this high, the picture's whole menu fits
    // below the pointer.
    auto chooseFromMenu = [&](int y, const char* name) {
        const Picture before = Screen(home / "before-menu.png");
        const uint8_t* was = before.At(420, 300);
        const int r = was[0], g = was[1], b = was[2];
        ASSERT_TRUE(SendInSteps(window, {{"mousemove", "300", "62"}, {"click", "3"}}));
        const Picture open = ScreenUntil(home / (std::string(name) + "-menu.png"), [&](const Picture& p) {
            return ChannelDistance(p.At(420, 300), r, g, b) > 30;
        });
        ASSERT_GT(ChannelDistance(open.At(420, 300), r, g, b), 30) << "the menu opened";
        ASSERT_TRUE(SendInSteps(window, {{"mousemove", "400", std::to_string(y)}, {"click", "1"}}));
    };

    // Rows of the menu at UI scale 1: 5 padding, the 44 header, a 9 separator, then 28 per row
    // and 9 per separator. A picture's menu: Move to group, Export | Crop, Pick colour, Extract palette |
    // Find similar on this board, Find similar in all boards | Group, Pin, Greyscale, Copy, Cut,
    // Paste, Duplicate | Rotate, Flip H, Flip V, Reset | Bring to front, Send to back, Zoom to this |
    // Delete.
    chooseFromMenu(62 + 58 + 21 * 28 + 6 * 9 + 14, "item");
    screen = ScreenUntil(home / "deleted.png", [](const Picture& p) { return RedLeftEdge(p, 400) < 0; });
    EXPECT_LT(RedLeftEdge(screen, 400), 0) << "Delete took the picture away";
    ASSERT_TRUE(WaitUntilQuiet(app->pid));

    // On the empty board the board menu opens: Paste, Add files, Add note, Draw, Table | Undo.
    chooseFromMenu(62 + 58 + 5 * 28 + 9 + 14, "board");
    screen = ScreenUntil(home / "undone.png", [](const Picture& p) { return RedLeftEdge(p, 400) >= 0; });
    EXPECT_GE(RedLeftEdge(screen, 400), 0) << "Undo brought it back";
}

TEST_F(Input, QuickClicksAreSeenWhole) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/import"))
        GTEST_SKIP() << "xdotool or ImageMagick missing";
    std::string window;
    const auto app = StartOnRedPicture(window);
    ASSERT_TRUE(app) << "the program did not start";
    const int edge = RedLeftEdge(Screen(home / "before.png"), 400);
    ASSERT_GE(edge, 0) << "the picture is on screen";

    // Press and release arrive together, then the pointer moves on with no button down: a click,
    // never the start of a drag that the move would finish. The clicks lie further apart than a
    // double-click's 0.3 s, which would zoom to the picture.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(
            SendInSteps(window, {{"sleep", "0.5", "mousemove", "640", "400", "click", "1", "mousemove", "900", "560"},
                                 {"mousemove", "940", "600"}}));
        ASSERT_TRUE(WaitUntilQuiet(app->pid));
    }
    EXPECT_NEAR(RedLeftEdge(Screen(home / "clicked.png"), 400), edge, 1) << "quick clicks moved the picture";
}

// Rows (between y0 and y1) where a table line crosses column x: light grey pixels.
std::vector<int> LineRows(const Picture& p, int x, int y0, int y1) {
    std::vector<int> rows;
    for (int y = y0; y < y1; ++y)
        if (ChannelDistance(p.At(x, y), 134, 138, 146) < 30) rows.push_back(y);
    return rows;
}

TEST_F(Input, DraggingATableLineMovesIt) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/import"))
        GTEST_SKIP() << "xdotool or ImageMagick missing";
    // A board wrapped in a table of 2 columns and 4 rows; the pictures fill the first row.
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#ff2020", home / "red.png"}).exitCode, 0);
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "200x200", "xc:#2020ff", home / "blue.png"}).exitCode, 0);
    ASSERT_EQ(Pinwall({"--shot", home / "t.png", "--table", "--save", home / "table.wall", home / "red.png",
                       home / "blue.png"})
                  .exitCode,
              0);
    BackgroundProgram app(PinwallExe(), {home / "table.wall"}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    ScreenUntil(home / "before.png", [](const Picture& p) { return !LineRows(p, 400, 450, 700).empty(); });
    ASSERT_TRUE(WaitUntilQuiet(app.pid));
    const Picture before = Screen(home / "before.png");
    ASSERT_FALSE(before.Empty());
    // The empty rows' lines below the pictures, down column x = 400.
    const std::vector<int> rows = LineRows(before, 400, 450, 700);
    ASSERT_FALSE(rows.empty()) << "no table line found";
    const int line = rows.front() + 1;
    ASSERT_TRUE(SendInSteps(window, {{"mousemove", "400", std::to_string(line)},
                                     {"mousedown", "1"},
                                     {"mousemove", "400", std::to_string(line + 20)},
                                     {"mousemove", "400", std::to_string(line + 40)},
                                     {"mouseup", "1"}}));
    const Picture after = ScreenUntil(home / "after.png", [&](const Picture& p) {
        const std::vector<int> m = LineRows(p, 400, 450, 700);
        return !m.empty() && std::abs(m.front() - rows.front() - 40) <= 3;
    });
    const std::vector<int> moved = LineRows(after, 400, 450, 700);
    ASSERT_FALSE(moved.empty());
    EXPECT_NEAR(moved.front(), rows.front() + 40, 3) << "the line follows the pointer";
    EXPECT_FALSE(LineRows(after, 400, rows.back() - 2, rows.back() + 3).empty()) << "the next line stays";
}

}  // namespace
}  // namespace pinwall::test

namespace pinwall::test {
namespace {

std::pair<int, int> WindowPosition(const std::string& window) {
    const Geometry g = GeometryOf(window);
    return {g.x, g.y};
}

TEST_F(Input, RightDragMovesTheWindow) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/import"))
        GTEST_SKIP() << "xdotool or ImageMagick missing";
    std::string window;
    const auto app = StartOnRedPicture(window);
    ASSERT_TRUE(app) << "the program did not start";
    const auto [x0, y0] = WindowPosition(window);
    ASSERT_GE(x0, 0);

    // Press, travel, and hold until the window has followed; then let go.
    Xdotool({"mousemove", "300", "200", "mousedown", "3", "mousemove", "340", "230", "mousemove", "420", "260"});
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::pair<int, int> now = WindowPosition(window);
    while (now != std::pair<int, int>{x0 + 120, y0 + 60} && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = WindowPosition(window);
    }
    Xdotool({"mouseup", "3"});
    EXPECT_EQ(now.first, x0 + 120) << "the window follows the pointer";
    EXPECT_EQ(now.second, y0 + 60);

    // After the release the pointer moves freely again: the window stays where it was left.
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", "900", "700"})) << "the window drew after the pointer moved";
    ASSERT_TRUE(WaitUntilQuiet(app->pid));
    EXPECT_EQ(WindowPosition(window), (std::pair<int, int>{x0 + 120, y0 + 60}));
}

}  // namespace
}  // namespace pinwall::test
