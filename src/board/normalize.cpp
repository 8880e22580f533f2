// The consistency pass run after every structural change, and its passes other than the
// palette and table layouts.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/board.h"
#include "board/board_limits.h"
#include "board/model_mark.h"

namespace pinwall {

void Board::Normalize() {
    // Repairing membership first lets the layouts below trust every parent they see.
    RepairMembership();
    LayOutPalettes();
    LayOutTables();
    LayOutPalettes();  // the tables may have moved what the palettes follow
    LayOutComments();
    FitGroupFrames();
    RepairMembership();
}

void Board::RepairMembership() {
    std::unordered_map<uint64_t, uint8_t> kinds;
    kinds.reserve(items.size());
    for (const auto& item : items) kinds.emplace(item->id, item->kind);
    for (auto& p : items) {
        Item& item = *p;
        uint8_t parentKind = 0;
        if (item.parent != 0) {
            auto it = kinds.find(item.parent);
            if (it != kinds.end()) parentKind = it->second;
        }
        const bool container = parentKind == ItemKind::Group || parentKind == ItemKind::Table;
        // Groups do not nest and a table never holds a table.
        const bool allowed = container && item.kind != ItemKind::Group &&
                             !(item.kind == ItemKind::Table && parentKind == ItemKind::Table);
        if (!allowed) item.parent = 0;
        if (item.parent == 0 || parentKind != ItemKind::Table) item.cellColumn = item.cellRow = -1;
    }
}

void Board::LayOutComments() {
    std::unordered_map<uint64_t, uint8_t> kinds;
    kinds.reserve(items.size());
    for (const auto& item : items) kinds.emplace(item->id, item->kind);
    for (auto& p : items) {
        Item& note = *p;
        if (note.kind != ItemKind::Note) continue;
        if (note.attachedTo != 0) {
            auto it = kinds.find(note.attachedTo);
            if (it == kinds.end() || it->second != ItemKind::Model) {
                note.attachedTo = 0;
                note.mark.reset();
            }
        }
        // A comment belongs to a model; without one it is a plain note.
        if (note.attachedTo == 0) note.mark.reset();
    }
    // The comments of every model, gathered in one pass and put in comment order.
    std::unordered_map<uint64_t, std::vector<Item*>> comments;
    for (const auto& p : items)
        if (IsCommentNote(*p) && p->attachedTo != 0) comments[p->attachedTo].push_back(p.get());
    for (auto& [model, list] : comments)
        std::stable_sort(list.begin(), list.end(),
                         [](const Item* a, const Item* b) { return a->mark->number < b->mark->number; });
    for (const auto& p : items) {
        const Item& model = *p;
        if (model.kind != ItemKind::Model) continue;
        auto found = comments.find(model.id);
        if (found == comments.end()) continue;
        const Rect b = ItemBounds(model);
        const float s = std::max(0.001f, 0.015f * std::fabs(model.h));
        float y = b.y0;
        for (Item* note : found->second) {
            if (note->text.empty()) continue;
            note->rotation = 0;
            note->x = b.x1 + 2.5f * s;
            note->y = y;
            y += s + note->h;
        }
    }
}

void Board::FitGroupFrames() {
    struct Extent {
        Rect box;
        bool any = false;
    };
    std::unordered_map<uint64_t, Extent> extents;
    for (const auto& p : items) {
        const Item& member = *p;
        if (member.parent == 0 || member.hidden || member.kind == ItemKind::Group) continue;
        // A member out of drawable range (edited past it, or from an untrusted source) does
        // not stretch its frame across the float range.
        if (!DrawableBox(member.x, member.y, member.w, member.h)) continue;
        const Rect b = ItemBounds(member);
        Extent& e = extents[member.parent];
        e.box = e.any ? Union(e.box, b) : b;
        e.any = true;
    }
    std::unordered_set<uint64_t> empty;
    for (auto& p : items) {
        Item& group = *p;
        if (group.kind != ItemKind::Group) continue;
        auto it = extents.find(group.id);
        if (it == extents.end()) {
            empty.insert(group.id);
            continue;
        }
        const Rect& m = it->second.box;
        const float extent = std::max(m.Width(), m.Height());
        const float margin = std::clamp(0.03f * extent, 4.0f, 600.0f);
        const float title = std::clamp(0.044f * extent, 8.0f, 800.0f);
        group.fontSize = title;
        group.x = m.x0 - margin;
        group.y = m.y0 - margin - 1.7f * title;
        group.w = m.Width() + 2 * margin;
        group.h = m.Height() + 2 * margin + 1.7f * title;
        group.rotation = 0;
        group.flipX = group.flipY = false;
    }
    EraseAll(std::move(empty));
}

}  // namespace pinwall
