// The pen's screenshot scenes: a rough stroke of each named shape through the smart pen, and the
// drawing toolbar with its flyouts.
#include <filesystem>

#include "board/stroke_data.h"
#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

int Count(const Picture& p, int r, int g, int b, int tolerance, int y0 = 0, int y1 = -1) {
    int n = 0;
    for (int y = y0; y < (y1 < 0 ? p.height : y1); ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) ++n;
    return n;
}

struct DrawingScenes : E2eRun {};

TEST_F(DrawingScenes, EachRoughShapeIsRecognisedAndSavedAsItsCleanDrawing) {
    struct Case {
        const char* name;
        const char* printed;
        std::vector<size_t> points;  // of each Drawing item saved
    };
    const Case cases[] = {
        {"circle", "Circle", {73}},    {"ellipse", "Ellipse", {73}}, {"rectangle", "Rectangle", {5}},
        {"triangle", "Triangle", {4}}, {"rhombus", "Rhombus", {5}},  {"check", "Check", {3}},
        {"line", "Line", {2}},         {"cross", "Cross", {2, 2}},   {"scribble", "none", {81}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string board = home / (std::string(c.name) + ".wall");
        const ProgramResult r =
            Pinwall({"--shot", home / (std::string(c.name) + ".png"), "--shape", c.name, "--save", board});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("shape: ") + c.printed + "\n"), std::string::npos) << r.out;
        BoardLoad load;
        std::string message;
        const FileBytes bytes = ReadWholeFile(board);
        ASSERT_TRUE(bytes.ok);
        ASSERT_TRUE(ParseBoard(bytes.bytes, load, message)) << message;
        std::vector<size_t> points;
        for (const Item& it : load.items)
            if (it.kind == ItemKind::Drawing && it.strokes) points.push_back(it.strokes->points.size());
        EXPECT_EQ(points, c.points);
    }
    // The check is green and the X red on the screenshot.
    EXPECT_GT(Count(LoadPicture(home / "check.png"), 77, 214, 107, 40), 200);
    EXPECT_GT(Count(LoadPicture(home / "cross.png"), 255, 84, 77, 40), 200);
}

TEST_F(DrawingScenes, TheDrawToolbarShowsWithThePenAndItsFlyoutOnRequest) {
    const auto shot = [&](const std::string& name, std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"--shot", home / name, "--grid", "0"});
        const ProgramResult r = Pinwall(extra);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return LoadPicture(home / name);
    };
    const Picture plain = shot("plain.png", {});
    const Picture pen = shot("pen.png", {"--draw"});
    const Picture flyout = shot("flyout.png", {"--draw", "--flyout", "style"});
    ASSERT_FALSE(plain.Empty());
    ASSERT_EQ(pen.width, plain.width);
    // The toolbar's seven pen swatches sit in the bottom band: the red and the blue one at least.
    const int band = pen.height - 90;
    EXPECT_EQ(Count(plain, 255, 92, 82, 12, band), 0);
    EXPECT_GT(Count(pen, 255, 92, 82, 12, band), 40) << "the red swatch";
    EXPECT_GT(Count(pen, 97, 168, 255, 12, band), 40) << "the blue swatch";
    // The style flyout opens above nothing but the board: more of the picture differs.
    int changed = 0;
    for (int y = 0; y < pen.height; ++y)
        for (int x = 0; x < pen.width; ++x)
            if (ChannelDistance(pen.At(x, y), flyout.At(x, y)[0], flyout.At(x, y)[1], flyout.At(x, y)[2]) > 30)
                ++changed;
    EXPECT_GT(changed, 2000) << "the flyout with its three rows";
}

}  // namespace
}  // namespace pinwall::test
