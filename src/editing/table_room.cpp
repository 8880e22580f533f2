#include "editing/table_room.h"

#include <algorithm>

namespace pinwall {
namespace {

Rect RectOf(const Item& it) { return Rect{it.x, it.y, it.x + it.w, it.y + it.h}; }

// Items placed by the board from another item (attached palettes, comments, group frames) or
// carried by a table are not moved on their own.
bool MovesOnItsOwn(const Board& board, const Item& it) {
    if (it.hidden || it.kind == ItemKind::Group) return false;
    if (it.attachedTo != 0 && (it.kind == ItemKind::Palette || IsCommentNote(it))) return false;
    const Item* parent = it.parent ? board.Find(it.parent) : nullptr;
    return !(parent && parent->kind == ItemKind::Table);
}

}  // namespace

std::vector<std::pair<uint64_t, Rect>> TableRects(const Board& board) {
    std::vector<std::pair<uint64_t, Rect>> rects;
    for (const auto& p : board.items)
        if (p->kind == ItemKind::Table) rects.push_back({p->id, RectOf(*p)});
    return rects;
}

bool MakeRoomForGrownTables(Board& board, const std::vector<std::pair<uint64_t, Rect>>& before,
                            const std::unordered_set<uint64_t>& stay) {
    bool movedAny = false;
    for (const auto& [id, was] : before) {
        const Item* table = board.Find(id);
        if (!table || table->hidden) continue;
        const Rect now = RectOf(*table);
        const bool wider = now.x1 > was.x1 + 1e-4f * std::max(1.0f, was.Width());
        const bool taller = now.y1 > was.y1 + 1e-4f * std::max(1.0f, was.Height());
        if (!wider && !taller) continue;
        const float gap = 0.03f * std::max(now.Width(), now.Height());
        for (const auto& p : board.items) {
            Item& it = *p;
            if (it.id == id || stay.count(it.id) || it.parent == id || !MovesOnItsOwn(board, it)) continue;
            const Rect b = ItemBounds(it);
            if (!Overlaps(b, now) || Overlaps(b, was)) continue;
            float dx = 0, dy = 0;
            if (wider && b.x0 >= was.x1)
                dx = now.x1 + gap - b.x0;
            else if (taller && b.y0 >= was.y1)
                dy = now.y1 + gap - b.y0;
            else
                continue;
            it.x += dx, it.y += dy;
            if (it.kind == ItemKind::Table)
                for (const auto& q : board.items)
                    if (q->parent == it.id) q->x += dx, q->y += dy;
            movedAny = true;
        }
    }
    return movedAny;
}

}  // namespace pinwall
