// The idle rule of the frame loop: draw while something moves, otherwise sleep in the event wait.
#pragma once

namespace pinwall {

struct FrameLoopState {
    int redraw = 0;  // frames still to draw without waiting
};

// What one turn of the loop does before drawing.
struct LoopDecision {
    bool poll = false;         // poll events and draw at once
    double waitTimeout = 0.0;  // otherwise: wait for events at most this long (seconds)
};

constexpr double kIdleWaitSeconds = 0.5;
constexpr double kPinnedWaitSeconds = 0.05;
constexpr int kFramesAfterEvent = 3;

// untilWake: seconds until a frame the interface asked for (a tooltip's delay), negative for none;
// the wait ends by then.
LoopDecision DecideLoopStep(const FrameLoopState& state, bool busy, bool pinOnTop, double untilWake = -1);

// After the event wait returned. Only a real event (input, a drop, a wake-up posted by another
// thread) asks for more frames; a wait that merely timed out draws nothing.
void AfterEventWait(FrameLoopState& state, bool pinOnTop, bool eventArrived);

// Finishes one turn after polling or waiting: applies the wait's outcome and uses up one frame of
// the counter. Returns whether this turn draws a frame.
bool FinishLoopTurn(FrameLoopState& state, const LoopDecision& decision, bool pinOnTop, bool eventArrived);

// Step 4 of the loop: one frame of the counter is used up.
void CountFrame(FrameLoopState& state);

// Anything that changed outside the idle rule's conditions asks for three more frames.
void RequestFrames(FrameLoopState& state);

// Pin-on-top hover tracking asks for at least two frames.
void RequestAtLeast(FrameLoopState& state, int frames);

// Frame time handed to Frame: the time since the last frame, capped so a long wait does not
// make animations jump.
float FrameDelta(double now, double previous);

}  // namespace pinwall
