// A window moved or resized by following the pointer, for a window that draws its own frame.
#pragma once

#include <vector>

namespace pinwall {

struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct WindowDrag {
    bool active = false;
    int edges = 0;        // 0 moves; else the edges that follow the pointer (left 1, right 2, top 4, bottom 8)
    unsigned button = 0;  // the held button that keeps it going (1 left, 2 middle, 4 right)
    int pointerX = 0, pointerY = 0;  // the pointer on the screen where it began
    WindowRect start;
    bool fromLogo = false;  // a press on the logo: no travel at release makes it a click
    bool followed = false;  // a frame saw the button held and the window followed the pointer
};

// Where the window goes with the pointer moved by (dx, dy) from where the drag began. A resized
// window keeps its opposite edges in place and is never smaller than the minimum.
WindowRect DraggedWindow(const WindowDrag& drag, int dx, int dy, int minW, int minH);

// Where a new window of w x h opens for a tab dropped at the screen point: with the point near its
// top-left corner (160 in, 18 down), kept whole on the monitor work area holding the point (the
// nearest one when none does). Without work areas only negative positions are held back.
WindowRect WindowAtDrop(int x, int y, int w, int h, const std::vector<WindowRect>& workAreas);

}  // namespace pinwall
