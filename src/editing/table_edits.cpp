/*
 * Edits tables on a board: creation, split lines and line style. Each edit looks the table up by
 * id, refuses invalid or pointless changes, and only then pushes an undo step, so a refused call
 * leaves the history alone. Splits are ascending fractions of the table's side, without the outer
 * edges 0 and 1, so n splits make n + 1 cells. After a split changes, ReassignTableCells must run,
 * because members store cell indices that depend on the split lists.
 */
#include "editing/table_edits.h"

#include <algorithm>
#include <cmath>

#include "editing/table_line_drag.h"

namespace pinwall {

namespace {

inline constexpr float kSmallestDragPixels = 16.0f;
inline constexpr float kDefaultTableWidth = 560.0f;  // window pixels at UI scale 1
inline constexpr float kDefaultTableHeight = 400.0f;

// Gives null for an unknown id and for an item of another kind, so callers need one test only.
Item* FindTable(Board& board, uint64_t id) {
    Item* item = board.Find(id);
    return item && item->kind == ItemKind::Table ? item : nullptr;
}

std::vector<float>& SplitsOf(Item& table, TableAxis axis) {
    return axis == TableAxis::Columns ? table.columns : table.rows;
}

// Three splits make four spans: 0.25, 0.5 and 0.75. A count of 0 gives an empty list, which is a
// single cell.
std::vector<float> EvenSplits(size_t count) {
    std::vector<float> splits;
    const size_t n = count + 1;
    for (size_t i = 1; i < n; ++i) splits.push_back(static_cast<float>(i) / static_cast<float>(n));
    return splits;
}

}  // namespace

uint64_t CreateTable(Board& board, UndoHistory& history, Selection& selection, Vec2 press, Vec2 release,
                     const NewTableLook& wanted) {
    const float zoom = wanted.zoom > 0 && std::isfinite(wanted.zoom) ? wanted.zoom : 1.0f;
    const float scale = wanted.uiScale > 0 && std::isfinite(wanted.uiScale) ? wanted.uiScale : 1.0f;
    // Sorting the corners lets the drag run in any direction.
    Rect rect{std::min(press.x, release.x), std::min(press.y, release.y), std::max(press.x, release.x),
              std::max(press.y, release.y)};
    // Compared as written so that a drag with a NaN end also falls back to the default size.
    if (!(rect.Width() * zoom >= kSmallestDragPixels && rect.Height() * zoom >= kSmallestDragPixels)) {
        // Dividing by the zoom keeps the size on screen constant: at zoom 2 and UI scale 1 the
        // table is 280 by 200 board units.
        const float w = kDefaultTableWidth * scale / zoom, h = kDefaultTableHeight * scale / zoom;
        rect = Rect{press.x - w * 0.5f, press.y - h * 0.5f, press.x + w * 0.5f, press.y + h * 0.5f};
    }
    const float width = wanted.widthPixels > 0 && std::isfinite(wanted.widthPixels) ? wanted.widthPixels : 1.0f;

    // Taken before the table is added, so that undoing removes it.
    PushUndo(history, board);
    const uint64_t id =
        board.Add(MakeTable(rect, std::max(1, wanted.rows), std::max(1, wanted.columns), wanted.colour, width / zoom))
            ->id;
    board.SendToBack(id);
    board.Normalize();
    selection.assign(1, id);
    return id;
}

// Works on a sorted copy with 0 and 1 added at the ends. Splits {0.25, 0.5} leave spans of 0.25,
// 0.25 and 0.5, so the result is 0.75. Without splits the loop does not run and the result is 0.5.
float WidestSpanMiddle(const std::vector<float>& splits) {
    std::vector<float> edges = splits;
    std::sort(edges.begin(), edges.end());
    edges.insert(edges.begin(), 0.0f);
    edges.push_back(1.0f);
    size_t widest = 0;
    for (size_t i = 1; i + 1 < edges.size(); ++i)
        if (edges[i + 1] - edges[i] > edges[widest + 1] - edges[widest]) widest = i;
    return (edges[widest] + edges[widest + 1]) * 0.5f;
}

bool SplitAllowed(const std::vector<float>& splits, float p) {
    if (!(p > kSplitGap && p < 1 - kSplitGap)) return false;  // also rejects NaN
    // A distance of exactly kSplitGap is refused as well.
    return std::none_of(splits.begin(), splits.end(), [&](float s) { return std::fabs(s - p) <= kSplitGap; });
}

bool AddTableSplit(Board& board, UndoHistory& history, uint64_t tableId, TableAxis axis, float p) {
    Item* table = FindTable(board, tableId);
    if (!table || !SplitAllowed(SplitsOf(*table, axis), p)) return false;
    PushUndo(history, board);
    std::vector<float>& splits = SplitsOf(*table, axis);
    // Inserting in order keeps the list ascending, which DragTableLine needs to find a split's
    // neighbours by index.
    splits.insert(std::upper_bound(splits.begin(), splits.end(), p), p);
    ReassignTableCells(board, tableId);
    return true;
}

bool AddTableSplitInWidestSpan(Board& board, UndoHistory& history, uint64_t tableId, TableAxis axis) {
    Item* table = FindTable(board, tableId);
    if (!table) return false;
    // Once the widest span is narrower than twice kSplitGap, its middle is too close to both ends
    // and AddTableSplit refuses it.
    return AddTableSplit(board, history, tableId, axis, WidestSpanMiddle(SplitsOf(*table, axis)));
}

bool RemoveLastTableSplit(Board& board, UndoHistory& history, uint64_t tableId, TableAxis axis) {
    Item* table = FindTable(board, tableId);
    if (!table || SplitsOf(*table, axis).empty()) return false;
    PushUndo(history, board);
    // In an ascending list this is the rightmost or bottom line, so the last two spans become one.
    SplitsOf(*table, axis).pop_back();
    ReassignTableCells(board, tableId);
    return true;
}

bool RemoveNearestTableSplit(Board& board, UndoHistory& history, uint64_t tableId, TableAxis axis, float p) {
    Item* table = FindTable(board, tableId);
    // With a NaN every comparison below would be false and the first split would be removed
    // whatever the pointer's place.
    if (!table || !std::isfinite(p)) return false;
    std::vector<float>& splits = SplitsOf(*table, axis);
    if (splits.empty()) return false;
    size_t nearest = 0;
    // The strict comparison keeps the earlier split on a tie.
    for (size_t i = 1; i < splits.size(); ++i)
        if (std::fabs(splits[i] - p) < std::fabs(splits[nearest] - p)) nearest = i;
    PushUndo(history, board);
    splits.erase(splits.begin() + static_cast<std::ptrdiff_t>(nearest));
    ReassignTableCells(board, tableId);
    return true;
}

bool MakeTableEven(Board& board, UndoHistory& history, uint64_t tableId) {
    Item* table = FindTable(board, tableId);
    if (!table) return false;
    std::vector<float> columns = EvenSplits(table->columns.size()), rows = EvenSplits(table->rows.size());
    // Exact comparison works here because EvenSplits yields the same floats for the same count, so
    // a second call in a row changes nothing and pushes no step.
    if (columns == table->columns && rows == table->rows) return false;
    PushUndo(history, board);
    table->columns = std::move(columns);
    table->rows = std::move(rows);
    ReassignTableCells(board, tableId);
    return true;
}

void ReassignTableCells(Board& board, uint64_t tableId) {
    Item* table = FindTable(board, tableId);
    if (!table) return;
    const int32_t lastColumn = static_cast<int32_t>(table->columns.size());
    const int32_t lastRow = static_cast<int32_t>(table->rows.size());
    // Attached palettes wait for a second pass, since a palette may come before its picture in
    // board.items and would then copy the picture's old cell.
    std::vector<Item*> palettes;
    for (auto& p : board.items) {
        Item& member = *p;
        if (member.parent != tableId) continue;
        if (member.kind == ItemKind::Palette && member.attachedTo != 0) {
            palettes.push_back(&member);
            continue;
        }
        if (const std::optional<TableCell> cell = TableCellAt(*table, ItemCentre(member))) {
            member.cellColumn = cell->column;
            member.cellRow = cell->row;
        } else {
            // Removing a split can leave an index past the end. With two column splits left, the
            // valid columns are 0 to 2, so a stored 3 becomes 2.
            member.cellColumn = std::clamp(member.cellColumn, 0, lastColumn);
            member.cellRow = std::clamp(member.cellRow, 0, lastRow);
        }
    }
    for (Item* palette : palettes)
        if (const Item* picture = board.Find(palette->attachedTo); picture && picture->parent == tableId) {
            palette->cellColumn = picture->cellColumn;
            palette->cellRow = picture->cellRow;
        }
    board.Normalize();
}

Vec2 TableFractions(const Item& table, Vec2 p) {
    // A side without extent has no fraction to give: the point sits on its middle (no division by 0).
    return BoardToLocal(table, p);
}

bool ScaleTableLines(Board& board, UndoHistory& history, uint64_t tableId, float factor) {
    Item* table = FindTable(board, tableId);
    if (!table) return false;
    const float width = table->lineWidth * factor;
    // Refuses a width that is zero, negative, NaN or overflowed, and a factor that changes
    // nothing, such as 1.
    if (!(width > 0) || !std::isfinite(width) || width == table->lineWidth) return false;
    PushUndo(history, board);
    table->lineWidth = width;
    board.Normalize();  // the cell spacing grows with the lines
    return true;
}

bool ToggleTableDashes(Board& board, UndoHistory& history, uint64_t tableId) {
    Item* table = FindTable(board, tableId);
    if (!table) return false;
    PushUndo(history, board);
    table->dashedInner = !table->dashedInner;
    return true;
}

bool ToggleTableCorners(Board& board, UndoHistory& history, uint64_t tableId) {
    Item* table = FindTable(board, tableId);
    if (!table) return false;
    float radius = 0;
    if (!(table->cornerRadius > 0)) {
        const float shorter = std::min(std::fabs(table->w), std::fabs(table->h));
        radius = std::max(0.03f * (std::isfinite(shorter) ? shorter : 0.0f), 4 * table->lineWidth);
        if (!(radius > 0) || !std::isfinite(radius)) return false;  // no size and no line to round
    }
    PushUndo(history, board);
    table->cornerRadius = radius;
    return true;
}

bool SetTableLineColour(Board& board, UndoHistory& history, uint64_t tableId, Rgba colour) {
    Item* table = FindTable(board, tableId);
    if (!table || table->lineColour == colour) return false;
    PushUndo(history, board);
    table->lineColour = colour;
    return true;
}

}  // namespace pinwall
