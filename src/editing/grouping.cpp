#include "editing/grouping.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "editing/frame_room.h"

namespace pinwall {

namespace {

bool IsAttachedPalette(const Item& item) { return item.kind == ItemKind::Palette && item.attachedTo != 0; }

// Null for an id of another kind as well as for an id not on the board, so callers need one test.
Item* FindGroup(Board& board, uint64_t id) {
    Item* item = board.Find(id);
    return item && item->kind == ItemKind::Group ? item : nullptr;
}

// Cell indices mean something only under a table, so they are reset to -1 with each change of
// parent; otherwise an item could carry a stale cell into a group.
void LeaveContainer(Item& item, uint64_t newParent) {
    item.parent = newParent;
    item.cellColumn = item.cellRow = -1;
}

}  // namespace

// The cast keeps the low 32 bits and the product wraps: nowMs 0 gives 12345, nowMs 1 gives
// 2654448106.
GroupColours SeedGroupColours(uint64_t nowMs) {
    const uint32_t ms = static_cast<uint32_t>(nowMs);
    return GroupColours{12345u - ms * 1640531535u};
}

// Takes the hue from the upper 24 bits, since the low bits of such a generator repeat quickly.
// Channels run from 0.174 to 0.300. With state >> 8 at 4194304, h is 1.5 and x is 0.063, so case 1
// gives 0.237, 0.300, 0.174.
Rgba NextGroupColour(GroupColours& colours) {
    colours.state = colours.state * 1664525u + 1013904223u;
    const double h = static_cast<double>(colours.state >> 8) / 16777216.0 * 6.0;
    const double q = 0.126;
    const double x = q * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (std::clamp(static_cast<int>(h), 0, 5)) {
        case 0:
            r = q, g = x;
            break;
        case 1:
            r = x, g = q;
            break;
        case 2:
            g = q, b = x;
            break;
        case 3:
            g = x, b = q;
            break;
        case 4:
            r = x, b = q;
            break;
        default:
            r = q, b = x;
            break;
    }
    constexpr double lift = 0.174;
    return Rgba{static_cast<float>(r + lift), static_cast<float>(g + lift), static_cast<float>(b + lift), 0.55f};
}

uint64_t GroupSelection(Board& board, UndoHistory& history, Selection& selection, GroupColours& colours) {
    const std::vector<uint64_t> expanded = ExpandSelection(board, selection, true);
    std::unordered_set<uint64_t> selected, listed(expanded.begin(), expanded.end());
    std::vector<uint64_t> oldGroups;
    for (const Item* item : SelectedItems(board, selection)) {
        selected.insert(item->id);
        if (item->kind == ItemKind::Group) oldGroups.push_back(item->id);
    }
    // A table reached only through a selected group joins the new group whole: its members stay
    // in their cells. Members of a selected table (or selected themselves) leave it.
    std::vector<Item*> members;
    for (uint64_t id : expanded) {
        Item* item = board.Find(id);
        if (!item || item->kind == ItemKind::Group) continue;
        const Item* parent = board.Find(item->parent);
        const bool keepsTable = parent && parent->kind == ItemKind::Table && listed.count(parent->id) &&
                                !selected.count(parent->id) && !selected.count(item->id);
        if (!keepsTable) members.push_back(item);
    }
    if (members.empty()) return 0;

    PushUndo(history, board);
    int groups = 0;
    for (const auto& item : board.items)
        if (item->kind == ItemKind::Group) ++groups;
    Item group;
    group.kind = ItemKind::Group;
    group.name = "Group " + std::to_string(groups + 1);
    group.fill = NextGroupColour(colours);
    const uint64_t groupId = board.Add(std::move(group))->id;
    board.SendToBack(groupId);
    std::unordered_set<uint64_t> left;
    for (Item* item : members) {
        if (item->parent != 0) left.insert(item->parent);
        LeaveContainer(*item, groupId);
    }
    for (uint64_t id : oldGroups) board.Erase(id);
    board.Normalize();
    selection.clear();
    if (!board.Find(groupId)) return 0;  // only hidden items: the frame had nothing to enclose
    // The new frame keeps clear of its neighbours, so that nothing covers its title band.
    if (MakeRoomForNewGroup(board, groupId, left)) board.Normalize();
    selection.push_back(groupId);
    return groupId;
}

// Selected groups take precedence: with one present, other selected items keep their parents and
// drop out of the selection.
bool UngroupSelection(Board& board, UndoHistory& history, Selection& selection) {
    std::vector<Item*> groups, others;
    for (Item* item : SelectedItems(board, selection))
        (item->kind == ItemKind::Group ? groups : others).push_back(item);

    if (!groups.empty()) {
        PushUndo(history, board);
        Selection freed;
        std::vector<uint64_t> groupIds;
        for (const Item* group : groups) {
            groupIds.push_back(group->id);
            for (uint64_t id : board.MembersOf(group->id)) {
                LeaveContainer(*board.Find(id), 0);
                freed.push_back(id);
            }
        }
        // Erased only after the loop, which still reads the group pointers.
        for (uint64_t id : groupIds) board.Erase(id);
        board.Normalize();
        selection = std::move(freed);
        return true;
    }

    // Also true for an empty list, so an empty selection returns here without an undo step.
    if (std::none_of(others.begin(), others.end(), [](const Item* item) { return item->parent != 0; })) return false;
    PushUndo(history, board);
    for (Item* item : others) {
        LeaveContainer(*item, 0);
        // What hangs on the item leaves with it.
        for (Item* palette : board.PalettesOf(item->id)) LeaveContainer(*palette, 0);
        if (item->kind == ItemKind::Model)
            for (Item* comment : board.CommentsOf(item->id)) LeaveContainer(*comment, 0);
    }
    board.Normalize();
    return true;
}

EditResult MoveSelectionToGroup(Board& board, UndoHistory& history, const Selection& selection, uint64_t groupId,
                                float zoom, MoveGlides& glides) {
    Item* group = FindGroup(board, groupId);
    if (!group) return {};
    std::vector<Item*> candidates;
    std::unordered_set<uint64_t> candidateIds;
    for (Item* item : SelectedItems(board, selection)) {
        if (item->kind == ItemKind::Group || item->kind == ItemKind::Table) continue;
        if (IsCommentNote(*item) || IsAttachedPalette(*item) || item->parent == groupId) continue;
        if (candidateIds.insert(item->id).second) candidates.push_back(item);
    }
    if (candidates.empty()) return {};

    Rect box;
    bool any = false;
    for (uint64_t id : board.MembersOf(groupId)) {
        const Item* member = board.Find(id);
        if (member && !member->hidden && !candidateIds.count(id)) Unite(box, any, ItemBounds(*member));
    }
    if (!any) box = Rect{group->x, group->y, group->x + group->w, group->y + group->h};

    if (!(zoom > 0) || !std::isfinite(zoom)) zoom = 1;
    const float gap = std::max(12.0f / zoom, 0.03f * std::max(box.Width(), box.Height()));
    float limit = box.Width();
    for (const Item* item : candidates) limit = std::max(limit, ItemBounds(*item).Width());

    // What the moved items must not land on: the other visible items below the box, within the
    // width the rows may take (the group's members, the candidates and what travels with them
    // move or stay inside).
    std::vector<Rect> obstacles;
    for (const auto& p : board.items) {
        const Item& other = *p;
        if (other.hidden || other.kind == ItemKind::Group || other.id == groupId || other.parent == groupId) continue;
        if (candidateIds.count(other.id) || candidateIds.count(other.attachedTo)) continue;
        const Rect r = ItemBounds(other);
        if (r.y1 > box.y1 && r.x1 > box.x0 && r.x0 < box.x0 + limit) obstacles.push_back(r);
    }
    auto blocking = [&](const Rect& r) -> const Rect* {
        for (const Rect& o : obstacles)
            if (r.x0 < o.x1 + gap && o.x0 < r.x1 + gap && r.y0 < o.y1 + gap && o.y0 < r.y1 + gap) return &o;
        return nullptr;
    };

    // Where each candidate's x, y goes: its bounding box's top-left at the cursor, passing over
    // the spots already taken.
    std::vector<Vec2> targets;
    float x = box.x0, y = box.y1 + gap, rowHeight = 0;
    bool rowStarted = false;
    for (const Item* item : candidates) {
        const Rect b = ItemBounds(*item);
        if (rowStarted && x + b.Width() > box.x0 + limit) {
            x = box.x0;
            y += rowHeight + gap;
            rowHeight = 0;
            rowStarted = false;
        }
        // Each step moves the cursor right past what is in the way, or down to a new row below it.
        for (size_t step = 0; step <= 8 * obstacles.size(); ++step) {
            const Rect* o = blocking({x, y, x + b.Width(), y + b.Height()});
            if (!o) break;
            if (o->x1 + gap + b.Width() <= box.x0 + limit) {
                x = o->x1 + gap;
            } else {
                x = box.x0;
                y = rowStarted ? y + rowHeight + gap : o->y1 + gap;
                rowHeight = 0;
                rowStarted = false;
            }
        }
        targets.push_back({item->x + (x - b.x0), item->y + (y - b.y0)});
        rowHeight = std::max(rowHeight, b.Height());
        x += b.Width() + gap;
        rowStarted = true;
    }

    PushUndo(history, board);
    const std::string name = group->name.empty() ? std::string("the group") : group->name;
    for (Item* item : candidates) {
        LeaveContainer(*item, groupId);
        for (Item* palette : board.PalettesOf(item->id)) LeaveContainer(*palette, groupId);
        if (item->kind == ItemKind::Model)
            for (Item* comment : board.CommentsOf(item->id)) LeaveContainer(*comment, groupId);
    }
    board.Normalize();
    for (size_t i = 0; i < candidates.size(); ++i) StartGlide(glides, *candidates[i], targets[i]);

    EditResult result;
    result.changed = true;
    result.message =
        candidates.size() == 1 ? "Moved to " + name : std::to_string(candidates.size()) + " items moved to " + name;
    return result;
}

// Id 0 counts nothing; without that test it would match each item that has no parent.
int GroupMemberCount(const Board& board, uint64_t groupId) {
    int count = 0;
    for (const auto& item : board.items)
        if (groupId != 0 && item->parent == groupId && !IsCommentNote(*item) && item->kind != ItemKind::Palette)
            ++count;
    return count;
}

bool RenameGroup(Board& board, UndoHistory& history, uint64_t groupId, const std::string& name) {
    Item* group = FindGroup(board, groupId);
    if (!group || group->name == name) return false;
    PushUndo(history, board);
    group->name = name;
    return true;
}

// Replaces alpha too, unlike the custom picker below.
bool SetGroupColour(Board& board, UndoHistory& history, uint64_t groupId, Rgba colour) {
    Item* group = FindGroup(board, groupId);
    if (!group || group->fill == colour) return false;
    PushUndo(history, board);
    group->fill = colour;
    return true;
}

void SetGroupCustomColour(Board& board, uint64_t groupId, Rgba picked) {
    Item* group = FindGroup(board, groupId);
    if (!group) return;
    group->fill.r = picked.r;
    group->fill.g = picked.g;
    group->fill.b = picked.b;
    // The picker's own alpha is ignored: a group at 0.26 rises to 0.35, one at 0.45 stays.
    group->fill.a = std::max(group->fill.a, 0.35f);
}

}  // namespace pinwall
