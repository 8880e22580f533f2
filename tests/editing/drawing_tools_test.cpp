/*
 * Drives the drawing tools the way a pointer would and checks the items, undo steps and drag state
 * that result. A stroke collects its points in a DrawingState, and finishing it turns them into an
 * item on the Board with one step in the UndoHistory. The tests cover the geometry of a stored
 * stroke, the spacing of pen points, straight lines and arrow heads, recognised shapes, the
 * two-stroke cross and the eraser. The order of calls matters: a stroke is begun before it is
 * continued or erased with, and finishing or cancelling leaves the state free for the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board/stroke_data.h"
#include "editing/drawing_tools.h"
#include "editing/rough_strokes.h"

namespace pinwall {
namespace {

// The size is in window units, so a stroke drawn at zoom 2 comes out 4 / 2 = 2 board units wide.
PenSettings PlainPen() {
    PenSettings pen;
    pen.size = 4;
    pen.smartShapes = true;
    return pen;
}

// Presses at the first point, drags through the rest and releases, as the pointer would.
StrokeOutcome Draw(Board& board, UndoHistory& history, DrawingState& state, Tool tool, const std::vector<Vec2>& path,
                   const PenSettings& pen, float zoom = 1, bool alt = false, double now = 0, bool shift = false) {
    // The path needs at least one point. With exactly one the loop below does not run, which makes
    // the stroke a click.
    BeginStroke(state, tool, path.front());
    for (size_t i = 1; i < path.size(); ++i) ContinueStroke(state, path[i], zoom, shift);
    return FinishStroke(board, history, state, tool, pen, zoom, alt, now);
}

TEST(MakeDrawingItem, BoxIsTheBoundsGrownByHalfTheWidthAndPointsAreRelative) {
    Board board;
    UndoHistory history;
    // The bounds run from (10, 20) to (110, 70) and half of the width 4 is added on each side, so
    // the box starts at (8, 18) and measures 100 + 4 by 50 + 4.
    Item* d = MakeDrawingItem(board, &history, {{10, 20}, {110, 70}}, 1, {1, 0, 0, 1}, 4, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, ItemKind::Drawing);
    EXPECT_EQ(d->name, "Arrow");
    EXPECT_FLOAT_EQ(d->x, 8);
    EXPECT_FLOAT_EQ(d->y, 18);
    EXPECT_FLOAT_EQ(d->w, 104);
    EXPECT_FLOAT_EQ(d->h, 54);
    const StrokeData& s = *d->strokes;
    // Points are stored as fractions of the box: (10 - 8) / 104 across here, and (70 - 18) / 54
    // down for the second point.
    EXPECT_FLOAT_EQ(s.points[0].x, 2.0f / 104);
    EXPECT_FLOAT_EQ(s.points[1].y, 52.0f / 54);
    EXPECT_FLOAT_EQ(s.refWidth, 104);
    EXPECT_EQ(s.arrows, 1);
    EXPECT_EQ(s.style, 1);
    EXPECT_EQ(history.undo.size(), 1u);
    // Back on the board every stored point lands where it was drawn.
    const Vec2 end = StrokePointToBoard(*d, s.points[1]);
    EXPECT_NEAR(end.x, 110, 1e-3);
    EXPECT_NEAR(end.y, 70, 1e-3);

    // A null history still makes the item, just without an undo step. The name follows the arrow
    // heads: 0 gives "Drawing", 1 gave "Arrow" above.
    EXPECT_EQ(MakeDrawingItem(board, nullptr, {{0, 0}, {1, 1}}, 0, {}, 2, 0)->name, "Drawing");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Unusable points have to be turned down before a step is recorded, otherwise the undo count
    // below would rise above 1 for an edit that never happened.
    EXPECT_EQ(MakeDrawingItem(board, &history, {{0, 0}, {nan, 1}}, 0, {}, 2, 0), nullptr);
    EXPECT_EQ(MakeDrawingItem(board, &history, {}, 0, {}, 2, 0), nullptr);
    EXPECT_EQ(history.undo.size(), 1u);
}

TEST(StrokeWidthScale, GrowsWithTheGeometricMeanOfTheItemsScaling) {
    Board board;
    Item* d = MakeDrawingItem(board, nullptr, {{0, 0}, {100, 100}}, 0, {}, 4, 0);
    const float w = d->w, h = d->h;
    // Doubling the width alone gives sqrt(2 * 1), about 1.41. Doubling the height as well gives
    // sqrt(2 * 2) = 2, and the drawn width becomes 4 * 2 = 8.
    d->w = 2 * w;
    EXPECT_NEAR(StrokeWidthScale(*d), std::sqrt(2.0f), 1e-5);
    d->h = 2 * h;
    EXPECT_NEAR(StrokeWidthScale(*d), 2.0f, 1e-5);
    EXPECT_NEAR(StrokeScale(*d), 8.0f, 1e-4);
}

TEST(PenTool, AClickWithoutMovingIsOneDotOfThePenSize) {
    Board board;
    UndoHistory history;
    DrawingState state;
    const StrokeOutcome out = Draw(board, history, state, Tool::Pen, {{50, 50}}, PlainPen(), 2);
    const Item* d = board.Find(out.itemId);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->strokes->points.size(), 1u);
    // A single point has no extent, so the box is the pen width alone and the point sits at its
    // centre.
    EXPECT_FLOAT_EQ(d->strokes->points[0].x, 0.5f);
    EXPECT_FLOAT_EQ(d->w, 2);  // 4 window units at zoom 2
    // Finishing must empty the state, or the next stroke would start with this one's points.
    EXPECT_EQ(state.drag, StrokeDrag::None);
    EXPECT_TRUE(state.points.empty());
}

TEST(PenTool, PointsCloserThanOneAndAHalfWindowUnitsAreSkipped) {
    DrawingState state;
    BeginStroke(state, Tool::Pen, {0, 0});
    ContinueStroke(state, {0.5f, 0}, 2, false);  // 1 window unit
    ContinueStroke(state, {1.0f, 0}, 2, false);  // 2 window units
    // Distance is measured from the last point kept, not the last one offered. (1.0, 0) is 2
    // window units from the start and stays, although it is just 1 from the skipped point; this
    // one is 0.2 * 2 = 0.4 away and is dropped.
    ContinueStroke(state, {1.2f, 0}, 2, false);
    EXPECT_EQ(state.points.size(), 2u);
}

TEST(LineTool, ShiftSnapsTo15DegreesAndShortLinesMakeNothing) {
    const float a = 40 * 3.14159265f / 180;
    // 40 / 15 is about 2.67, which rounds to 3 steps, or 45 degrees. Snapping turns the end about
    // the start and keeps the length of 100.
    const Vec2 end = SnapStraightEnd({0, 0}, {100 * std::cos(a), 100 * std::sin(a)});
    EXPECT_NEAR(std::atan2(end.y, end.x) * 180 / 3.14159265f, 45, 1e-3);
    EXPECT_NEAR(Length(end), 100, 1e-3);

    Board board;
    UndoHistory history;
    DrawingState state;
    // 4 window units on screen at zoom 2: nothing, and no undo step.
    EXPECT_EQ(Draw(board, history, state, Tool::Line, {{0, 0}, {2, 0}}, PlainPen(), 2).itemId, 0u);
    EXPECT_TRUE(board.items.empty());
    EXPECT_TRUE(history.undo.empty());
    // Only the last position of the drag counts for a line.
    const StrokeOutcome line = Draw(board, history, state, Tool::Line, {{0, 0}, {50, 80}, {100, 0}}, PlainPen());
    const Item* d = board.Find(line.itemId);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->strokes->points.size(), 2u);
    EXPECT_EQ(d->strokes->arrows, 0);
}

TEST(ArrowTool, HeadsFollowTheToolAndTheSettings) {
    PenSettings pen = PlainPen();
    EXPECT_EQ(ToolArrows(Tool::Arrow, pen), 1);
    pen.arrowBoth = true;
    EXPECT_EQ(ToolArrows(Tool::Arrow, pen), 3);
    EXPECT_EQ(ToolArrows(Tool::Line, pen), 0);
    EXPECT_EQ(ToolArrows(Tool::Pen, pen), 0);
    pen.penArrow = true;
    // arrowBoth is still on here, yet the pen gets a single head: that setting doubles the heads
    // of the arrow tool alone.
    EXPECT_EQ(ToolArrows(Tool::Pen, pen), 1);
}

TEST(SmartPen, RoughShapesBecomeCleanAndClosedShapesLoseTheirArrowHeads) {
    PenSettings pen = PlainPen();
    // With the pen's arrow on, a count of 0 heads shows that a closed shape dropped them, while
    // the open check and line keep theirs.
    pen.penArrow = true;
    struct Case {
        const char* name;
        int kind;
        size_t points;
        uint8_t arrows;
    };
    for (const Case& c : {Case{"circle", kShapeCircle, 73, 0}, Case{"rectangle", kShapeRectangle, 5, 0},
                          Case{"check", kShapeCheck, 3, 1}, Case{"line", kShapeLine, 2, 1}}) {
        SCOPED_TRACE(c.name);
        Board board;
        UndoHistory history;
        DrawingState state;
        const StrokeOutcome out = Draw(board, history, state, Tool::Pen, RoughStrokes(c.name, {0, 0}, 300)[0], pen);
        EXPECT_EQ(out.shape, c.kind);
        const Item* d = board.Find(out.itemId);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->strokes->points.size(), c.points);
        EXPECT_EQ(d->strokes->arrows, c.arrows);
        // Comparing the two conditions tests both directions: a check takes the check colour and
        // the other shapes must not.
        EXPECT_EQ(d->strokes->colour == kCheckColour, c.kind == kShapeCheck);
        EXPECT_EQ(history.undo.size(), 1u);
    }
}

TEST(SmartPen, AltOrSmartShapesOffKeepTheStrokeAsDrawn) {
    const std::vector<Vec2> circle = RoughStrokes("circle", {0, 0}, 300)[0];
    for (int variant = 0; variant < 2; ++variant) {
        Board board;
        UndoHistory history;
        DrawingState state;
        PenSettings pen = PlainPen();
        // Variant 0 leaves smart shapes on and holds Alt; variant 1 turns them off with Alt up.
        // Either one alone must stop the recognition.
        pen.smartShapes = variant == 0;
        const StrokeOutcome out = Draw(board, history, state, Tool::Pen, circle, pen, 1, /*alt=*/variant == 0);
        EXPECT_EQ(out.shape, kShapeNone);
        EXPECT_EQ(board.Find(out.itemId)->strokes->points.size(), circle.size());
    }
}

TEST(SmartPen, TwoQuickCrossingStrokesBecomeARedXUndoneWithTheSecond) {
    const auto arms = RoughStrokes("cross", {0, 0}, 300);
    Board board;
    UndoHistory history;
    DrawingState state;
    const StrokeOutcome first = Draw(board, history, state, Tool::Pen, arms[0], PlainPen(), 1, false, 10.0);
    // The gap here is 12.0 - 10.0 = 2 and still joins the strokes. The later gap of 15.5 - 10.0 =
    // 5.5 does not, so the limit lies between them.
    const StrokeOutcome second = Draw(board, history, state, Tool::Pen, arms[1], PlainPen(), 1, false, 12.0);
    EXPECT_TRUE(second.cross);
    ASSERT_EQ(board.items.size(), 2u);
    for (const auto& it : board.items) {
        EXPECT_EQ(it->strokes->colour, kCrossColour);
        EXPECT_EQ(it->strokes->points.size(), 2u);
    }
    // The first stroke is replaced by a clean arm with a new id. That replacement belongs to the
    // second stroke's step, so one undo brings the original back under its old id.
    EXPECT_EQ(board.Find(first.itemId), nullptr);
    EXPECT_EQ(history.undo.size(), 2u);
    Undo(history, board);
    ASSERT_EQ(board.items.size(), 1u);
    EXPECT_EQ(board.items[0]->id, first.itemId);

    // Too late for an X: the second stroke stays a stroke.
    Board late;
    UndoHistory lateHistory;
    DrawingState lateState;
    Draw(late, lateHistory, lateState, Tool::Pen, arms[0], PlainPen(), 1, false, 10.0);
    EXPECT_FALSE(Draw(late, lateHistory, lateState, Tool::Pen, arms[1], PlainPen(), 1, false, 15.5).cross);
    EXPECT_EQ(late.items.size(), 2u);
}

TEST(Eraser, OneDragOverThreeDrawingsIsOneUndoStep) {
    Board board;
    UndoHistory history;
    DrawingState state;
    // The null history keeps this setup out of the undo count, so the single step checked later
    // can come from the eraser alone.
    for (float y : {0.0f, 100.0f, 200.0f}) MakeDrawingItem(board, nullptr, {{0, y}, {100, y}}, 0, {}, 4, 0);
    const uint64_t picture = board.Add(Item{})->id;
    BeginStroke(state, Tool::Eraser, {50, -50});
    // One quick move across all three: the path between frames is swept.
    EXPECT_EQ(EraseDrawingsAt(board, history, state, {50, 250}, 8), 3);
    EXPECT_EQ(EraseDrawingsAt(board, history, state, {60, 260}, 8), 0);
    CancelStroke(state);
    ASSERT_EQ(board.items.size(), 1u);
    EXPECT_EQ(board.items[0]->id, picture);
    EXPECT_EQ(history.undo.size(), 1u);
    Undo(history, board);
    EXPECT_EQ(board.items.size(), 4u);

    // A jump across the whole coordinate range still finds the one drawing it passes over.
    DrawingState far;
    // The difference between these ends is 6e38, beyond the largest float of about 3.4e38, so a
    // sweep measured in plain float would turn infinite. At y 100 the path meets the middle
    // drawing; the others lie 100 away, far outside the radius of 8.
    BeginStroke(far, Tool::Eraser, {-3e38f, 100});
    EXPECT_EQ(EraseDrawingsAt(board, history, far, {3e38f, 100}, 8), 1);
}

}  // namespace
}  // namespace pinwall
