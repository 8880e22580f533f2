// The idle rule of the frame loop: draw when something changes, and otherwise sleep in the event
// wait until the next change is due (a video frame, a GIF frame, an animation step) or an event.
#pragma once

namespace pinwall {

struct FrameLoopState {
    int redraw = 0;  // frames still to draw without waiting
};

// What one turn of the loop does before drawing.
struct LoopDecision {
    bool poll = false;         // poll events and draw at once
    double waitTimeout = 0.0;  // otherwise: wait for events at most this long (seconds)
    bool drawWhenDue = false;  // the wait ends when a change is due: draw then even without an event
};

// What ended the wait, or came in while polling.
struct LoopWake {
    bool input = false;   // a window event: input, a drop, a resize
    bool posted = false;  // a wake-up posted by another thread (a decoded video frame, a load)
    bool due = false;     // the time the decision waited for has come
};

constexpr double kIdleWaitSeconds = 0.5;
constexpr double kPinnedWaitSeconds = 0.05;
constexpr int kFramesAfterEvent = 3;
// Nothing changes on its own.
constexpr double kNoChange = -1;
// The display's refresh when it is not known.
constexpr double kDefaultFrameSeconds = 1.0 / 60.0;

// untilChange: seconds until the board next changes on its own (0: at once; kNoChange: never).
// untilWake: seconds until a frame the interface asked for (a tooltip's delay), negative for none.
// The wait ends at the earlier of the two.
LoopDecision DecideLoopStep(const FrameLoopState& state, double untilChange, bool pinOnTop, double untilWake = -1);

// After the event wait returned. Only a window event asks for more frames; a wake-up posted by
// another thread or a due change draws its one frame, and a wait that merely timed out nothing.
void AfterEventWait(FrameLoopState& state, bool pinOnTop, bool inputArrived);

// Finishes one turn after polling or waiting: applies the wait's outcome and uses up one frame of
// the counter. Returns whether this turn draws a frame.
bool FinishLoopTurn(FrameLoopState& state, const LoopDecision& decision, bool pinOnTop, const LoopWake& wake);

// Seconds until a frame paced at the display's refresh may be drawn: never before one refresh
// interval after the previous frame, at once when that has passed.
double UntilPacedFrame(double now, double lastFrame, double frameSeconds);

// The earlier of two changes (kNoChange for none).
double EarlierChange(double a, double b);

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
