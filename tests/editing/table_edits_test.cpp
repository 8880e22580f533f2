/*
 * Exercises the table edits end to end on small in-memory boards: creation by dragging, moving
 * split lines, re-assigning pictures to cells, and line style. Split positions are fractions of
 * the table's width or height, so n splits make n + 1 columns or rows, and a member's cell index
 * follows from where its centre falls among them. The edits look a table up by id, change the
 * board and push onto the undo history. The tests therefore check three things together: the
 * return value, the stored item and the number of undo steps, where a refused edit returns false
 * and adds no step.
 */
#include "editing/table_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A 300 × 300 table at the origin with the given splits and a picture in cell (0, 0); the layout
// is switched off by holding the table so positions stay as written.
struct TableBoard {
    Board board;
    uint64_t table = 0;
};

// Builds the table with one cell, then overwrites its split lists, so a test can start from uneven
// positions. The rectangle holds two corners, giving a 300 unit side: u = 0.5 is x = 150. The line
// width of 3 is the starting value for the style test.
TableBoard MakeBoard(std::vector<float> columns, std::vector<float> rows) {
    TableBoard t;
    Item table = MakeTable({0, 0, 300, 300}, 1, 1, Rgba{}, 3);
    table.columns = std::move(columns);
    table.rows = std::move(rows);
    t.table = t.board.Add(table)->id;
    t.board.heldTables.push_back(t.table);
    return t;
}

// ---- Create ---------------------------------------------------------------------------------

TEST(CreateTableTest, TinyDragGivesTheDefaultSizeAroundThePressPoint) {
    // The press point is (100, 100) in all cases. Whether a drag is big enough is judged in window
    // pixels, that is board distance times zoom, while the expected rectangle is in board units.
    struct Case {
        const char* what;
        Vec2 release;
        float zoom, uiScale;
        Rect expected;
    };
    const Case cases[] = {
        // 10 × 300 window pixels: too narrow. 560 × 400 pixels at zoom 2 are 280 × 200 units.
        {"narrow drag", {105, 250}, 2, 1, {-40, 0, 240, 200}},
        {"click", {100, 100}, 1, 1.5f, {100 - 420, 100 - 300, 100 + 420, 100 + 300}},
        {"NaN end", {kNaN, 300}, 1, 1, {-180, -100, 380, 300}},
        // 16 × 20 window pixels is enough, dragged up and to the left.
        {"small but real", {84, 80}, 1, 1, {84, 80, 100, 100}},
    };
    for (const Case& c : cases) {
        Board board;
        UndoHistory history;
        // Starts with some other id selected to show that the new table replaces the selection and
        // is not added to it.
        Selection selection{77};
        NewTableLook wanted;
        wanted.rows = 2;
        wanted.columns = 4;
        wanted.colour = kTableColourPresets[4];
        wanted.widthPixels = 3;
        wanted.zoom = c.zoom;
        wanted.uiScale = c.uiScale;
        const uint64_t id = CreateTable(board, history, selection, {100, 100}, c.release, wanted);
        const Item* t = board.Find(id);
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_FLOAT_EQ(t->x, c.expected.x0) << c.what;
        EXPECT_FLOAT_EQ(t->y, c.expected.y0) << c.what;
        EXPECT_FLOAT_EQ(t->w, c.expected.Width()) << c.what;
        EXPECT_FLOAT_EQ(t->h, c.expected.Height()) << c.what;
        EXPECT_EQ(selection, Selection{id}) << c.what;
        EXPECT_EQ(history.undo.size(), 1u) << c.what;
        // The width is asked for in window pixels and stored in board units: 3 pixels at zoom 2
        // become 1.5 units, which makes the corner radius 6.
        EXPECT_FLOAT_EQ(t->lineWidth, 3 / c.zoom) << c.what;
        EXPECT_FLOAT_EQ(t->cornerRadius, 4 * t->lineWidth) << c.what;
        // Four columns need three splits and two rows need one, evenly spaced.
        EXPECT_EQ(t->columns, (std::vector<float>{0.25f, 0.5f, 0.75f})) << c.what;
        EXPECT_EQ(t->rows, std::vector<float>{0.5f}) << c.what;
        EXPECT_EQ(t->lineColour, kTableColourPresets[4]) << c.what;
    }
}

TEST(CreateTableTest, NewTableGoesToTheBottom) {
    Board board;
    const uint64_t existing = board.Add(Box(ItemKind::Picture))->id;
    UndoHistory history;
    Selection selection;
    const uint64_t id = CreateTable(board, history, selection, {0, 0}, {200, 200}, NewTableLook{});
    // The order lists the bottom item first, so a table drawn over existing pictures ends up
    // behind them.
    EXPECT_EQ(test::ItemOrder(board), (std::vector<uint64_t>{id, existing}));
}

// ---- Split positions ------------------------------------------------------------------------

TEST(TableSplitsTest, WidestSpanMiddleTakesTheFirstWidest) {
    // With no splits the only span is 0 to 1. The table edges count as span ends, so {0.2, 0.4}
    // has spans of 0.2, 0.2 and 0.6, and the last one's middle is 0.7.
    EXPECT_FLOAT_EQ(WidestSpanMiddle({}), 0.5f);
    EXPECT_FLOAT_EQ(WidestSpanMiddle({0.5f}), 0.25f);  // two equal halves: the first
    EXPECT_FLOAT_EQ(WidestSpanMiddle({0.2f, 0.4f}), 0.7f);
    EXPECT_FLOAT_EQ(WidestSpanMiddle({0.6f, 0.8f}), 0.3f);
}

// A gap of 0.02 is refused and one of 0.03 accepted, measured from 0, from 1 and from existing
// splits alike. NaN needs its own case because comparisons with it are false, so a test for "too
// close" alone would let it through.
TEST(TableSplitsTest, SplitAllowedKeepsClearOfEdgesAndOtherSplits) {
    const std::vector<float> splits{0.5f};
    struct Case {
        float p;
        bool allowed;
    };
    const Case cases[] = {{0.01f, false}, {0.02f, false},  {0.03f, true}, {0.985f, false}, {0.97f, true},
                          {0.49f, false}, {0.515f, false}, {0.53f, true}, {kNaN, false}};
    for (const Case& c : cases) EXPECT_EQ(SplitAllowed(splits, c.p), c.allowed) << c.p;
}

TEST(TableSplitsTest, SplitHereAtTheEdgeOrNearASplitDoesNothing) {
    TableBoard t = MakeBoard({0.5f}, {});
    UndoHistory history;
    EXPECT_FALSE(AddTableSplit(t.board, history, t.table, TableAxis::Columns, 0.01f));
    EXPECT_FALSE(AddTableSplit(t.board, history, t.table, TableAxis::Columns, 0.51f));
    // An id that is not on the board is refused in the same way as a bad position.
    EXPECT_FALSE(AddTableSplit(t.board, history, 999, TableAxis::Columns, 0.3f));
    EXPECT_TRUE(history.undo.empty());
    EXPECT_EQ(t.board.Find(t.table)->columns, std::vector<float>{0.5f});
}

TEST(TableSplitsTest, AddingAndRemovingKeepsTheListSortedAndReassignsCells) {
    TableBoard t = MakeBoard({0.5f}, {});
    Board& board = t.board;
    // Centre at u = 0.8: column 1 now, column 2 once a split goes in at 0.6.
    Item p = Box(ItemKind::Picture, 230, 130, 20, 20, t.table);
    p.cellColumn = 1;
    p.cellRow = 0;
    const uint64_t picture = board.Add(p)->id;
    UndoHistory history;

    ASSERT_TRUE(AddTableSplit(board, history, t.table, TableAxis::Columns, 0.6f));
    EXPECT_EQ(board.Find(t.table)->columns, (std::vector<float>{0.5f, 0.6f}));
    EXPECT_EQ(board.Find(picture)->cellColumn, 2);
    // The spans are now 0.5, 0.1 and 0.4, so the new split lands at 0.25. It goes in front of the
    // others, which moves the picture from column 2 to 3 although the picture itself stays put.
    ASSERT_TRUE(AddTableSplitInWidestSpan(board, history, t.table, TableAxis::Columns));
    EXPECT_EQ(board.Find(t.table)->columns, (std::vector<float>{0.25f, 0.5f, 0.6f}));
    EXPECT_EQ(board.Find(picture)->cellColumn, 3);
    ASSERT_TRUE(AddTableSplitInWidestSpan(board, history, t.table, TableAxis::Rows));
    EXPECT_EQ(board.Find(t.table)->rows, std::vector<float>{0.5f});
    // The picture's centre is at v = 140 / 300, about 0.47, just above the new row split.
    EXPECT_EQ(board.Find(picture)->cellRow, 0);

    // 0.25 is 0.05 away from the given position and 0.5 is 0.2 away, so 0.25 goes.
    ASSERT_TRUE(RemoveNearestTableSplit(board, history, t.table, TableAxis::Columns, 0.3f));
    EXPECT_EQ(board.Find(t.table)->columns, (std::vector<float>{0.5f, 0.6f}));
    ASSERT_TRUE(RemoveLastTableSplit(board, history, t.table, TableAxis::Columns));
    EXPECT_EQ(board.Find(t.table)->columns, std::vector<float>{0.5f});
    EXPECT_EQ(board.Find(picture)->cellColumn, 1);
    // Three additions and two removals, one undo step for each.
    EXPECT_EQ(history.undo.size(), 5u);

    ASSERT_TRUE(RemoveLastTableSplit(board, history, t.table, TableAxis::Rows));
    // With the row list empty, both ways of removing a split must report false and leave the
    // history at six steps.
    EXPECT_FALSE(RemoveLastTableSplit(board, history, t.table, TableAxis::Rows));
    EXPECT_FALSE(RemoveNearestTableSplit(board, history, t.table, TableAxis::Rows, 0.5f));
    EXPECT_EQ(history.undo.size(), 6u);
}

TEST(TableSplitsTest, MakeEvenSpacesTheSplitsAndIsANoOpWhenAlreadyEven) {
    TableBoard t = MakeBoard({0.1f, 0.2f}, {0.9f});
    Item p = Box(ItemKind::Picture, 240, 60, 20, 20, t.table);  // centre u 0.83, v 0.23
    // Deliberately the wrong cell for this centre, so the checks below pass only if evening out
    // the splits also re-assigns members.
    p.cellColumn = 0;
    p.cellRow = 1;
    const uint64_t picture = t.board.Add(p)->id;
    UndoHistory history;
    ASSERT_TRUE(MakeTableEven(t.board, history, t.table));
    const Item& table = *t.board.Find(t.table);
    EXPECT_EQ(table.columns, (std::vector<float>{1.0f / 3, 2.0f / 3}));
    EXPECT_EQ(table.rows, std::vector<float>{0.5f});
    EXPECT_EQ(t.board.Find(picture)->cellColumn, 2);
    EXPECT_EQ(t.board.Find(picture)->cellRow, 0);
    // The second call must recognise the positions it wrote itself, otherwise repeated use would
    // fill the history with empty steps.
    EXPECT_FALSE(MakeTableEven(t.board, history, t.table));
    EXPECT_EQ(history.undo.size(), 1u);
}

// ---- Re-assigning cells ---------------------------------------------------------------------

TEST(ReassignTableCellsTest, CentresPickCellsOutsidersAreClampedAndPalettesFollow) {
    TableBoard t = MakeBoard({0.5f}, {0.5f});
    Board& board = t.board;
    Item inside = Box(ItemKind::Picture, 200, 200, 20, 20, t.table);  // cell (1, 1) by its centre
    inside.cellColumn = inside.cellRow = 0;
    const uint64_t a = board.Add(inside)->id;
    Item outside = Box(ItemKind::Picture, 900, -500, 20, 20, t.table);
    // Indices outside the 2 × 2 grid, paired with a centre at about u = 3, v = -1.6. The result
    // has to be the nearest cell, column 1 and row 0.
    outside.cellColumn = 7;
    outside.cellRow = -3;
    const uint64_t b = board.Add(outside)->id;
    const uint64_t palette = board.Add(MakePalette(a, {Rgba{1, 1, 1, 1}}))->id;
    // The palette is made for picture a and put in the table by hand. It is expected to end up in
    // that picture's cell, (1, 1).
    board.Find(palette)->parent = t.table;

    ReassignTableCells(board, t.table);
    EXPECT_EQ(board.Find(a)->cellColumn, 1);
    EXPECT_EQ(board.Find(a)->cellRow, 1);
    EXPECT_EQ(board.Find(b)->cellColumn, 1);
    EXPECT_EQ(board.Find(b)->cellRow, 0);
    EXPECT_EQ(board.Find(palette)->cellColumn, 1);
    EXPECT_EQ(board.Find(palette)->cellRow, 1);
}

TEST(ReassignTableCellsTest, ZeroSizeTableGivesNoNaN) {
    // Covers both sides zero and each side zero alone, since dividing a position by a zero extent
    // gives infinity or NaN.
    for (const Vec2 size : {Vec2{0, 0}, Vec2{0, 100}, Vec2{100, 0}}) {
        Board board;
        Item table = MakeTable({0, 0, size.x, size.y}, 3, 3, Rgba{}, 2);
        const uint64_t id = board.Add(table)->id;
        Item p = Box(ItemKind::Picture, 40, 40, 20, 20, id);
        p.cellColumn = p.cellRow = 2;
        const uint64_t picture = board.Add(p)->id;
        board.Normalize();

        const Vec2 f = TableFractions(*board.Find(id), {50, 50});
        EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y));
        UndoHistory history;
        // Splits are fractions, so adding one works even without any width. Three columns become
        // four, hence the upper limit of 3 for the column and still 2 for the row.
        EXPECT_TRUE(AddTableSplitInWidestSpan(board, history, id, TableAxis::Columns));
        EXPECT_TRUE(MakeTableEven(board, history, id));
        const Item& member = *board.Find(picture);
        EXPECT_GE(member.cellColumn, 0);
        EXPECT_LE(member.cellColumn, 3);
        EXPECT_GE(member.cellRow, 0);
        EXPECT_LE(member.cellRow, 2);
        const Item& t = *board.Find(id);
        EXPECT_TRUE(std::isfinite(t.w) && std::isfinite(t.h));
        for (float s : t.columns) EXPECT_TRUE(std::isfinite(s));
        EXPECT_TRUE(ToggleTableCorners(board, history, id));
        EXPECT_TRUE(std::isfinite(board.Find(id)->cornerRadius));
    }
}

// The corners (100, 100) and (300, 200) make a table 200 wide and 100 high, so (150, 175) is 50 /
// 200 across and 75 / 100 down.
TEST(TableFractionsTest, MeasuresInTheTablesOwnFrame) {
    Item table = MakeTable({100, 100, 300, 200}, 1, 1, Rgba{}, 1);
    const Vec2 f = TableFractions(table, {150, 175});
    EXPECT_FLOAT_EQ(f.x, 0.25f);
    EXPECT_FLOAT_EQ(f.y, 0.75f);
    table.rotation = 3.14159265f / 2;  // a quarter turn: the table's own x runs down the board
    // Rotation is about the centre (200, 150). A point 50 above it on the board lies 50 before the
    // middle along the table's own x: (100 - 50) / 200 = 0.25.
    const Vec2 r = TableFractions(table, {200, 150 - 50});
    EXPECT_NEAR(r.x, 0.25f, 1e-5f);
    EXPECT_NEAR(r.y, 0.5f, 1e-5f);
}

// ---- Line style -----------------------------------------------------------------------------

TEST(TableStyleTest, EachChangeIsOneStep) {
    TableBoard t = MakeBoard({}, {});
    Board& board = t.board;
    UndoHistory history;
    ASSERT_TRUE(ScaleTableLines(board, history, t.table, 1.4f));
    EXPECT_FLOAT_EQ(board.Find(t.table)->lineWidth, 4.2f);
    ASSERT_TRUE(ScaleTableLines(board, history, t.table, 1 / 1.4f));
    EXPECT_FLOAT_EQ(board.Find(t.table)->lineWidth, 3.0f);
    // A factor of zero or NaN would ruin the line width for good, as no later scaling could bring
    // it back, so both are refused.
    EXPECT_FALSE(ScaleTableLines(board, history, t.table, 0));
    EXPECT_FALSE(ScaleTableLines(board, history, t.table, kNaN));

    ASSERT_TRUE(ToggleTableDashes(board, history, t.table));
    EXPECT_TRUE(board.Find(t.table)->dashedInner);

    // Set directly so that the first toggle turns rounding on: the toggle goes by whether the
    // radius is zero. Direct writes like this add no undo step.
    board.Find(t.table)->cornerRadius = 0;
    ASSERT_TRUE(ToggleTableCorners(board, history, t.table));
    EXPECT_FLOAT_EQ(board.Find(t.table)->cornerRadius, 12.0f);  // max(0.03 × 300, 4 × 3)
    ASSERT_TRUE(ToggleTableCorners(board, history, t.table));
    EXPECT_EQ(board.Find(t.table)->cornerRadius, 0.0f);
    // On a larger table the size term wins: 0.03 × 1000 = 30 against 4 × 3 = 12.
    board.Find(t.table)->w = board.Find(t.table)->h = 1000;
    ASSERT_TRUE(ToggleTableCorners(board, history, t.table));
    EXPECT_FLOAT_EQ(board.Find(t.table)->cornerRadius, 30.0f);

    ASSERT_TRUE(SetTableLineColour(board, history, t.table, kTableColourPresets[2]));
    EXPECT_FALSE(SetTableLineColour(board, history, t.table, kTableColourPresets[2]));
    EXPECT_EQ(board.Find(t.table)->lineColour, kTableColourPresets[2]);
    // Two scalings, one dash toggle, three corner toggles and one colour change. The refused
    // scalings and the repeated colour add nothing.
    EXPECT_EQ(history.undo.size(), 7u);
}

}  // namespace
}  // namespace pinwall
