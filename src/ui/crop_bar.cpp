/*
 * Keeps the crop bar's anchor inside the window; in a window too small for both limits the left
 * and top ones win, as max is applied last.
 */
#include <algorithm>

#include "ui/crop_bar.h"

namespace pinwall {

Vec2 PlaceCropBar(const Rect& box, float windowW, float windowH, float s) {
    const float x = std::max(200 * s, std::min(0.5f * (box.x0 + box.x1), windowW - 200 * s));
    const float y = std::max(50 * s, std::min(box.y1 + 12 * s, windowH - 120 * s));
    return {x, y};
}

}  // namespace pinwall
