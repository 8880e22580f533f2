#include "editing/membership.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "editing/table_room.h"

namespace pinwall {

namespace {

std::string GroupName(const Item& group) { return group.name.empty() ? std::string("Group") : group.name; }

// Boxes that only share an edge count as overlapping.
bool Overlap(const Rect& a, const Rect& b) { return a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0; }

// Whether the group has a member that stayed where it was.
bool HasUnmovedMember(const Board& board, uint64_t groupId, const std::unordered_set<uint64_t>& moved) {
    for (const auto& p : board.items)
        if (p->parent == groupId && !moved.count(p->id)) return true;
    return false;
}

}  // namespace

std::vector<std::string> UpdateMembershipAfterMove(Board& board, const std::vector<uint64_t>& movedIds) {
    std::vector<std::string> messages;
    const std::unordered_set<uint64_t> moved(movedIds.begin(), movedIds.end());
    const std::vector<std::pair<uint64_t, Rect>> tablesBefore = TableRects(board);
    for (uint64_t id : movedIds) {
        Item* item = board.Find(id);
        if (!item) continue;
        if (item->kind == ItemKind::Group || item->kind == ItemKind::Table) continue;
        if (item->kind == ItemKind::Palette && item->attachedTo != 0) continue;
        const Vec2 centre = ItemCentre(*item);

        // Tables: a member follows the cell under its centre or leaves.
        if (Item* parent = board.Find(item->parent); parent && parent->kind == ItemKind::Table) {
            if (!moved.count(parent->id)) {
                if (auto cell = TableCellAt(*parent, centre)) {
                    item->cellColumn = cell->column;
                    item->cellRow = cell->row;
                } else {
                    item->parent = 0;
                    item->cellColumn = item->cellRow = -1;
                    messages.push_back("Taken out of the table");
                }
            }
        }
        if (item->parent == 0 && item->kind != ItemKind::Drawing) {
            for (auto it = board.items.rbegin(); it != board.items.rend(); ++it) {
                const Item& table = **it;
                if (table.kind != ItemKind::Table || table.hidden || moved.count(table.id)) continue;
                if (std::fabs(table.rotation) > 0.0001f) continue;
                if (auto cell = TableCellAt(table, centre)) {
                    item->parent = table.id;
                    item->cellColumn = cell->column;
                    item->cellRow = cell->row;
                    messages.push_back("Put into the table");
                    break;
                }
            }
        }

        // Groups: a member leaves when it no longer touches the rest of its group.
        uint64_t leftGroup = 0;
        if (Item* group = board.Find(item->parent); group && group->kind == ItemKind::Group) {
            Rect rest;
            bool any = false;
            for (const auto& p : board.items)
                if (p->parent == group->id && !moved.count(p->id)) Unite(rest, any, ItemBounds(*p));
            if (any) {
                const float grow = 0.08f * std::max(rest.Width(), rest.Height());
                const Rect grown{rest.x0 - grow, rest.y0 - grow, rest.x1 + grow, rest.y1 + grow};
                if (!Overlap(ItemBounds(*item), grown)) {
                    item->parent = 0;
                    item->cellColumn = item->cellRow = -1;
                    leftGroup = group->id;
                    messages.push_back("Removed from " + GroupName(*group));
                }
            }
        }
        if (item->parent == 0) {
            for (auto it = board.items.rbegin(); it != board.items.rend(); ++it) {
                const Item& group = **it;
                // The frame of the group just left still encloses the item, since frames are
                // fitted while the item moves; it must not take the item straight back.
                if (group.kind != ItemKind::Group || group.id == leftGroup) continue;
                if (!HasUnmovedMember(board, group.id, moved)) continue;
                const Rect frame{group.x, group.y, group.x + group.w, group.y + group.h};
                if (frame.Contains(centre)) {
                    item->parent = group.id;
                    item->cellColumn = item->cellRow = -1;
                    messages.push_back("Added to " + GroupName(group));
                    break;
                }
            }
        }
    }
    board.Normalize();
    // A table that grew to take what was dropped in pushes its neighbours out of its way.
    if (MakeRoomForGrownTables(board, tablesBefore, moved)) board.Normalize();
    return messages;
}

}  // namespace pinwall
