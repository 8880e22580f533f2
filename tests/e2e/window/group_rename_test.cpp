// Renaming a group on the board under real input: a double-click on its title opens the name
// field (the second click of the double-click does not close it again), and a slow second click
// on the title of the selected group opens it too.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"

namespace pinwall::test {
namespace {

struct GroupRename : WindowRun {
    std::string board, window;
    Geometry at;
    std::unique_ptr<BackgroundProgram> program;

    std::string SavedTitle() const { return "board.wall  \xE2\x80\x94  Pinwall"; }

    const Item* Group(const BoardLoad& load) const {
        for (const Item& it : load.items)
            if (it.kind == ItemKind::Group) return &it;
        return nullptr;
    }

    // Saves with Ctrl+S and reads the board back once the title shows it saved.
    BoardLoad SaveAndRead() {
        EXPECT_TRUE(WaitFor([&] { return Title(window) != SavedTitle(); })) << "the name did not change the board";
        Xdotool({"key", "ctrl+s"});
        EXPECT_TRUE(WaitFor([&] { return Title(window) == SavedTitle(); })) << Title(window);
        return SavedBoard(board);
    }

    // A board of one picture in a group, open in the program; the point on the group's title band,
    // right of its name, in screen pixels.
    void OpenBoardWithAGroup(const std::vector<std::pair<std::string, std::string>>& extraEnv, std::string& x,
                             std::string& y) {
        board = home / "board.wall";
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#d04040", home / "a.png"}).exitCode, 0);
        ASSERT_EQ(Pinwall({"--shot", home / "made.png", home / "a.png", "--group", "--save", board}).exitCode, 0);
        const BoardLoad made = SavedBoard(board);
        const Item* group = Group(made);
        ASSERT_TRUE(group);
        auto env = Env();
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        program = std::make_unique<BackgroundProgram>(PinwallExe(), std::vector<std::string>{board}, env);
        ASSERT_GT(program->pid, 0);
        window = WindowOf(program->pid);
        ASSERT_FALSE(window.empty());
        at = GeometryOf(window);
        ASSERT_TRUE(WaitFor([&] { return Title(window) == SavedTitle(); })) << Title(window);
        const Camera& c = made.camera;
        const float bx = group->x + group->w - 2 * group->fontSize, by = group->y + 0.9f * group->fontSize;
        x = std::to_string(at.x + static_cast<int>(std::lround((bx - c.x) * c.zoom + at.w * 0.5f)));
        y = std::to_string(at.y + static_cast<int>(std::lround((by - c.y) * c.zoom + at.h * 0.5f)));
    }

    // Waits until the window has drawn a frame after the count read before the input was sent.
    bool DrewSince(long before) {
        return WaitFor([&] { return Frames(window) > before; });
    }
};

TEST_F(GroupRename, ADoubleClickOrASlowSecondClickOnTheTitleOpensTheNameField) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/convert"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    std::string x, y;
    OpenBoardWithAGroup({}, x, y);
    if (HasFatalFailure()) return;
    long before = Frames(window);
    Xdotool({"mousemove", x, y});
    ASSERT_TRUE(DrewSince(before));

    before = Frames(window);
    Xdotool({"click", "--repeat", "2", "--delay", "90", "1"});
    ASSERT_TRUE(DrewSince(before));
    Xdotool({"type", "--delay", "40", "Refs"});
    Xdotool({"key", "Return"});
    BoardLoad saved = SaveAndRead();
    ASSERT_TRUE(Group(saved));
    EXPECT_EQ(Group(saved)->name, "Refs") << "the double-click's field took the name";

    // The group is still the one selected: one more click on its title, left alone, opens the
    // field after the double-click time. Its frame shows over the title when it has opened.
    const Picture quiet = Screen(home / "quiet.png");
    Xdotool({"click", "1"});
    const int px = std::stoi(x), py = std::stoi(y);
    auto fieldShows = [&] {
        const Picture now = Screen(home / "now.png");
        int changed = 0;
        for (int yy = py - 12; yy <= py + 12; ++yy)
            for (int xx = at.x + 1; xx < at.x + at.w - 1; ++xx)
                if (ChannelDistance(now.At(xx, yy), quiet.At(xx, yy)[0], quiet.At(xx, yy)[1], quiet.At(xx, yy)[2]) > 40)
                    ++changed;
        return changed > 200;
    };
    ASSERT_TRUE(WaitFor(fieldShows, 10)) << "no name field after a slow second click";
    Xdotool({"type", "--delay", "40", "Mood"});
    Xdotool({"key", "Return"});
    saved = SaveAndRead();
    ASSERT_TRUE(Group(saved));
    EXPECT_EQ(Group(saved)->name, "Mood");
}

// On a machine too busy to draw in time, the two clicks of a double-click are seen in frames
// far apart: they still make a double-click, by the times they came.
TEST_F(GroupRename, ADoubleClickSeenInLateFramesStillOpensTheNameField) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/convert"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    std::string x, y;
    OpenBoardWithAGroup({{"PINWALL_FRAME_DELAY_MS", "250"}}, x, y);
    if (HasFatalFailure()) return;
    Xdotool({"mousemove", x, y});
    ASSERT_TRUE(WindowQuiet(window));
    Xdotool({"click", "--repeat", "2", "--delay", "90", "1"});
    ASSERT_TRUE(WindowQuiet(window));  // the field has opened and taken the keys
    Xdotool({"type", "--delay", "40", "Late"});
    // Enter and Ctrl+S at once: the frame after the one that closed the field saves the board.
    const auto opened = std::filesystem::last_write_time(board);
    Xdotool({"key", "Return", "ctrl+s"});
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::last_write_time(board) != opened; }, 10))
        << "Ctrl+S right after Enter was lost";
    ASSERT_TRUE(WaitFor([&] { return Title(window) == SavedTitle(); }));
    const BoardLoad saved = SavedBoard(board);
    ASSERT_TRUE(Group(saved));
    EXPECT_EQ(Group(saved)->name, "Late") << "the double-click opened the name field";
}

}  // namespace
}  // namespace pinwall::test
