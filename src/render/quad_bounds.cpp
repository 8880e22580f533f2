#include <algorithm>
#include <cmath>

#include "render/renderer.h"

namespace pinwall {

bool QuadVisible(const CardBox& box, float scale, int fbWidth, int fbHeight) {
    const float c = std::cos(box.angle), s = std::sin(box.angle);
    const float hx = box.w * 0.5f, hy = box.h * 0.5f;
    const float ex = std::fabs(hx * c) + std::fabs(hy * s);
    const float ey = std::fabs(hx * s) + std::fabs(hy * c);
    const float x0 = (box.cx - ex) * scale, x1 = (box.cx + ex) * scale;
    const float y0 = (box.cy - ey) * scale, y1 = (box.cy + ey) * scale;
    return !(x1 < 0 || y1 < 0 || x0 > fbWidth || y0 > fbHeight);
}

}  // namespace pinwall
