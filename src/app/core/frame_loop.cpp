/*
 * Decides, without waiting or drawing itself, how long a loop turn may sleep and whether it draws.
 * The caller runs DecideLoopStep, polls or waits, then passes the same decision to FinishLoopTurn;
 * the redraw counter carries over between turns.
 */
#include "app/core/frame_loop.h"

#include <algorithm>

namespace pinwall {

LoopDecision DecideLoopStep(const FrameLoopState& state, bool busy, bool pinOnTop, double untilWake) {
    LoopDecision d;
    d.poll = busy || state.redraw > 0;
    d.waitTimeout = pinOnTop ? kPinnedWaitSeconds : kIdleWaitSeconds;
    if (untilWake >= 0) d.waitTimeout = std::min(d.waitTimeout, untilWake);
    return d;
}

void AfterEventWait(FrameLoopState& state, bool pinOnTop, bool eventArrived) {
    // Overwrites the counter, so a timeout also clears it.
    state.redraw = (!pinOnTop && eventArrived) ? kFramesAfterEvent : 0;
}

bool FinishLoopTurn(FrameLoopState& state, const LoopDecision& decision, bool pinOnTop, bool eventArrived) {
    if (!decision.poll)
        AfterEventWait(state, pinOnTop, eventArrived);
    else if (eventArrived && !pinOnTop)
        RequestFrames(state);  // an event while drawing gets its frames too, not what was left
    // The current turn uses one: an event after a wait sets 3, leaving 2 for later turns.
    CountFrame(state);
    return decision.poll || eventArrived;
}

void CountFrame(FrameLoopState& state) {
    if (state.redraw > 0) --state.redraw;
}

void RequestFrames(FrameLoopState& state) { state.redraw = std::max(state.redraw, kFramesAfterEvent); }

void RequestAtLeast(FrameLoopState& state, int frames) { state.redraw = std::max(state.redraw, frames); }

float FrameDelta(double now, double previous) { return static_cast<float>(std::clamp(now - previous, 0.0, 0.1)); }

}  // namespace pinwall
