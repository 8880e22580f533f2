// Key taps that are pressed and released between two frames would never be seen by a frame that
// only looks at which keys are down (a quick "k", or "Shift+K" sent as four events at once, while
// the board is busy drawing a video). The trickle holds back such a release, and everything after
// it, until a frame has seen every press before it, so that a frame also sees the modifiers of a
// chord still held with its key. Typed characters queue with the keys, so that text and the keys
// typed between it (Enter, Backspace) reach a text field in the order they were typed.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace pinwall {

inline constexpr int kKeyCharacter = 3;  // KeyEvent::action of a typed character

struct KeyEvent {
    int key = 0;  // the typed character's code point for kKeyCharacter
    int scancode = 0;
    int action = 0;  // 0 release, 1 press, 2 repeat (as the window system reports them), 3 character
    int mods = 0;
    uint64_t seq = 0;  // the order among all input events (keys, characters, mouse buttons, motion)
};

struct KeyTrickle {
    bool pressedSinceFrame = false;  // a press was handed on that no frame has seen yet
    std::deque<KeyEvent> waiting;    // held back, in arrival order
};

// For an event as it arrives: true when it is to be handed on now, false when it was held back.
// holdBack keeps it waiting anyway (mouse buttons that came before it have not been seen yet).
bool AdmitKeyEvent(KeyTrickle& trickle, const KeyEvent& event, bool holdBack = false);

// At the end of a frame, which has seen every press handed on so far: the held events that may be
// handed on now, in order, up to the first one at or after `before` in the order of all input.
// The rest wait for later frames.
std::vector<KeyEvent> TakeKeyEventsForFrame(KeyTrickle& trickle, uint64_t before = UINT64_MAX);

}  // namespace pinwall
