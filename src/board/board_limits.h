// How far from the origin and how large anything on a board may be. Far beyond what a person
// lays out (a 4K picture is 4096 units wide; ten million units hold thousands of them side by
// side) and far inside what single-precision floats, the camera (zoom 0.01..64) and the
// interface's drawing can take without overflowing: 1e7 units at zoom 64 are 6.4e8 window units.
#pragma once

#include <algorithm>
#include <cmath>

namespace pinwall {

// |x|, |y| of any item, view or camera, and |w|, |h| of any item, in board units.
inline constexpr float kBoardCoordinateLimit = 1.0e7f;

// v clamped to -limit..limit, 0 when not finite.
inline float ClampFinite(float v, float limit) { return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0f; }

// Whether every corner coordinate of the box is finite and within the coordinate limit (with
// room for the box's own size).
inline bool DrawableBox(float x, float y, float w, float h) {
    const float reach = 2 * kBoardCoordinateLimit;
    for (float v : {x, y, w, h})
        if (!(std::fabs(v) <= reach)) return false;
    return true;
}

}  // namespace pinwall
