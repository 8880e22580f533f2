// Cropping with the pointer: a crop dragged on a picture survives a save and a reopen, one Ctrl+Z
// takes it back, and the menu's "Undo crop (whole picture)" resets it.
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

using Cropping = WindowRun;

const Item* ThePicture(const BoardLoad& load) {
    for (const Item& it : load.items)
        if (it.kind == ItemKind::Picture) return &it;
    return nullptr;
}

TEST_F(Cropping, APointerCropIsSavedUndoneRedoneAndReset) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    const std::string board = home / "board.wall";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"rose:", "-resize", "600%", home / "rose.png"}).exitCode, 0);
    ASSERT_EQ(Pinwall({"--shot", home / "made.png", home / "rose.png", "--save", board}).exitCode, 0);
    BackgroundProgram app(PinwallExe(), {board}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    const std::string saved = "board.wall  \xE2\x80\x94  Pinwall";
    ASSERT_TRUE(WaitFor([&] { return Title(window) == saved; })) << Title(window);
    // A window tall enough for the picture's whole menu below the pointer; the board keeps its
    // centre and zoom.
    Xdotool({"windowsize", window, "1400", "1000"});
    ASSERT_TRUE(WaitFor([&] { return GeometryOf(window).h == 1000; }));
    // Drawn at the new size only once the program has seen it: a menu placed for the old height
    // would open higher.
    ASSERT_TRUE(WaitUntilQuiet(app.pid));
    const Geometry at = GeometryOf(window);
    auto save = [&] {
        Xdotool({"key", "ctrl+s"});
        EXPECT_TRUE(WaitFor([&] { return Title(window) == saved; })) << Title(window);
        return SavedBoard(board);
    };
    auto unsaved = [&] { EXPECT_TRUE(WaitFor([&] { return Title(window) != saved; })) << Title(window); };

    const BoardLoad start = save();
    const Item* picture = ThePicture(start);
    ASSERT_NE(picture, nullptr);
    const Camera& cam = start.camera;
    auto screen = [&](float bx, float by) {
        return std::pair<int, int>{at.x + static_cast<int>(std::lround((bx - cam.x) * cam.zoom + at.w * 0.5f)),
                                   at.y + static_cast<int>(std::lround((by - cam.y) * cam.zoom + at.h * 0.5f))};
    };
    const auto centre = screen(picture->x + picture->w * 0.5f, picture->y + picture->h * 0.5f);
    const auto rightMiddle = screen(picture->x + picture->w, picture->y + picture->h * 0.5f);

    // Select it, C, then drag the right edge's bar a third of the way in, and Enter.
    ASSERT_TRUE(
        SendAndDraw(window, {"mousemove", std::to_string(centre.first), std::to_string(centre.second), "click", "1"}));
    ASSERT_TRUE(SendAndSettle(window, {"key", "c"}));
    const int pull = static_cast<int>(picture->w * cam.zoom / 3);
    std::vector<std::string> drag = {"mousemove", std::to_string(rightMiddle.first - 1),
                                     std::to_string(rightMiddle.second), "mousedown", "1"};
    for (int i = 1; i <= 10; ++i)
        drag.insert(drag.end(), {"mousemove", std::to_string(rightMiddle.first - 1 - pull * i / 10),
                                 std::to_string(rightMiddle.second)});
    drag.insert(drag.end(), {"mouseup", "1"});
    ASSERT_TRUE(SendAndSettle(window, drag));
    Xdotool({"key", "Return"});
    unsaved();
    const BoardLoad cropped = save();
    const Item* c = ThePicture(cropped);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->uv.uMax, 2.0 / 3, 0.03) << "the right third is cut";
    EXPECT_FLOAT_EQ(c->uv.uMin, 0);
    EXPECT_NEAR(c->w, picture->w * c->uv.uMax, 0.5) << "the kept part keeps its scale";
    EXPECT_NEAR(c->x, picture->x, 0.5) << "and its place";

    // Reopened by another run of the program, the crop is still there.
    ASSERT_EQ(Pinwall({"--shot", home / "again.png", board, "--save", home / "again.wall"}).exitCode, 0);
    const Item* again = ThePicture(SavedBoard(home / "again.wall"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->uv, c->uv);

    Xdotool({"key", "ctrl+z"});
    unsaved();
    EXPECT_EQ(ThePicture(save())->uv, (UvRect{0, 0, 1, 1})) << "one Ctrl+Z takes the crop back";
    Xdotool({"key", "ctrl+shift+z"});
    unsaved();
    const BoardLoad redone = save();
    EXPECT_EQ(ThePicture(redone)->uv, c->uv);
    EXPECT_NEAR(ThePicture(redone)->x, c->x, 0.5);
    EXPECT_NEAR(ThePicture(redone)->w, c->w, 0.5);

    // The menu's "Undo crop (whole picture)": the fourth row under the header (Move to group,
    // Export | Crop, Undo crop). Opened near the picture's top, so that the whole menu fits below
    // the pointer. The window may have moved since (the program keeps it on the screen).
    const Geometry now = GeometryOf(window);
    const auto kept = screen(c->x + c->w * 0.3f, c->y + c->h * 0.02f);
    const int menuX = kept.first + (now.x - at.x), pointerY = kept.second + (now.y - at.y);
    // The menu is placed once it has been measured: wait until the program is idle with it open.
    ASSERT_TRUE(SendAndSettle(window, {"mousemove", std::to_string(menuX), std::to_string(pointerY), "click", "3"}));
    // The menu's top edge, found on the screen: its light border over its dark body. The row's
    // middle lies 162 below it: the 44 header, two rows of 28 and the Crop row, each group after
    // a 9 separator, past the menu's padding.
    const Picture menu = Screen(home / "menu.png");
    int top = -1;
    for (int y = std::max(0, pointerY - 10); y + 3 < menu.height && y < pointerY + 60 && top < 0; ++y)
        if (ChannelDistance(menu.At(menuX + 60, y), 59, 60, 65) <= 12 &&
            ChannelDistance(menu.At(menuX + 60, y + 3), 42, 43, 49) <= 12)
            top = y;
    ASSERT_GE(top, 0) << "no menu below the pointer at " << menuX << "," << pointerY;
    ASSERT_TRUE(SendAndSettle(window, {"mousemove", std::to_string(menuX + 60), std::to_string(top + 162)}));
    Xdotool({"click", "1"});
    unsaved();
    const BoardLoad whole = save();
    const Item* reset = ThePicture(whole);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->uv, (UvRect{0, 0, 1, 1}));
    EXPECT_NEAR(reset->w, picture->w, 0.5) << "the whole picture around the kept part";
    EXPECT_NEAR(reset->x, picture->x, 0.5);
}

}  // namespace
}  // namespace pinwall::test
