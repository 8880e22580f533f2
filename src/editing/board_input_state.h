#pragma once

#include <cstdint>
#include <string>

#include "board/geometry.h"
#include "editing/transform_drag.h"

namespace pinwall {

// Pointer and key state of the board between frames that is not part of a drag of items.
struct BoardInputState {
    bool panning = false;  // a middle, Space+left or right-button pan is running
    int panButton = -1;
    bool rightPressed = false;  // remembered for the context menu until it travels
    Vec2 rightPress;
    bool spaceHeld = false;
    bool spaceUsed = false;               // the held Space started a pan or came with Ctrl/Alt: no flight
    uint64_t lastGroupId = 0;             // last group flown to with Space
    DragKind modelDrag = DragKind::None;  // orbit, pan or zoom (Alt + left, middle, right)
    int modelDragButton = -1;
    uint64_t modelDragId = 0;
    bool rotateHover = false;   // the pointer is in a rotate zone: the overlay draws the rotate cursor
    int scaleCursor = 0;        // the interface library's cursor of the hovered scale handle
    std::string itemLabel;      // shown for 1.6 s after a flight to an item
    double itemLabelTime = -1;  // when the fly label was set
};

}  // namespace pinwall
