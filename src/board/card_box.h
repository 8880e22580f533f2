#pragma once

#include <cmath>

namespace pinwall {

// The on-screen rectangle of an item: centre, size (window units) and angle (radians).
struct CardBox {
    float cx = 0, cy = 0, w = 0, h = 0, angle = 0;
};

// The half width and half height of the upright bounds of a rectangle of half size hw x hh turned
// by the angle whose cosine and sine are c and s.
struct HalfExtent {
    float x = 0, y = 0;
};
inline HalfExtent TurnedHalfExtent(float hw, float hh, float c, float s) {
    return {std::fabs(hw * c) + std::fabs(hh * s), std::fabs(hw * s) + std::fabs(hh * c)};
}

}  // namespace pinwall
