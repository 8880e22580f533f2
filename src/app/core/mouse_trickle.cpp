#include "app/core/mouse_trickle.h"

namespace pinwall {

void AdmitMouseEvent(MouseTrickle& trickle, const MouseButtonEvent& event) {
    if (event.button < 0 || event.button >= kTrickledButtons) return;
    trickle.waiting.push_back(event);
}

MouseFrame TakeMouseFrame(MouseTrickle& trickle) {
    bool changed[kTrickledButtons] = {};
    MouseFrame frame;
    while (!trickle.waiting.empty()) {
        const MouseButtonEvent& e = trickle.waiting.front();
        if (changed[e.button]) break;
        // A repeated press or release (a lost event of the window system) changes nothing.
        if (trickle.down[e.button] != e.pressed) {
            changed[e.button] = true;
            trickle.down[e.button] = e.pressed;
            frame.moved = true;
            frame.position = e.position;
        }
        trickle.waiting.pop_front();
    }
    for (int b = 0; b < kTrickledButtons; ++b) frame.down[b] = trickle.down[b];
    return frame;
}

}  // namespace pinwall
