// Mouse buttons pressed and released between two frames: the interface library only looks at
// which buttons are down when a frame starts, so a quick click could be seen half (a press with no
// release, until the next event) and two quick clicks as one long press. The trickle queues each
// button event with the pointer position it came with and hands each frame at most one change per
// button, in arrival order: every press and every release gets a frame of its own.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

inline constexpr int kTrickledButtons = 5;
// Two presses of a button at most this far apart in time and place make a double-click (the
// interface library's own figures).
inline constexpr double kDoubleClickSeconds = 0.30;
inline constexpr float kDoubleClickDistance = 6.0f;

struct MouseButtonEvent {
    int button = 0;
    bool pressed = false;
    Vec2 position;     // window units, where the pointer was
    uint64_t seq = 0;  // set on admission: the order among button events and pointer motion
    double time = 0;   // clock seconds when it came
};

struct PointerMotion {
    Vec2 position;
    uint64_t seq = 0;
};

struct MouseTrickle {
    Vec2 pointer;  // the latest pointer position the events told, in their order
    std::deque<MouseButtonEvent> waiting;
    bool down[kTrickledButtons] = {};
    // Pointer positions not yet handed to a frame, in order, so that a quick pen stroke keeps
    // its shape whatever the frame rate.
    std::deque<PointerMotion> motion;
    uint64_t nextSeq = 1;
    // The last press of each button that may begin a double-click, by the times the events came:
    // frames handed out one change at a time, or late, must not make or break a double-click.
    double pressTime[kTrickledButtons] = {-1e9, -1e9, -1e9, -1e9, -1e9};
    Vec2 pressAt[kTrickledButtons];
    // What the frame last taken saw of the presses (MouseFrame's pressed and doubleClicked).
    bool framePressed[kTrickledButtons] = {};
    bool frameDoubleClicked[kTrickledButtons] = {};
};

// What a frame sees of the buttons.
struct MouseFrame {
    bool down[kTrickledButtons] = {};
    bool moved = false;  // a change was taken: the pointer stands where it happened
    Vec2 position;
    bool pressed[kTrickledButtons] = {};        // a press was taken
    bool doubleClicked[kTrickledButtons] = {};  // and it was the second of a double-click
    // The positions the pointer passed with the left button down, up to the first change this
    // frame leaves for later, in order.
    std::vector<Vec2> leftDragMotion;
};

void AdmitMouseEvent(MouseTrickle& trickle, const MouseButtonEvent& event);
// A pointer position from the window system (the oldest are dropped past a few thousand).
void AdmitPointerMotion(MouseTrickle& trickle, Vec2 position);

// Takes the changes this frame may see: from the front of the queue, while each is the first
// change of its button in this frame and came before `before` in the order of all input (keys
// typed before a click are seen first).
MouseFrame TakeMouseFrame(MouseTrickle& trickle, uint64_t before = UINT64_MAX);

}  // namespace pinwall
