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

    // The program's recovery copies go to the test's own state folder.
    std::vector<std::pair<std::string, std::string>> Env() const {
        auto env = WindowRun::Env();
        env.push_back({"XDG_STATE_HOME", home / "state"});
        return env;
    }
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
        Xdotool({"mousemove", std::to_string(at.x + at.w / 2), std::to_string(at.y + at.h - 60)});
        WaitFor([&] { return Frames(window) > frames; });
    }

    // Sends keys once the window has drawn since the last input, and waits for it to draw again.
    void Keys(const std::string& keys) {
        const long frames = Frames(window);
        Xdotool({"key", keys});
        EXPECT_TRUE(WaitFor([&] { return Frames(window) > frames; })) << keys;
    }

    // Flips every picture: an edit that leaves the board unsaved.
    void Edit(const std::string& name) {
        Keys("ctrl+a");
        Keys("h");
        EXPECT_TRUE(WaitFor([&] { return Title(window) == TitleOf(name, true); })) << Title(window);
    }
};

TEST_F(Saving, SavingThroughALinkWritesTheFileItPointsAtAndKeepsTheLink) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    std::filesystem::create_directories(home / "real");
    std::filesystem::create_directories(home / "links");
    MakeBoard(home / "real/board.wall");
    if (HasFatalFailure()) return;
    std::filesystem::create_symlink("../real/board.wall", home / "links/board.wall");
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
    EXPECT_EQ(Entries(home / "real"), std::vector<std::string>{"board.wall"});
}

}  // namespace
}  // namespace pinwall::test
