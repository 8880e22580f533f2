// Two Pinwall processes: a tab moves from one window to the other through the window messages, and
// arrives whole; with no window under the pointer it opens in a new process.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"
#include "formats/board_file.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

std::vector<std::string> TransferFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("Pinwall-tab-", 0) == 0) names.push_back(e.path().string());
    return names;
}

std::vector<uint8_t> Sorted(std::vector<uint8_t> kinds) {
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

struct TabMove : WindowRun {
    std::string board;

    // A saved board holding a picture, a video and a model.
    void SetUp() override {
        board = home / "board.wall";
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", "xc:#ff2020", home / "red.png"}).exitCode, 0);
        ASSERT_EQ(RunProgram("/usr/bin/ffmpeg",
                             {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=10", "-t", "1",
                              "-pix_fmt", "yuv420p", home / "clip.mp4"},
                             {}, 120)
                      .exitCode,
                  0);
        ASSERT_TRUE(WriteBytes(home / "box.obj",
                               "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                               "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n"));
        const auto made = E2eRun::Pinwall(
            {"--shot", home / "made.png", home / "red.png", home / "clip.mp4", home / "box.obj", "--save", board});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        ASSERT_EQ(Kinds(), Sorted({ItemKind::Picture, ItemKind::Video, ItemKind::Model}));
    }

    BoardLoad Saved() const { return SavedBoard(board); }
    std::vector<uint8_t> Kinds() const {
        std::vector<uint8_t> kinds;
        for (const Item& it : Saved().items) kinds.push_back(it.kind);
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }
};

TEST_F(TabMove, TheOnlyTabMovesToTheWindowUnderThePointerAndArrivesWhole) {
    const BoardLoad before = Saved();
    // Side by side: the first window's left edge at 0, the second's at 1000.
    BackgroundProgram first(PinwallExe(), {board, "--window-pos", "160", "18"}, Env());
    BackgroundProgram second(PinwallExe(), {"--window-pos", "1160", "18"}, Env());
    ASSERT_GT(first.pid, 0);
    ASSERT_GT(second.pid, 0);
    const std::string from = WindowOf(first.pid), to = WindowOf(second.pid);
    ASSERT_FALSE(from.empty());
    ASSERT_FALSE(to.empty());
    ASSERT_TRUE(WaitUntilQuiet(first.pid));

    // A window started with the default settings registered the .wall type for this user.
    const std::string entry = ReadBytes(home / "data/applications/pinwall.desktop");
    EXPECT_NE(entry.find("Exec=\"" + std::filesystem::canonical(PinwallExe()).string() + "\" %f"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("MimeType=application/x-pinwall-board;"), std::string::npos) << entry;
    const std::string mime = ReadBytes(home / "data/mime/packages/pinwall.xml");
    EXPECT_NE(mime.find("<glob pattern=\"*.wall\""), std::string::npos) << mime;

    // An unsaved change first: every item one step to the right.
    Xdotool({"windowfocus", "--sync", from});
    Xdotool({"key", "ctrl+a", "shift+Right"});
    ASSERT_TRUE(WaitFor([&] { return Title(from) == "board.wall \xE2\x80\xA2  \xE2\x80\x94  Pinwall"; }))
        << Title(from);

    // The keyboard stays with the first window while the pointer rests on the second.
    Xdotool({"mousemove", "1500", "500"});
    Xdotool({"key", "ctrl+shift+m"});
    EXPECT_TRUE(WaitFor([&] { return Ended(first); })) << "the window's only tab left, and the window with it";
    ASSERT_TRUE(WaitFor([&] { return Title(to) == "board.wall \xE2\x80\xA2  \xE2\x80\x94  Pinwall"; }))
        << "arrives named and unsaved: " << Title(to);
    EXPECT_TRUE(WaitFor([&] { return TransferFilesIn(home.path).empty(); }, 30)) << "no temporary file is left";

    // Saving in the second window writes the moved board to its own path.
    ASSERT_TRUE(WaitUntilQuiet(second.pid));
    Xdotool({"windowfocus", "--sync", to});
    Xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(WaitFor([&] { return Title(to) == "board.wall  \xE2\x80\x94  Pinwall"; })) << Title(to);
    const BoardLoad after = Saved();
    ASSERT_EQ(after.items.size(), before.items.size());
    for (size_t i = 0; i < after.items.size(); ++i) {
        EXPECT_EQ(after.items[i].kind, before.items[i].kind);
        EXPECT_GT(after.items[i].x, before.items[i].x) << "the edit made before the move came along";
        EXPECT_EQ(after.items[i].y, before.items[i].y);
    }
    EXPECT_EQ(Kinds(), Sorted({ItemKind::Picture, ItemKind::Video, ItemKind::Model}));
    EXPECT_TRUE(after.items[0].image || after.items[0].video || after.items[0].model);
}

TEST_F(TabMove, OverEmptyDesktopTheOnlyTabStaysAndASecondTabOpensInANewWindow) {
    BackgroundProgram first(PinwallExe(), {board, "--window-pos", "160", "18"}, Env());
    ASSERT_GT(first.pid, 0);
    const std::string from = WindowOf(first.pid);
    ASSERT_FALSE(from.empty());
    ASSERT_TRUE(WaitUntilQuiet(first.pid));
    Xdotool({"windowfocus", "--sync", from});
    Xdotool({"mousemove", "1700", "1000"});  // right of and below the window: bare desktop
    Xdotool({"key", "ctrl+shift+m"});
    Xdotool({"key", "ctrl+n"});  // a sure sign the key before was handled: the title changes
    ASSERT_TRUE(WaitFor([&] { return Title(from) == "Untitled  \xE2\x80\x94  Pinwall"; })) << Title(from);
    EXPECT_FALSE(Ended(first)) << "the only tab does not leave for the empty desktop";

    // With two tabs, the board's tab goes to a new process placed at the pointer.
    Xdotool({"key", "ctrl+Tab"});
    ASSERT_TRUE(WaitFor([&] { return Title(from) == "board.wall  \xE2\x80\x94  Pinwall"; })) << Title(from);
    Xdotool({"key", "ctrl+shift+m"});
    ASSERT_TRUE(WaitFor([&] { return Title(from) == "Untitled  \xE2\x80\x94  Pinwall"; })) << Title(from);
    std::string moved;
    ASSERT_TRUE(WaitFor([&] {
        moved = FirstLine(Xdotool({"search", "--onlyvisible", "--name", "^board\\.wall"}));
        return !moved.empty();
    })) << "a new window shows the board";
    const int pid = std::atoi(FirstLine(Xdotool({"getwindowpid", moved})).c_str());
    EXPECT_NE(pid, first.pid);
    EXPECT_TRUE(WaitFor([&] { return TransferFilesIn(home.path).empty(); }, 30));
    if (pid > 0) kill(pid, SIGKILL);
}

}  // namespace
}  // namespace pinwall::test
