#include "editing/frame_room.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace pinwall {
namespace {

// What moves as one with the item: its outermost container, or for an attached palette or
// comment, its item's.
uint64_t OuterOf(const Board& board, const Item& item) {
    const Item* at = &item;
    for (size_t depth = 0; depth < 16; ++depth) {
        const Item* next = nullptr;
        if (at->attachedTo != 0 && (at->kind == ItemKind::Palette || IsCommentNote(*at)))
            next = board.Find(at->attachedTo);
        else if (at->parent != 0)
            next = board.Find(at->parent);
        if (!next || next == at) break;
        at = next;
    }
    return at->id;
}

struct Unit {
    std::vector<Item*> items;
    Rect box;
    bool any = false;
};

void MoveDown(Unit& unit, float dy) {
    for (Item* item : unit.items) item->y += dy;
    unit.box.y0 += dy;
    unit.box.y1 += dy;
}

}  // namespace

bool MakeRoomForNewGroup(Board& board, uint64_t groupId, const std::unordered_set<uint64_t>& ignore) {
    const Item* group = board.Find(groupId);
    if (!group || group->kind != ItemKind::Group) return false;

    std::unordered_map<uint64_t, size_t> unitOf;
    std::vector<uint64_t> roots;
    std::vector<Unit> units;
    for (const auto& p : board.items) {
        Item& item = *p;
        if (item.hidden) continue;
        const uint64_t root = OuterOf(board, item);
        auto [it, added] = unitOf.try_emplace(root, units.size());
        if (added) {
            units.emplace_back();
            roots.push_back(root);
        }
        Unit& unit = units[it->second];
        unit.items.push_back(&item);
        Unite(unit.box, unit.any, ItemBounds(item));
    }
    const auto own = unitOf.find(groupId);
    if (own == unitOf.end()) return false;
    Unit& members = units[own->second];
    Rect frame{group->x, group->y, group->x + group->w, group->y + group->h};
    Rect inner;
    bool anyInner = false;
    for (const Item* item : members.items)
        if (item->id != groupId) Unite(inner, anyInner, ItemBounds(*item));
    if (!anyInner) return false;

    std::unordered_set<uint64_t> ignoredRoots;
    for (uint64_t id : ignore)
        if (const Item* item = board.Find(id)) ignoredRoots.insert(OuterOf(board, *item));
    // What the members lie on wholly (a large picture under them, a backdrop) is not in the way:
    // the group sits on it, as they did.
    auto under = [&inner](const Rect& r) {
        return r.x0 <= inner.x0 && r.y0 <= inner.y0 && r.x1 >= inner.x1 && r.y1 >= inner.y1;
    };
    std::vector<size_t> others;
    for (size_t i = 0; i < units.size(); ++i)
        if (i != own->second && !ignoredRoots.count(roots[i]) && !under(units[i].box)) others.push_back(i);
    const float gap = 0.03f * std::max(frame.Width(), frame.Height());

    // What starts above the members' top stays; the members move down below what the frame
    // reaches over.
    bool moved = false;
    std::vector<size_t> above, below;
    for (size_t i : others) (units[i].box.y0 < inner.y0 ? above : below).push_back(i);
    for (size_t step = 0; step <= above.size(); ++step) {
        float dy = 0;
        for (size_t i : above)
            if (Overlaps(units[i].box, frame)) dy = std::max(dy, units[i].box.y1 + gap - frame.y0);
        if (!(dy > 0)) break;
        MoveDown(members, dy);
        frame.y0 += dy;
        frame.y1 += dy;
        moved = true;
    }

    // Whatever the frame then covers moves down below it, and what that lands on moves on below
    // it in turn. Each push leaves the pushed unit's top below its pusher's bottom, so the chain
    // ends; the cap only guards against a board too crowded to settle.
    std::vector<size_t> pushers{own->second};
    const size_t cap = 4 * units.size() + 4;
    for (size_t next = 0; next < pushers.size() && pushers.size() < cap; ++next) {
        const Rect pusher = pushers[next] == own->second ? frame : units[pushers[next]].box;
        for (size_t i : others) {
            if (i == pushers[next] || !Overlaps(units[i].box, pusher)) continue;
            const float dy = pusher.y1 + gap - units[i].box.y0;
            if (!(dy > 0)) continue;
            MoveDown(units[i], dy);
            pushers.push_back(i);
            moved = true;
        }
    }
    return moved;
}

}  // namespace pinwall
