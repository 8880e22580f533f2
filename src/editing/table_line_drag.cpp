/*
 * Finds the split line under a point and moves it along its table. TableLineAt returns an id and
 * an index, not a pointer, and DragTableLine checks both again on each call, so a hit may outlive
 * the item it names. Both work in the table's own frame through BoardToLocal, which makes rotation
 * irrelevant.
 */
#include "editing/table_line_drag.h"

#include <algorithm>
#include <cmath>

namespace pinwall {

std::optional<TableLineHit> TableLineAt(const Board& board, Vec2 boardPoint, float reach) {
    // Walks from the top of the z-order down, so a line within reach on an upper table beats a
    // nearer one below.
    for (auto it = board.items.rbegin(); it != board.items.rend(); ++it) {
        const Item& table = **it;
        if (table.kind != ItemKind::Table || table.hidden || !(table.w > 0) || !(table.h > 0)) continue;
        const Vec2 l = BoardToLocal(table, boardPoint);
        std::optional<TableLineHit> best;
        float nearest = reach;
        auto consider = [&](const std::vector<float>& splits, float along, float across, float extent, bool column) {
            if (along < 0 || along > 1) return;
            for (size_t i = 0; i < splits.size(); ++i) {
                // Turns the fraction into board units: 0.01 off in a table 500 wide is a distance
                // of 5.
                const float d = std::fabs(across - splits[i]) * extent;
                if (best ? d < nearest : d <= nearest) {  // a tie keeps the line found first
                    nearest = d;
                    best = TableLineHit{table.id, column, static_cast<int>(i)};
                }
            }
        };
        consider(table.columns, l.y, l.x, table.w, true);
        consider(table.rows, l.x, l.y, table.h, false);
        if (best) return best;
    }
    return std::nullopt;
}

bool DragTableLine(Board& board, const TableLineHit& line, Vec2 boardPoint) {
    Item* table = board.Find(line.tableId);
    if (!table || table->kind != ItemKind::Table) return false;
    std::vector<float>& splits = line.column ? table->columns : table->rows;
    if (line.index < 0 || line.index >= static_cast<int>(splits.size())) return false;
    const size_t i = static_cast<size_t>(line.index);
    const Vec2 l = BoardToLocal(*table, boardPoint);
    // For splits {0.3, 0.6}, the first can move between 0.02 and 0.58.
    const float low = (i == 0 ? 0.0f : splits[i - 1]) + kSplitGap;
    const float high = (i + 1 == splits.size() ? 1.0f : splits[i + 1]) - kSplitGap;
    if (!(low <= high)) return false;  // no room between its neighbours
    const float at = std::clamp(line.column ? l.x : l.y, low, high);
    // A NaN point passes through the clamp and is caught here.
    if (!std::isfinite(at) || at == splits[i]) return false;
    splits[i] = at;
    return true;
}

}  // namespace pinwall
