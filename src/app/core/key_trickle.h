// Key taps that are pressed and released between two frames would never be seen by a frame that
// only looks at which keys are down (a quick "k", or "Shift+K" sent as four events at once, while
// the board is busy drawing a video). The trickle holds back such a release, and everything after
// it, until a frame has seen every press before it, so that a frame also sees the modifiers of a
// chord still held with its key.
#pragma once

#include <deque>
#include <vector>

namespace pinwall {

struct KeyEvent {
    int key = 0;
    int scancode = 0;
    int action = 0;  // 0 release, 1 press, 2 repeat (as the window system reports them)
    int mods = 0;
};

struct KeyTrickle {
    bool pressedSinceFrame = false;  // a press was handed on that no frame has seen yet
    std::deque<KeyEvent> waiting;    // held back, in arrival order
};

// For an event as it arrives: true when it is to be handed on now, false when it was held back.
bool AdmitKeyEvent(KeyTrickle& trickle, const KeyEvent& event);

// At the end of a frame, which has seen every press handed on so far: the held events that may be
// handed on now, in order. The rest wait for later frames.
std::vector<KeyEvent> TakeKeyEventsForFrame(KeyTrickle& trickle);

}  // namespace pinwall
