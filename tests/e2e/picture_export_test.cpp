// The board as one picture through the real program: its size follows the scale, a picture wider
// than one tile is put together without seams, JPEG goes by the extension, and a request above
// 16384 pixels a side is refused with a message and writes nothing; at the zoom of the view the
// picture is the board as the window shows it, the text of its notes included.
#include <algorithm>
#include <filesystem>

#include "e2e/e2e_support.h"
#include "formats/board_file.h"

namespace pinwall::test {
namespace {

struct PictureExport : E2eRun {
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/convert"));
        for (auto [name, colour, size] :
             {std::tuple{"red.png", "#ff0000", "300x200"}, std::tuple{"blue.png", "#0000ff", "200x100"}})
            ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", size, std::string("xc:") + colour, home / name}, {}, 60)
                          .exitCode,
                      0);
    }
    ProgramResult Export(const std::string& file, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args{"--shot",          home / "shot.png",  home / "red.png",
                                      home / "blue.png", "--export-picture", home / file};
        args.insert(args.end(), more.begin(), more.end());
        return Pinwall(args);
    }
};

int CountNear(const Picture& p, int r, int g, int b, int tolerance) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) ++n;
    return n;
}

TEST_F(PictureExport, FullSizeShowsEveryPixelAndALargerScaleIsDrawnInSeamlessTiles) {
    ProgramResult r = Export("board.png");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture small = LoadPicture(home / "board.png");
    ASSERT_FALSE(small.Empty()) << r.out;
    // Full size: each of the red picture's 300 x 200 pixels (the largest) as one; the blue one
    // beside it is shown as high on the board, so at 400 x 200.
    EXPECT_EQ(small.height, 200);
    EXPECT_GE(small.width, 700);
    EXPECT_NEAR(CountNear(small, 255, 0, 0, 8), 300 * 200, 300 * 200 / 50);
    EXPECT_NEAR(CountNear(small, 0, 0, 255, 8), 400 * 200, 400 * 200 / 50);
    EXPECT_NE(r.out.find("export-picture: " + std::to_string(small.width) + " \xC3\x97 200 written"), std::string::npos)
        << r.out;

    // Sixteen times that is wider than one 4096-pixel tile: every point shows what the small
    // picture shows there.
    r = Export("large.png", {"--export-scale", "16"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture large = LoadPicture(home / "large.png");
    ASSERT_EQ(large.width, small.width * 16);
    ASSERT_EQ(large.height, small.height * 16);
    ASSERT_GT(large.width, 4096);
    int differing = 0;
    for (int y = 2; y < small.height; y += 7)
        for (int x = 2; x < small.width; x += 5) {
            const uint8_t* a = small.At(x, y);
            const uint8_t* b = large.At(16 * x + 8, 16 * y + 8);
            if (ChannelDistance(b, a[0], a[1], a[2]) > 24) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // Across the first seam, as in the middle of a tile.
    for (int y = 100; y < large.height; y += 400) {
        const uint8_t* left = large.At(4095, y);
        const uint8_t* right = large.At(4096, y);
        EXPECT_LE(ChannelDistance(left, right[0], right[1], right[2]), 6) << y;
    }
}

TEST_F(PictureExport, JpegByItsExtensionAndTwentyThousandPixelsAreRefused) {
    ProgramResult r = Export("board.JPG");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string jpeg = ReadBytes(home / "board.JPG");
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_EQ(jpeg.substr(0, 3), std::string("\xFF\xD8\xFF", 3));
    const Picture shown = LoadPicture(home / "board.JPG");
    EXPECT_GT(CountNear(shown, 255, 0, 0, 40), 300 * 200 * 9 / 10);

    // 200 board units high at 100 pixels each: 20,000 pixels.
    r = Export("huge.png", {"--export-scale", "100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("export-picture: The picture would be"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\xC3\x97 20000 pixels; at most 16384 a side can be exported"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(home / "huge.png"));
}

// A board of a picture and four notes, exported at the zoom its window shows it at: the picture
// is the window's board pixel for pixel, less the edges' anti-aliasing and the window's own marks
// over the board (the picture's type badge), and the notes hold their text as on screen.
TEST_F(PictureExport, AtTheViewsZoomItIsTheBoardAsShownWithTheNotesText) {
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "gradient:red-blue", home / "gradient.png"}, {}, 60)
                  .exitCode,
              0);
    ProgramResult r =
        Pinwall({"--shot", home / "made.png", home / "gradient.png", "--fonts", "--save", home / "b.wall"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    BoardLoad load;
    std::string message;
    const std::string file = ReadBytes(home / "b.wall");
    ASSERT_TRUE(ParseBoard(std::vector<uint8_t>(file.begin(), file.end()), load, message)) << message;
    ASSERT_TRUE(load.hasCamera);
    const std::string zoom = std::to_string(load.camera.zoom);
    r = Pinwall({"--shot", home / "shown.png", home / "b.wall", "--grid", "0", "--export-picture", home / "board.png",
                 "--export-scale", zoom});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture shown = LoadPicture(home / "shown.png"), board = LoadPicture(home / "board.png");
    ASSERT_FALSE(shown.Empty());
    ASSERT_FALSE(board.Empty()) << r.out;

    // The picture's top-left corner, the first red pixel of each, sets them side by side.
    auto firstRed = [](const Picture& p, int top, int& x, int& y) {
        for (y = top; y < p.height; ++y)
            for (x = 0; x < p.width; ++x)
                if (ChannelDistance(p.At(x, y), 255, 0, 0) < 60) return true;
        return false;
    };
    int sx = 0, sy = 0, bx = 0, by = 0;
    ASSERT_TRUE(firstRed(shown, 41, sx, sy));  // below the window's top bar
    ASSERT_TRUE(firstRed(board, 0, bx, by));
    const int dx = sx - bx, dy = sy - by;
    ASSERT_GE(dx, 0);
    ASSERT_GE(dy, 0);
    ASSERT_LE(dx + board.width, shown.width);
    ASSERT_LE(dy + board.height, shown.height);

    int differing = 0, textInPicture = 0, textOnScreen = 0;
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            const uint8_t* a = board.At(x, y);
            const uint8_t* b = shown.At(x + dx, y + dy);
            // Within anti-aliasing: the board's place in the window may fall between pixels, so
            // a pixel may match one of its neighbours on screen.
            int nearest = 1 << 30;
            for (int ny = std::max(0, y + dy - 1); ny <= std::min(shown.height - 1, y + dy + 1); ++ny)
                for (int nx = std::max(0, x + dx - 1); nx <= std::min(shown.width - 1, x + dx + 1); ++nx)
                    nearest = std::min(nearest, ChannelDistance(shown.At(nx, ny), a[0], a[1], a[2]));
            if (nearest > 48) ++differing;
            textInPicture += a[0] > 170 && a[1] > 170 && a[2] > 170;
            textOnScreen += b[0] > 170 && b[1] > 170 && b[2] > 170;
        }
    const int pixels = board.width * board.height;
    EXPECT_LE(differing, pixels / 100) << "of " << pixels;
    ASSERT_GT(textOnScreen, 1000) << "the notes' text on screen";
    EXPECT_NEAR(textInPicture, textOnScreen, textOnScreen / 10) << "the notes' text in the picture";
}

}  // namespace
}  // namespace pinwall::test
