#include "editing/table_line_drag.h"

#include <gtest/gtest.h>

#include "support/item_fixtures.h"

namespace pinwall {
namespace {

// A 400 x 200 table at the origin with column lines at 100 and 300 and a row line at 100.
struct TableLines : ::testing::Test {
    Board board;
    uint64_t table = 0;
    void SetUp() override {
        Item t = MakeTable({0, 0, 400, 200}, 2, 3, {1, 1, 1, 1}, 2);
        t.columns = {0.25f, 0.75f};
        t.rows = {0.5f};
        table = board.Add(t)->id;
    }
    Item& Table() { return *board.Find(table); }
};

TEST_F(TableLines, TheNearestLineWithinReachAlongTheTable) {
    struct Case {
        Vec2 point;
        bool found;
        bool column;
        int index;
    } cases[] = {
        {{103, 40}, true, true, 0},     // near the first column line
        {{296, 190}, true, true, 1},    // near the second
        {{50, 104}, true, false, 0},    // near the row line
        {{101, 97}, true, true, 0},     // both near: the nearer wins
        {{98, 103}, true, true, 0},     // a tie keeps the column line
        {{200, 40}, false, false, 0},   // inside a cell
        {{103, -20}, false, false, 0},  // beyond the table's extent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        const auto hit = TableLineAt(board, c.point, 5);
        ASSERT_EQ(hit.has_value(), c.found);
        if (!hit) continue;
        EXPECT_EQ(hit->tableId, table);
        EXPECT_EQ(hit->column, c.column);
        EXPECT_EQ(hit->index, c.index);
    }
    Table().hidden = true;
    EXPECT_FALSE(TableLineAt(board, {103, 40}, 5)) << "hidden tables are not dragged";
}

TEST_F(TableLines, DraggingKeepsTheLineBetweenItsNeighbours) {
    const TableLineHit first{table, true, 0};
    EXPECT_TRUE(DragTableLine(board, first, {160, 50}));
    EXPECT_FLOAT_EQ(Table().columns[0], 0.4f);
    EXPECT_TRUE(DragTableLine(board, first, {390, 50}));
    EXPECT_FLOAT_EQ(Table().columns[0], 0.75f - kSplitGap) << "stops short of the next line";
    EXPECT_TRUE(DragTableLine(board, first, {-100, 50}));
    EXPECT_FLOAT_EQ(Table().columns[0], kSplitGap) << "and of the edge";
    EXPECT_FALSE(DragTableLine(board, first, {-200, 50})) << "no change, no move";
    EXPECT_TRUE(DragTableLine(board, {table, false, 0}, {0, 199}));
    EXPECT_FLOAT_EQ(Table().rows[0], 1 - kSplitGap);
    EXPECT_FALSE(DragTableLine(board, {table, false, 3}, {0, 0})) << "a line that is not there";
    EXPECT_FALSE(DragTableLine(board, {999, true, 0}, {0, 0}));
}

}  // namespace
}  // namespace pinwall
