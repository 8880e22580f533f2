// Dragging an inner split line of a table: finding the line under the pointer and moving it.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board.h"

namespace pinwall {

// Splits stay this far (a fraction of the table) from their neighbours and the table's edges.
inline constexpr float kSplitGap = 0.02f;

struct TableLineHit {
    uint64_t tableId = 0;
    bool column = true;  // a column split (a vertical line in the table's frame), else a row split
    int index = -1;      // into the table's columns or rows
};

// The inner line within reach (board units) of the point, along the table's extent: the topmost
// visible table that has one, and its nearest line.
std::optional<TableLineHit> TableLineAt(const Board& board, Vec2 boardPoint, float reach);

// Puts the split at the point's position across the table, kept kSplitGap from the splits beside
// it (and from the edges). Returns whether it moved.
bool DragTableLine(Board& board, const TableLineHit& line, Vec2 boardPoint);

}  // namespace pinwall
