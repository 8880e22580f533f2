// The pen under real pointer input: rough shapes drawn with xdotool come out clean, the board
// keeps them through a save, and one eraser drag is one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "board/stroke_data.h"
#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"
#include "editing/shape_recognition.h"
#include "formats/board_file.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

// Draws five rough strokes in a running window, saves, and checks the drawings found in the board
// file. Paths are in window coordinates, built by Along or by the circle loop, and Stroke sends
// each as one xdotool call. The checks read the file on disk, so a change must go through
// SaveAndWait before Saved can show it. The test has to fill board, window and at before it uses
// the fixture's helpers.
struct Point {
    int x, y;
};

// Points every few pixels along the corners, with a hand's wobble.
std::vector<Point> Along(const std::vector<Point>& corners, int step) {
    std::vector<Point> out;
    int k = 0;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const Point a = corners[i], b = corners[i + 1];
        const int n = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / step));
        for (int j = 0; j < n; ++j, ++k)
            out.push_back(
                {a.x + (b.x - a.x) * j / n + (k % 3 == 0 ? 1 : 0), a.y + (b.y - a.y) * j / n + (k % 4 == 1 ? 1 : 0)});
    }
    out.push_back(corners.back());
    return out;
}

struct PenInput : WindowRun {
    std::string board, window;
    Geometry at;

    BoardLoad Saved() const { return SavedBoard(board); }
    // The pointers lead into load.items, so they hold only while that BoardLoad lives unchanged.
    std::vector<const Item*> Drawings(const BoardLoad& load) const {
        std::vector<const Item*> out;
        for (const Item& it : load.items)
            if (it.kind == ItemKind::Drawing && it.strokes) out.push_back(&it);
        return out;
    }

    // One stroke with the left button, window coordinates.
    void Stroke(const std::vector<Point>& path) {
        std::vector<std::string> args;
        auto move = [&](Point p) {
            args.insert(args.end(), {"mousemove", std::to_string(at.x + p.x), std::to_string(at.y + p.y)});
        };
        move(path.front());
        args.insert(args.end(), {"mousedown", "1"});
        for (size_t i = 1; i < path.size(); ++i) move(path[i]);
        args.insert(args.end(), {"mouseup", "1"});
        ASSERT_TRUE(SendAndSettle(window, args));
    }

    void SaveAndWait() {
        Xdotool({"key", "ctrl+s"});
        ASSERT_TRUE(WaitFor([&] { return Title(window) == "board.wall  \xE2\x80\x94  Pinwall"; })) << Title(window);
    }
};

TEST_F(PenInput, RoughShapesBecomeCleanSurviveASaveAndOneEraserDragIsOneUndoStep) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    // A board holding one dark picture, saved under a name.
    board = home / "board.wall";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", "xc:#303030", home / "dark.png"}).exitCode, 0);
    ASSERT_EQ(Pinwall({"--shot", home / "made.png", home / "dark.png", "--save", board}).exitCode, 0);
    BackgroundProgram app(PinwallExe(), {board}, Env());
    ASSERT_GT(app.pid, 0);
    window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    at = GeometryOf(window);
    ASSERT_GE(at.w, 1100);
    ASSERT_GE(at.h, 450);
    ASSERT_TRUE(WaitFor([&] { return Title(window) == "board.wall  \xE2\x80\x94  Pinwall"; })) << Title(window);

    Xdotool({"mousemove", std::to_string(at.x + 600), std::to_string(at.y + 420)});
    ASSERT_TRUE(SendAndSettle(window, {"key", "d"}));

    // A rough circle, drawn round a little more than once.
    std::vector<Point> circle;
    for (int i = 0; i <= 66; ++i) {
        const double t = -0.3 + i * (2 * M_PI + 0.3) / 64;
        const double r = 90 + 4 * std::sin(i * 1.7);
        circle.push_back({300 + static_cast<int>(r * std::cos(t)), 300 + static_cast<int>(r * std::sin(t))});
    }
    Stroke(circle);
    Stroke(Along({{500, 205}, {700, 200}, {702, 330}, {498, 333}, {500, 210}}, 8));
    Stroke(Along({{800, 300}, {840, 350}, {930, 220}}, 6));
    Stroke(Along({{1000, 200}, {1150, 350}}, 8));
    Stroke(Along({{1150, 200}, {1000, 352}}, 8));

    SaveAndWait();
    BoardLoad saved = Saved();
    std::vector<const Item*> drawings = Drawings(saved);
    ASSERT_EQ(drawings.size(), 5u) << "circle, rectangle, check and the X's two diagonals";
    std::vector<size_t> counts;
    for (const Item* d : drawings) counts.push_back(d->strokes->points.size());
    EXPECT_EQ(counts, (std::vector<size_t>{73, 5, 3, 2, 2}));
    EXPECT_EQ(drawings[2]->strokes->colour, kCheckColour);
    EXPECT_EQ(drawings[3]->strokes->colour, kCrossColour);
    EXPECT_EQ(drawings[4]->strokes->colour, kCrossColour);

    // One eraser drag across the circle, the rectangle and the check.
    ASSERT_TRUE(SendAndSettle(window, {"key", "e"}));
    Stroke(Along({{150, 300}, {960, 300}}, 10));
    SaveAndWait();
    EXPECT_EQ(Drawings(Saved()).size(), 2u);
    Xdotool({"key", "Escape"});
    Xdotool({"key", "ctrl+z"});
    ASSERT_TRUE(WaitFor([&] { return Title(window) != "board.wall  \xE2\x80\x94  Pinwall"; }));
    SaveAndWait();
    saved = Saved();
    EXPECT_EQ(Drawings(saved).size(), 5u) << "one undo brings all three back";
}

}  // namespace
}  // namespace pinwall::test
