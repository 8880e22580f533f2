// Tables: creating one with the table tool, adding and removing split lines, and the line style.
// Dragging a split line is in table_line_drag.h.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board.h"
#include "board/undo.h"
#include "editing/selection.h"

namespace pinwall {

// The six line colour presets of the table toolbar.
inline constexpr Rgba kTableColourPresets[6] = {
    {0.60f, 0.615f, 0.65f, 0.85f}, {0.95f, 0.95f, 0.96f, 0.55f}, {0.92f, 0.36f, 0.34f, 0.90f},
    {1, 0.74f, 0.25f, 0.90f},      {0.38f, 0.66f, 1, 0.90f},     {0.36f, 0.85f, 0.45f, 0.90f},
};

// What the table tool makes from a drag between two board points.
struct NewTableLook {
    int rows = 3, columns = 3;
    Rgba colour;
    float widthPixels = 3;  // line width on screen at creation
    float zoom = 1;
    float uiScale = 1;
};

// Creates a table from the dragged rectangle: one smaller than 16 window pixels either way gives
// a 560 s × 400 s pixel table centred on the press point. Even splits, line width
// widthPixels / zoom, corner radius 4 × line width; added at the bottom of the z-order and
// selected (one undo step). Returns its id.
uint64_t CreateTable(Board& board, UndoHistory& history, Selection& selection, Vec2 press, Vec2 release,
                     const NewTableLook& look);

enum class TableAxis { Columns, Rows };

// The position "more" adds: the middle of the widest span between 0, the splits and 1 (the first
// of equal ones).
float WidestSpanMiddle(const std::vector<float>& splits);
// Whether a split may go at position p: inside (0.02, 0.98) and not within 0.02 of another.
bool SplitAllowed(const std::vector<float>& splits, float p);

// Adds a split at p (fraction of the width for columns, of the height for rows), keeps the list
// sorted and re-assigns the cells; false (no undo step) when p is not allowed.
bool AddTableSplit(Board& board, UndoHistory& history, uint64_t tableId, TableAxis axis, float p);
// "more": a split in the widest span.
bool AddTableSplitInWidestSpan(Board& board, UndoHistory& history, uint64_t tableId, TableAxis axis);
// "less": removes the last split.
bool RemoveLastTableSplit(Board& board, UndoHistory& history, uint64_t tableId, TableAxis axis);
// "Remove nearest row/column line": removes the split nearest to p.
bool RemoveNearestTableSplit(Board& board, UndoHistory& history, uint64_t tableId, TableAxis axis, float p);
// "Make rows and columns even": splits at i / n.
bool MakeTableEven(Board& board, UndoHistory& history, uint64_t tableId);
// Every member's cell from its centre (palettes keep their picture's cell); a centre outside the
// table keeps its cell clamped into the grid. Normalizes.
void ReassignTableCells(Board& board, uint64_t tableId);

// The table's point p as fractions (u, v) of its own unrotated frame.
Vec2 TableFractions(const Item& table, Vec2 p);

// Line style, each one undo step: thinner (÷ 1.4) or thicker (× 1.4) lines, dashed inner lines,
// rounded corners (0, or max(0.03 × the shorter side, 4 × line width)), a line colour.
bool ScaleTableLines(Board& board, UndoHistory& history, uint64_t tableId, float factor);
bool ToggleTableDashes(Board& board, UndoHistory& history, uint64_t tableId);
bool ToggleTableCorners(Board& board, UndoHistory& history, uint64_t tableId);
bool SetTableLineColour(Board& board, UndoHistory& history, uint64_t tableId, Rgba colour);

}  // namespace pinwall
