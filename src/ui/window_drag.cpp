/*
 * Computes each rectangle afresh from the drag's start and the whole pointer travel, so clamping
 * in one step leaves no trace in the next.
 */
#include "ui/window_drag.h"

#include <algorithm>

namespace pinwall {

WindowRect DraggedWindow(const WindowDrag& drag, int dx, int dy, int minW, int minH) {
    WindowRect r = drag.start;
    if (drag.edges == 0) {
        r.x += dx;
        r.y += dy;
        return r;
    }
    const int right = r.x + r.w, bottom = r.y + r.h;
    if (drag.edges & 2) r.w = std::max(minW, drag.start.w + dx);
    if (drag.edges & 8) r.h = std::max(minH, drag.start.h + dy);
    // x follows the clamped width: x 100, w 300, dx 250, minW 200 gives w 200 and x 200.
    if (drag.edges & 1) {
        r.w = std::max(minW, drag.start.w - dx);
        r.x = right - r.w;
    }
    if (drag.edges & 4) {
        r.h = std::max(minH, drag.start.h - dy);
        r.y = bottom - r.h;
    }
    return r;
}

}  // namespace pinwall
