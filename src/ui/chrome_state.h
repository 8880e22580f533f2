// What the window chrome remembers between frames.
#pragma once

#include <cstdint>
#include <map>

#include "board/geometry.h"

namespace pinwall {

struct ChromeState {
    float topBarFade = 1, railFade = 1;
    float logoGlow = 0;
    bool pinned = false;   // click-through: on top, clicks pass to the window below
    double pinnedAt = -1;  // clock seconds when it was pinned
    bool onTop = false;    // always on top, the board working as usual
    int windowMode = 0;    // 0 normal, 1 see-through taking input, 2 see-through letting clicks through
    Rect pinRect;          // window coordinates; published by the bar each frame
    double lastPassThrough = -1;
    bool previousButton = false;
    Vec2 polledPointer{-1, -1};
    // The dragged tab, held by its board's key so that tabs opening or closing meanwhile never
    // move another board. 0 when none.
    uint64_t draggedTab = 0;
    float grabOffset = 0;
    bool tornOff = false;
    std::map<uint64_t, float> tabX;  // animated left edges by tab key
    uint64_t hoveredTab = 0;
    double hoverStart = 0;
    uint64_t closePressedTab = 0;  // a press began on this tab's close mark
    // A window move (1) or edge resize (2) to run after the frame.
    int windowDragRequest = 0;
    int windowDragEdges = 0;
    bool windowDragFromLogo = false;
    Vec2 windowDragFrom;  // window coordinates of the press
};

}  // namespace pinwall
