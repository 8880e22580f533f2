// The preview card of a tab hovered for a while shows the board's picture from the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"

namespace pinwall::test {
namespace {

struct TabPreview : WindowRun {};

TEST_F(TabPreview, AHoveredTabShowsTheBoardsLibraryPicture) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/convert", "/usr/bin/import"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    const std::string lib = home / "lib", board = home / "red.wall";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", "xc:#e02020", home / "red.png"}).exitCode, 0);
    ASSERT_EQ(Pinwall({"--shot", home / "made.png", "--library-dir", lib, home / "red.png", "--save", board}).exitCode,
              0);
    // The board's camera is turned away from the picture, so that the window shows empty board
    // while the library's picture of the board shows it whole.
    BoardLoad load = SavedBoard(board);
    ASSERT_EQ(load.items.size(), 1u);
    load.camera.x += 100000;
    std::vector<const Item*> items{&load.items[0]};
    const std::vector<uint8_t> moved = SerializeBoard(items, load.camera, load.views, load.thumbnail, load.header);
    ASSERT_TRUE(WriteFileAtomic(board, moved));
    BackgroundProgram app(PinwallExe(), {"--library-dir", lib, board}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    const Geometry at = GeometryOf(window);
    ASSERT_TRUE(WaitFor([&] { return Title(window).rfind("red.wall", 0) == 0; })) << Title(window);

    // Red in the band under the tab strip where the card opens.
    auto redUnderTheTab = [&](const Picture& p) {
        int n = 0;
        for (int y = at.y + 50; y < at.y + 300; ++y)
            for (int x = at.x + 44; x < at.x + 300; ++x)
                if (ChannelDistance(p.At(x, y), 224, 32, 32) < 40) ++n;
        return n;
    };
    long before = Frames(window);
    Xdotool({"mousemove", std::to_string(at.x + 640), std::to_string(at.y + 500)});
    ASSERT_TRUE(WaitFor([&] { return Frames(window) > before; }));
    EXPECT_LT(redUnderTheTab(Screen(home / "plain.png")), 50) << "the picture is not under the card's place";

    Xdotool({"mousemove", std::to_string(at.x + 120), std::to_string(at.y + 20)});
    EXPECT_TRUE(WaitFor([&] { return redUnderTheTab(Screen(home / "hover.png")) > 5000; }, 20))
        << "the card shows the board's picture";

    // With the library window open, the card still opens over it.
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(at.x + 640), std::to_string(at.y + 500)}));
    ASSERT_TRUE(SendAndSettle(window, {"key", "ctrl+l"}));
    EXPECT_LT(redUnderTheTab(Screen(home / "library.png")), 50)
        << "the library's side column is under the card's place";
    Xdotool({"mousemove", std::to_string(at.x + 120), std::to_string(at.y + 20)});
    EXPECT_TRUE(WaitFor([&] { return redUnderTheTab(Screen(home / "over.png")) > 5000; }, 20))
        << "the card lies over the library window";
}

}  // namespace
}  // namespace pinwall::test
