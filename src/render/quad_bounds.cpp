/*
 * Decides from a turned box's upright bounds whether a quad can touch the framebuffer.
 */
#include <algorithm>
#include <cmath>

#include "render/renderer.h"

namespace pinwall {

bool QuadVisible(const CardBox& box, float scale, int fbWidth, int fbHeight) {
    const HalfExtent e = TurnedHalfExtent(box.w * 0.5f, box.h * 0.5f, std::cos(box.angle), std::sin(box.angle));
    const float x0 = (box.cx - e.x) * scale, x1 = (box.cx + e.x) * scale;
    const float y0 = (box.cy - e.y) * scale, y1 = (box.cy + e.y) * scale;
    // Bounds that just touch an edge count as visible, and so do NaN ones, since the comparisons
    // with them are false.
    return !(x1 < 0 || y1 < 0 || x0 > fbWidth || y0 > fbHeight);
}

}  // namespace pinwall
