// Test support: plain items of a kind at a place, for board and editing tests.
#pragma once

#include <cstdint>

#include "board/item.h"

namespace vela::test {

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

}  // namespace vela::test
