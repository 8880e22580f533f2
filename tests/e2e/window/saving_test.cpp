// Saving and recovering under real input: a save through a link writes the file the link points
// at; unsaved boards survive the program being killed or ended from outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"

namespace pinwall::test {
namespace {

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct Saving : WindowRun {
    std::string window;
    std::unique_ptr<BackgroundProgram> program;

    // The program's recovery copies go to the test's own state folder (E2eRun).
    std::string RecoveryFolder() const { return home / "state/Pinwall/recovery"; }

    static std::string TitleOf(const std::string& name, bool unsaved) {
        return name + (unsaved ? " \xE2\x80\xA2" : "") + "  \xE2\x80\x94  Pinwall";
    }

    // A board of two flat pictures, saved by a screenshot run.
    void MakeBoard(const std::string& board) {
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#d04040", home / "a.png"}).exitCode, 0);
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#4060d0", home / "b.png"}).exitCode, 0);
        ASSERT_EQ(Pinwall({"--shot", home / "made.png", home / "a.png", home / "b.png", "--save", board}).exitCode, 0);
    }

    void Start(const std::vector<std::string>& args) {
        program = std::make_unique<BackgroundProgram>(PinwallExe(), args, Env());
        ASSERT_GT(program->pid, 0);
        window = WindowOf(program->pid);
        ASSERT_FALSE(window.empty());
        const Geometry at = GeometryOf(window);
        const long frames = Frames(window);
        // Two places, so that the pointer moves wherever it was.
        Xdotool({"mousemove", std::to_string(at.x + at.w / 2 + 40), std::to_string(at.y + at.h - 90), "mousemove",
                 std::to_string(at.x + at.w / 2), std::to_string(at.y + at.h - 60)});
        EXPECT_TRUE(WaitFor([&] { return Frames(window) > frames; }));
    }

    // Sends keys once the window has drawn since the last input, and waits for it to draw again.
    void Keys(const std::string& keys) {
        const long frames = Frames(window);
        Xdotool({"key", keys});
        EXPECT_TRUE(WaitFor([&] { return Frames(window) > frames; })) << keys;
    }

    // The board files in the recovery folder.
    std::vector<std::string> Copies() const {
        std::vector<std::string> found;
        for (const std::string& name : Entries(RecoveryFolder()))
            if (name.ends_with(".wall")) found.push_back(RecoveryFolder() + "/" + name);
        return found;
    }
    // Waits for exactly one recovery copy that holds two flipped pictures.
    bool WaitForFlippedCopy(int seconds) {
        return WaitFor(
            [&] {
                const std::vector<std::string> copies = Copies();
                if (copies.size() != 1) return false;
                const BoardLoad copy = SavedBoard(copies[0]);
                return copy.items.size() == 2 && copy.items[0].flipX && copy.items[1].flipX;
            },
            seconds);
    }

    // Flips every picture: an edit that leaves the board unsaved.
    void Edit(const std::string& name) {
        Keys("ctrl+a");
        Keys("h");
        EXPECT_TRUE(WaitFor([&] { return Title(window) == TitleOf(name, true); })) << Title(window);
    }
};

TEST_F(Saving, SavingThroughALinkWritesTheFileItPointsAtKeepsTheLinkAndRemovesLeftovers) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    std::filesystem::create_directories(home / "real");
    std::filesystem::create_directories(home / "links");
    MakeBoard(home / "real/board.wall");
    if (HasFatalFailure()) return;
    std::filesystem::create_symlink("../real/board.wall", home / "links/board.wall");
    // What a save killed half-way left: its writer's process is gone (no process has that id).
    ASSERT_TRUE(WriteBytes(home / "real/board.wall.tmp.999999999.k9X2ab", std::string(100000, 'x')));
    Start({home / "links/board.wall"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("board.wall", false); })) << Title(window);

    Edit("board.wall");
    Keys("ctrl+s");
    ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("board.wall", false); })) << Title(window);
    EXPECT_TRUE(IsLink(home / "links/board.wall")) << "the link stays a link";
    const BoardLoad saved = SavedBoard(home / "real/board.wall");
    ASSERT_EQ(saved.items.size(), 2u);
    for (const Item& it : saved.items) EXPECT_TRUE(it.flipX) << "the file the link points at holds the edit";
    EXPECT_EQ(Entries(home / "links"), std::vector<std::string>{"board.wall"});
    EXPECT_EQ(Entries(home / "real"), std::vector<std::string>{"board.wall"}) << "the leftover is gone";
}

TEST_F(Saving, AKilledProgramsUnsavedBoardIsOfferedAtTheNextStartAndRecoveredWhereItBelongs) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    const std::string board = home / "board.wall";
    MakeBoard(board);
    if (HasFatalFailure()) return;
    Start({board});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("board.wall", false); })) << Title(window);
    EXPECT_TRUE(Copies().empty()) << "a saved board needs no copy";

    Edit("board.wall");
    ASSERT_TRUE(WaitForFlippedCopy(30)) << "a copy a few seconds after the change";
    const std::string info = Copies()[0].substr(0, Copies()[0].size() - 5) + ".txt";
    EXPECT_EQ(ReadBytes(info).substr(0, 15), "PWALL-RECOVERY\n");

    // Another program started meanwhile offers nothing: the copy's program still runs. (Enter
    // would choose Recover and bring the board into its window.)
    {
        BackgroundProgram other(PinwallExe(), {}, Env());
        ASSERT_GT(other.pid, 0);
        const std::string otherWindow = WindowOf(other.pid);
        ASSERT_FALSE(otherWindow.empty());
        const long frames = Frames(otherWindow);
        Xdotool({"windowfocus", otherWindow});
        Xdotool({"key", "Return"});
        WaitFor([&] { return Frames(otherWindow) > frames; }, 5);
        ASSERT_TRUE(WaitUntilQuiet(other.pid));
        EXPECT_EQ(Title(otherWindow), TitleOf("Untitled", false));
        EXPECT_EQ(Copies().size(), 1u);
        other.Stop(SIGTERM);
    }
    program->Stop(SIGKILL);
    ASSERT_FALSE(SavedBoard(board).items[0].flipX) << "the board file itself never got the edit";

    // The next start asks; Enter chooses Recover.
    Start({});
    if (HasFatalFailure()) return;
    Keys("Return");
    ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("board.wall", true); }))
        << "recovered under its own name, unsaved: " << Title(window);
    // Ctrl+S writes where the board came from.
    Keys("ctrl+s");
    ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("board.wall", false); })) << Title(window);
    const BoardLoad saved = SavedBoard(board);
    ASSERT_EQ(saved.items.size(), 2u) << "every item came back";
    for (const Item& it : saved.items) EXPECT_TRUE(it.flipX);
    EXPECT_TRUE(WaitFor([&] { return Entries(RecoveryFolder()).empty(); }, 10))
        << "saved, nothing is left to recover: " << Entries(RecoveryFolder()).size();
}

TEST_F(Saving, EndedFromOutsideTheProgramWritesTheCopiesAndEndsWithoutAsking) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    const std::string board = home / "board.wall";
    MakeBoard(board);
    if (HasFatalFailure()) return;
    Start({board});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("board.wall", false); })) << Title(window);
    Edit("board.wall");
    // At once, before the copy the quiet time would bring.
    kill(program->pid, SIGTERM);
    const auto sent = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return Ended(*program); }, 10)) << "a save prompt would keep it running";
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(2));
    EXPECT_TRUE(WaitForFlippedCopy(1));
}

TEST_F(Saving, ALostDisplayConnectionWritesTheCopiesBeforeTheProgramEnds) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/xkill"))
        GTEST_SKIP() << "xdotool or xkill missing";
    const std::string board = home / "board.wall";
    MakeBoard(board);
    if (HasFatalFailure()) return;
    Start({board});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("board.wall", false); })) << Title(window);
    Edit("board.wall");
    // The X server drops the program's connection.
    RunProgram("/usr/bin/xkill", {"-id", window}, {}, 30);
    ASSERT_TRUE(WaitFor([&] { return Ended(*program); }, 10));
    EXPECT_TRUE(WaitForFlippedCopy(1));
}

}  // namespace
}  // namespace pinwall::test
