// Pictures of the pointer shapes the window library has no standard cursor for: the four-way
// move arrow, the two diagonal resize arrows and "not allowed". White shapes with a black rim.
#pragma once

#include <cstdint>
#include <vector>

namespace pinwall {

struct CursorPicture {
    int size = 0;               // square, pixels
    std::vector<uint8_t> rgba;  // size * size * 4, rows top to bottom
};

enum class CursorShape { Move, ResizeNWSE, ResizeNESW, NotAllowed };

CursorPicture DrawCursorPicture(CursorShape shape, int size);

}  // namespace pinwall
