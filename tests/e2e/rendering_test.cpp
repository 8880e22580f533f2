// The grid styles, the board frame and the panels, checked in screenshots.
#include <filesystem>

#include "e2e/e2e_support.h"

namespace pinwall::test {
namespace {

// Pixels in the rectangle that differ from the default background by more than the tolerance.
int DifferentFromBackground(const Picture& p, int x0, int y0, int x1, int y1, int tolerance = 6) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (ChannelDistance(p.At(x, y), 27, 28, 31) > tolerance) ++n;
    return n;
}

// Along one row, the lengths of runs of pixels brighter than the background (grid marks).
std::vector<int> BrightColumns(const Picture& p, int y) {
    std::vector<int> xs;
    for (int x = 0; x < p.width; ++x)
        if (p.At(x, y)[0] > 27 + 8) xs.push_back(x);
    return xs;
}

using Rendering = E2eRun;

TEST_F(Rendering, EveryGridStyleDrawsItsOwnMarks) {
    std::vector<int> marks(6);
    std::vector<std::string> pictures(6);
    for (int style = 0; style <= 5; ++style) {
        const std::string out = home / ("grid" + std::to_string(style) + ".png");
        ProgramResult r = Pinwall({"--shot", out, "--grid", std::to_string(style)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Picture p = LoadPicture(out);
        ASSERT_EQ(p.width, 1280);
        // The band under the top bar, right of the rail and its shadow: the empty-board hint
        // in the middle of the window and the rail stay out of the count.
        marks[style] = DifferentFromBackground(p, 96, 44, p.width - 2, 250, 4);  // inside the window-edge line
        pictures[style] = ReadBytes(out);
    }
    EXPECT_EQ(marks[0], 0) << "style 0 draws no grid";
    for (int style = 1; style <= 5; ++style) EXPECT_GT(marks[style], 300) << "style " << style;
    // Lines (2) cover more of the board than dots (1); dashed lines (3) less than full lines.
    EXPECT_GT(marks[2], marks[1]);
    EXPECT_LT(marks[3], marks[2]);
    for (int a = 1; a <= 5; ++a)
        for (int b = a + 1; b <= 5; ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " vs " << b;

    // Full grid lines at zoom 1 and spacing 64: the major lines are 64 window units apart, through
    // the board origin at the window centre.
    Picture lines = LoadPicture(home / "grid2.png");
    const std::vector<int> xs = BrightColumns(lines, 400 + 5);
    ASSERT_FALSE(xs.empty());
    int majors = 0;
    for (int x : xs)
        if ((x - 640 + 6400) % 64 == 0 || (x - 639 + 6400) % 64 == 0) ++majors;
    EXPECT_GE(majors, 1280 / 64 - 2);
}

TEST_F(Rendering, BoardFrameDimsTheGridOutsideTheItems) {
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#ffffff", home / "white.png"}).exitCode, 0);
    ProgramResult r = Pinwall({"--shot", home / "frame.png", "--grid", "2", home / "white.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = LoadPicture(home / "frame.png");
    ASSERT_FALSE(p.Empty());
    // The picture fills the middle; the corner of the board under the top bar lies outside the
    // frame, dimmed below the plain background.
    EXPECT_EQ(p.At(640, 400)[0], 255);
    const uint8_t* corner = p.At(3, 50);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 27 + 28 + 31 - 6);
    // Without items there is no frame: the corner keeps the background (or a grid line).
    ProgramResult empty = Pinwall({"--shot", home / "noframe.png", "--grid", "0"});
    ASSERT_EQ(empty.exitCode, 0);
    Picture q = LoadPicture(home / "noframe.png");
    EXPECT_LE(ChannelDistance(q.At(3, 50), 27, 28, 31), 2);
}

TEST_F(Rendering, ViewsPanelAndAboutWindowShowText) {
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "80x60", "xc:#000000", home / "black.png"}).exitCode, 0);
    ProgramResult r = Pinwall({"--shot", home / "views.png", "--grid", "0", "--views", home / "black.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture v = LoadPicture(home / "views.png");
    // The panel stands at (12 + rail, 52), 300 wide: its rows of names and shortcuts put bright
    // text pixels there.
    int bright = 0;
    for (int y = 52; y < 260; ++y)
        for (int x = 60; x < 356; ++x)
            if (v.At(x, y)[0] > 180 && v.At(x, y)[1] > 180) ++bright;
    EXPECT_GT(bright, 200);

    ProgramResult a = Pinwall({"--shot", home / "about.png", "--grid", "0", "--about"});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    Picture about = LoadPicture(home / "about.png");
    // The centred 400-wide window: bright text ("Pinwall", the rows) inside it.
    int text = 0;
    for (int y = 260; y < 660; ++y)
        for (int x = 460; x < 820; ++x)
            if (about.At(x, y)[0] > 150 && about.At(x, y)[1] > 150 && about.At(x, y)[2] > 150) ++text;
    EXPECT_GT(text, 300);
    // Outside the window the board is dimmed.
    EXPECT_LT(about.At(120, 400)[0], 27);
}

}  // namespace
}  // namespace pinwall::test
