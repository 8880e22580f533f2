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

WindowRect WindowAtDrop(int x, int y, int w, int h, const std::vector<WindowRect>& workAreas) {
    WindowRect r{x - 160, y - 18, w, h};
    if (workAreas.empty()) {
        r.x = std::max(0, r.x), r.y = std::max(0, r.y);
        return r;
    }
    // The area holding the point, else the one nearest to it.
    const WindowRect* area = &workAreas.front();
    long best = -1;
    for (const WindowRect& a : workAreas) {
        const long dx = x < a.x ? a.x - x : x >= a.x + a.w ? x - (a.x + a.w - 1) : 0;
        const long dy = y < a.y ? a.y - y : y >= a.y + a.h ? y - (a.y + a.h - 1) : 0;
        const long d = dx * dx + dy * dy;
        if (best < 0 || d < best) best = d, area = &a;
    }
    r.x = std::clamp(r.x, area->x, std::max(area->x, area->x + area->w - w));
    r.y = std::clamp(r.y, area->y, std::max(area->y, area->y + area->h - h));
    return r;
}

}  // namespace pinwall
