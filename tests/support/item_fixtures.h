// Test support: plain items of a kind at a place, for board and editing tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/item.h"
#include "board/model_mark.h"

namespace pinwall::test {

inline Item Box(uint8_t kind, float x = 0, float y = 0, float w = 10, float h = 10, uint64_t parent = 0) {
    Item item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.w = w;
    item.h = h;
    item.parent = parent;
    return item;
}

// The note made a comment on the model: it carries a mark with the number.
inline Item AsComment(Item note, uint64_t model, uint32_t number) {
    auto mark = std::make_shared<ModelMark>();
    mark->number = number;
    note.mark = mark;
    note.attachedTo = model;
    return note;
}

// The board the context-menu tests open menus on: a note with a two-line text, a pinned model in
// clay shading with a long name, a drawing and a note without text.
struct MenuBoard {
    uint64_t note = 0, model = 0, drawing = 0, other = 0;
};

inline MenuBoard AddMenuBoard(Board& board) {
    MenuBoard ids;
    Item n = Box(ItemKind::Note, 0, 0, 50, 20);
    n.text = "Shopping list\nmilk";
    ids.note = board.Add(n)->id;
    Item m = Box(ItemKind::Model, 100, 0, 50, 50);
    m.name = "a very long model name that goes on and on.glb";
    m.shading = 1;
    m.pinned = true;
    ids.model = board.Add(m)->id;
    ids.drawing = board.Add(Box(ItemKind::Drawing, 200, 0))->id;
    ids.other = board.Add(Box(ItemKind::Note, 300, 0))->id;
    return ids;
}

// The board's item ids from back to front.
inline std::vector<uint64_t> ItemOrder(const Board& board) {
    std::vector<uint64_t> ids;
    for (const auto& item : board.items) ids.push_back(item->id);
    return ids;
}

}  // namespace pinwall::test
