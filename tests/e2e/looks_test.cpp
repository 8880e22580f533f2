// How the board shows items without changing their files: the grey view for checking values and
// an item's opacity, seen in the real program's screenshot.
#include <filesystem>

#include "e2e/e2e_support.h"

namespace pinwall::test {
namespace {

int CountNear(const Picture& p, int r, int g, int b, int tolerance) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) ++n;
    return n;
}

struct Looks : E2eRun {
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/convert"));
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "200x150", "xc:#ff0000", home / "red.png"}, {}, 60).exitCode,
                  0);
        original = ReadBytes(home / "red.png");
    }
    std::string original;
};

TEST_F(Looks, GreyscaleShowsRedAsItsLuminanceWhileTheFileAndThePaletteKeepRed) {
    ProgramResult r = Pinwall({"--shot", home / "grey.png", home / "red.png", "--greyscale"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture p = LoadPicture(home / "grey.png");
    ASSERT_FALSE(p.Empty());
    // 0.2126 x 255 = 54 on every channel, over most of the fitted view; no red left on screen.
    EXPECT_GT(CountNear(p, 54, 54, 54, 4), 200000);
    EXPECT_EQ(CountNear(p, 255, 0, 0, 60), 0);
    // The palette reads the picture's own pixels (its swatches stay in colour), and the file is
    // untouched.
    r = Pinwall({"--shot", home / "palette.png", home / "red.png", "--greyscale", "--palette"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("palette: #FF0000"), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(home / "red.png"), original);

    // Without the option the same board shows red.
    r = Pinwall({"--shot", home / "colour.png", home / "red.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture c = LoadPicture(home / "colour.png");
    EXPECT_GT(CountNear(c, 255, 0, 0, 4), 200000);
    EXPECT_LT(CountNear(c, 54, 54, 54, 4), 1000);
}

TEST_F(Looks, AnItemAtThirtyPercentShowsTheBoardThroughIt) {
    ProgramResult r = Pinwall({"--shot", home / "faded.png", home / "red.png", "--opacity", "0.3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture p = LoadPicture(home / "faded.png");
    ASSERT_FALSE(p.Empty());
    // 0.3 of red over 0.7 of the board's background (27, 28, 31).
    EXPECT_GT(CountNear(p, 96, 20, 22, 6), 200000);
    EXPECT_EQ(CountNear(p, 255, 0, 0, 30), 0);
    EXPECT_EQ(ReadBytes(home / "red.png"), original);
}

}  // namespace
}  // namespace pinwall::test
