// The board as one picture through the real program: its size follows the scale, a picture wider
// than one tile is put together without seams, JPEG goes by the extension, and a request above
// 16384 pixels a side is refused with a message and writes nothing.
#include <filesystem>

#include "e2e/e2e_support.h"

namespace pinwall::test {
namespace {

struct PictureExport : E2eRun {
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/convert"));
        for (auto [name, colour, size] : {std::tuple{"red.png", "#ff0000", "300x200"},
                                          std::tuple{"blue.png", "#0000ff", "200x100"}})
            ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", size, std::string("xc:") + colour, home / name}, {}, 60)
                          .exitCode,
                      0);
    }
    ProgramResult Export(const std::string& file, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args{"--shot", home / "shot.png", home / "red.png", home / "blue.png",
                                      "--export-picture", home / file};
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
    EXPECT_NE(r.out.find("export-picture: " + std::to_string(small.width) + " \xC3\x97 200 written"),
              std::string::npos)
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

}  // namespace
}  // namespace pinwall::test
