// Phone photos and videos land the way they were taken: an EXIF-turned JPEG upright (also when its
// board is opened again), a video recorded upside down or sideways upright, and a video of wide
// pixels on a card of its display proportions. Through the real program's screenshots.
#include <filesystem>

#include "e2e/e2e_support.h"

namespace pinwall::test {
namespace {

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int count = 0;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

// Where the pixels near the colour lie in the screenshot.
Box Near(const Picture& p, int r, int g, int b, int tolerance = 60) {
    Box box;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) {
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
                ++box.count;
            }
    return box;
}

bool Ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> all{"-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/ffmpeg", all, {}, 120).exitCode == 0;
}

// Red above blue, together taller than wide by the given ratio (within 4 %).
void ExpectRedAboveBlue(const Picture& p, double heightOverWidth) {
    const Box red = Near(p, 255, 0, 0), blue = Near(p, 0, 0, 255);
    ASSERT_GT(red.count, 5000);
    ASSERT_GT(blue.count, 5000);
    EXPECT_LT(red.y1, blue.y0 + 4) << "red on top";
    EXPECT_NEAR(red.x0, blue.x0, 4);
    EXPECT_NEAR(red.x1, blue.x1, 4);
    const double shown = double(blue.y1 - red.y0 + 1) / red.Width();
    EXPECT_NEAR(shown, heightOverWidth, 0.04 * heightOverWidth);
}

using Orientation = E2eRun;

TEST_F(Orientation, TurnedPhotoLandsUprightAndStaysSoInItsSavedBoard) {
    if (!std::filesystem::exists("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool missing";
    // Stored 300 x 200 with red on the left, blue on the right; orientation 6 (a quarter turn
    // clockwise) shows it 200 x 300 with red on top.
    const std::string photo = home / "photo.jpg";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "150x200", "xc:#ff0000", "-size", "150x200", "xc:#0000ff",
                                              "+append", "-quality", "95", photo})
                  .exitCode,
              0);
    ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-n", "-Orientation=6", photo}).exitCode,
              0);
    const std::string original = ReadBytes(photo);
    const std::string board = home / "photo.wall";
    ProgramResult shot = Pinwall({"--shot", home / "first.png", "--grid", "0", "--save", board, photo});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    {
        SCOPED_TRACE("dropped");
        ExpectRedAboveBlue(LoadPicture(home / "first.png"), 1.5);
    }
    // The board keeps the file as it came, orientation tag and all.
    EXPECT_NE(ReadBytes(board).find(original), std::string::npos);
    ProgramResult reopened = Pinwall({"--shot", home / "second.png", "--grid", "0", board});
    ASSERT_EQ(reopened.exitCode, 0) << reopened.err;
    SCOPED_TRACE("reopened");
    ExpectRedAboveBlue(LoadPicture(home / "second.png"), 1.5);
}

TEST_F(Orientation, VideosPlayTheWayTheyWereRecorded) {
    if (!std::filesystem::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    // Recorded upside down: blue on the top half of the stored frames, red below.
    const std::string plain = home / "plain.mp4";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0x0000ff:s=160x60:d=1:r=10", "-f", "lavfi", "-i",
                        "color=c=0xff0000:s=160x60:d=1:r=10", "-filter_complex", "vstack,format=yuv420p", "-c:v",
                        "libx264", plain}));
    const std::string flipped = home / "flipped.mp4";
    ASSERT_TRUE(Ffmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=180", flipped}));
    ProgramResult shot = Pinwall({"--shot", home / "flipped.png", "--grid", "0", flipped});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    {
        SCOPED_TRACE("rotate=180");
        ExpectRedAboveBlue(LoadPicture(home / "flipped.png"), 120.0 / 160.0);
    }

    // Turned a quarter: the card stands on its short side.
    const std::string sideways = home / "sideways.mp4";
    ASSERT_TRUE(Ffmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", sideways}));
    shot = Pinwall({"--shot", home / "sideways.png", "--grid", "0", sideways});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    {
        SCOPED_TRACE("rotate=90");
        const Picture p = LoadPicture(home / "sideways.png");
        const Box red = Near(p, 255, 0, 0), blue = Near(p, 0, 0, 255);
        ASSERT_GT(red.count, 5000);
        ASSERT_GT(blue.count, 5000);
        const int width = std::max(red.x1, blue.x1) - std::min(red.x0, blue.x0) + 1;
        const int height = std::max(red.y1, blue.y1) - std::min(red.y0, blue.y0) + 1;
        EXPECT_NEAR(double(height) / width, 160.0 / 120.0, 0.05);
        EXPECT_NEAR(red.y0, blue.y0, 4) << "the halves side by side";
    }

    // 640 x 480 pixels said to show at 16:9.
    const std::string wide = home / "wide.mp4";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0x00ff00:s=640x480:d=1:r=10", "-vf", "setdar=16/9,format=yuv420p",
                        "-c:v", "libx264", wide}));
    shot = Pinwall({"--shot", home / "wide.png", "--grid", "0", wide});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    const Box card = Near(LoadPicture(home / "wide.png"), 0, 255, 0);
    ASSERT_GT(card.count, 5000);
    EXPECT_NEAR(double(card.Width()) / card.Height(), 16.0 / 9.0, 0.04);
}

}  // namespace
}  // namespace pinwall::test
