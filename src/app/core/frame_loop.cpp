#include "app/core/frame_loop.h"

#include <algorithm>

namespace pinwall {

LoopDecision DecideLoopStep(const FrameLoopState& state, double untilChange, bool pinOnTop, double untilWake) {
    LoopDecision d;
    d.poll = untilChange == 0 || state.redraw > 0;
    d.waitTimeout = pinOnTop ? kPinnedWaitSeconds : kIdleWaitSeconds;
    const double due = EarlierChange(untilChange, untilWake < 0 ? kNoChange : untilWake);
    if (due >= 0 && due <= d.waitTimeout) {
        d.waitTimeout = due;
        d.drawWhenDue = true;
    }
    return d;
}

void AfterEventWait(FrameLoopState& state, bool pinOnTop, bool inputArrived) {
    state.redraw = (!pinOnTop && inputArrived) ? kFramesAfterEvent : 0;
}

bool FinishLoopTurn(FrameLoopState& state, const LoopDecision& decision, bool pinOnTop, const LoopWake& wake) {
    if (!decision.poll)
        AfterEventWait(state, pinOnTop, wake.input);
    else if (wake.input && !pinOnTop)
        RequestFrames(state);  // an event while drawing gets its frames too, not what was left
    CountFrame(state);
    return decision.poll || wake.input || wake.posted || (decision.drawWhenDue && wake.due);
}

double UntilPacedFrame(double now, double lastFrame, double frameSeconds) {
    return std::max(0.0, lastFrame + frameSeconds - now);
}

double EarlierChange(double a, double b) {
    if (a < 0) return b < 0 ? kNoChange : b;
    if (b < 0) return a;
    return std::min(a, b);
}

void CountFrame(FrameLoopState& state) {
    if (state.redraw > 0) --state.redraw;
}

void RequestFrames(FrameLoopState& state) { state.redraw = std::max(state.redraw, kFramesAfterEvent); }

void RequestAtLeast(FrameLoopState& state, int frames) { state.redraw = std::max(state.redraw, frames); }

float FrameDelta(double now, double previous) { return static_cast<float>(std::clamp(now - previous, 0.0, 0.1)); }

}  // namespace pinwall
