// One pen stroke held by a Drawing item (and shared by its copies).
#pragma once

#include <cstdint>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

struct StrokeData {
    // The polyline; each coordinate is a fraction 0..1 of the item's width and height.
    std::vector<Vec2> points;
    Rgba colour{1, 1, 1, 1};
    // Line width in board units at the reference size below.
    float width = 4;
    // The item's width and height when the width was set.
    float refWidth = 1;
    float refHeight = 1;
    // Bit 0: arrow head at the last point; bit 1: arrow head at the first point.
    uint8_t arrows = 0;
    // 0 solid, 1 dashed, 2 dotted.
    uint8_t style = 0;
};

}  // namespace pinwall
