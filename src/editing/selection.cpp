/*
 * Keeps the list of picked ids and works out from it what an edit touches and which box surrounds
 * it. The list holds ids, not pointers, and SelectedItems looks them up in the board on each call,
 * so ids without an item drop out. ExpandSelection and SelectionBoxOf both start from that lookup,
 * and SelectionBoxCorner combines CornerSigns with RotateAbout to place the corners of the box.
 */
#include "editing/selection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace pinwall {

// Id 0 stands for no item: without add it just clears the selection, with add it changes nothing.
void Select(Selection& selection, uint64_t id, bool add) {
    if (!add) selection.clear();
    if (id != 0 && !IsSelected(selection, id)) selection.push_back(id);
}

void Deselect(Selection& selection, uint64_t id) { std::erase(selection, id); }

bool IsSelected(const Selection& selection, uint64_t id) {
    return std::find(selection.begin(), selection.end(), id) != selection.end();
}

std::vector<Item*> SelectedItems(Board& board, const Selection& selection) {
    std::vector<Item*> result;
    for (uint64_t id : selection)
        if (Item* item = board.Find(id)) result.push_back(item);
    return result;
}

std::vector<const Item*> SelectedItems(const Board& board, const Selection& selection) {
    std::vector<const Item*> result;
    for (uint64_t id : selection)
        if (const Item* item = board.Find(id)) result.push_back(item);
    return result;
}

void SelectAll(const Board& board, Selection& selection) {
    selection.clear();
    for (const auto& item : board.items)
        if (item->parent == 0) selection.push_back(item->id);
}

std::vector<uint64_t> ExpandSelection(const Board& board, const Selection& selection, bool withTableMembers) {
    std::vector<uint64_t> list;
    std::unordered_set<uint64_t> listed;
    // The set tells whether an id is already known, while the vector keeps the order in which ids
    // were first added.
    auto add = [&](uint64_t id) {
        if (listed.insert(id).second) list.push_back(id);
    };
    // A table reached through a group brings its members just like a selected one.
    auto addItem = [&](const Item& item) {
        add(item.id);
        if (withTableMembers && item.kind == ItemKind::Table)
            for (uint64_t member : board.MembersOf(item.id)) add(member);
    };
    for (const Item* item : SelectedItems(board, selection)) {
        // The group's own id is not listed here, and only one level is opened: a group found among
        // the members is listed as it is.
        if (item->kind == ItemKind::Group) {
            for (uint64_t member : board.MembersOf(item->id))
                if (const Item* m = board.Find(member)) addItem(*m);
        } else {
            addItem(*item);
        }
    }
    // Palettes and comments of the listed items; the list does not grow while it is read.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        const Item* item = board.Find(list[i]);
        // Table members were added without a lookup, so an id may have no item.
        if (!item) continue;
        for (const Item* palette : board.PalettesOf(item->id)) add(palette->id);
        if (item->kind == ItemKind::Model)
            for (const Item* comment : board.CommentsOf(item->id)) add(comment->id);
    }
    return list;
}

std::optional<SelectionBox> SelectionBoxOf(const Board& board, const Selection& selection) {
    const std::vector<const Item*> items = SelectedItems(board, selection);
    if (items.empty()) return std::nullopt;
    SelectionBox box;
    if (items.size() == 1) {
        const Item& item = *items[0];
        box.centre = ItemCentre(item);
        box.w = item.w;
        box.h = item.h;
        box.rotation = item.rotation;
        return box;
    }
    Rect u = ItemBounds(*items[0]);
    for (const Item* item : items) u = Union(u, ItemBounds(*item));
    box.centre = {(u.x0 + u.x1) * 0.5f, (u.y0 + u.y1) * 0.5f};
    box.w = u.Width();
    box.h = u.Height();
    return box;
}

Vec2 CornerSigns(int corner) {
    // The mask wraps the index, so 4 means corner 0 and -1 means corner 3.
    switch (corner & 3) {
        case 0:
            return {-1, -1};
        case 1:
            return {1, -1};
        case 2:
            return {1, 1};
        default:
            return {-1, 1};
    }
}

Vec2 SelectionBoxCorner(const SelectionBox& box, int corner) {
    const Vec2 s = CornerSigns(corner);
    return RotateAbout(box.centre + Vec2{s.x * box.w * 0.5f, s.y * box.h * 0.5f}, box.centre, box.rotation);
}

float WrapAngle(float radians) {
    constexpr double pi = std::numbers::pi;
    // remainder gives a value from -pi to pi: 1.5 pi becomes -0.5 pi. The float closest to pi is
    // slightly larger than pi, so it comes out near -pi and needs the correction below.
    double a = std::remainder(static_cast<double>(radians), 2 * pi);
    // Float angles near half a turn land a hair either side of it; both mean +180 degrees.
    if (a <= -pi + 1e-6) a += 2 * pi;
    return static_cast<float>(a);
}

Vec2 RotateAbout(Vec2 p, Vec2 centre, float radians) {
    // A quarter turn takes the offset (1, 0) to (0, 1), which is clockwise with the y axis
    // pointing down.
    const float c = std::cos(radians), s = std::sin(radians);
    const Vec2 d = p - centre;
    return centre + Vec2{c * d.x - s * d.y, s * d.x + c * d.y};
}

}  // namespace pinwall
