#include "app/core/frame_loop.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

// A board that changes on every turn, and one that changes only on events.
constexpr double kBusy = 0, kIdle = kNoChange;

// Runs turns of the loop with the given events; returns how many frames were drawn.
int RunTurns(FrameLoopState& state, int turns, double untilChange, bool pinOnTop, int eventOnTurn = -1) {
    int drawn = 0;
    for (int t = 0; t < turns; ++t) {
        LoopDecision d = DecideLoopStep(state, untilChange, pinOnTop);
        LoopWake wake;
        wake.input = (t == eventOnTurn) && !d.poll;
        if (FinishLoopTurn(state, d, pinOnTop, wake)) ++drawn;
    }
    return drawn;
}

TEST(FrameLoop, IdleBoardDrawsNothingWhenWaitsTimeOut) {
    FrameLoopState state;
    EXPECT_EQ(RunTurns(state, 50, kIdle, false), 0);
    EXPECT_EQ(state.redraw, 0);
    EXPECT_EQ(RunTurns(state, 50, kIdle, true), 0);
}

TEST(FrameLoop, AnEventDrawsThreeFramesThenIdles) {
    FrameLoopState state;
    EXPECT_EQ(RunTurns(state, 20, kIdle, false, 5), 3);
    EXPECT_EQ(state.redraw, 0);
    LoopDecision d = DecideLoopStep(state, kIdle, false);
    EXPECT_FALSE(d.poll);
    EXPECT_DOUBLE_EQ(d.waitTimeout, kIdleWaitSeconds);
}

TEST(FrameLoop, AnEventWhileDrawingGetsItsOwnThreeFrames) {
    // A click whose press and release arrive during the last counted frame: without more frames
    // the interface would hold the button down until the next event.
    FrameLoopState state;
    RequestAtLeast(state, 1);
    LoopDecision d = DecideLoopStep(state, kIdle, false);
    ASSERT_TRUE(d.poll);
    EXPECT_TRUE(FinishLoopTurn(state, d, false, LoopWake{true}));
    EXPECT_EQ(RunTurns(state, 10, kIdle, false), 2) << "three frames in all, the event's own included";
}

TEST(FrameLoop, AWakeTimeShortensTheWait) {
    FrameLoopState state;
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, kIdle, false, 0.2).waitTimeout, 0.2);
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, kIdle, false, 3.0).waitTimeout, kIdleWaitSeconds);
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, kIdle, true, 0.2).waitTimeout, kPinnedWaitSeconds);
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, kIdle, false, -1).waitTimeout, kIdleWaitSeconds) << "no wake time";
}

TEST(FrameLoop, BusyDrawsEveryTurnAndPinnedModeWaitsBriefly) {
    FrameLoopState state;
    EXPECT_EQ(RunTurns(state, 10, kBusy, false), 10);
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, kIdle, true).waitTimeout, kPinnedWaitSeconds);
    // In pin-on-top mode an event draws its own frame but does not queue more.
    EXPECT_EQ(RunTurns(state, 10, kIdle, true, 2), 1);
}

// A change due later (the next video frame, GIF frame or animation step) is waited for in the
// event wait, and the turn that reaches it draws exactly one frame, without the three frames an
// input event gets; a wait that times out with nothing due draws nothing.
TEST(FrameLoop, ADueChangeIsWaitedForAndDrawsOneFrame) {
    FrameLoopState state;
    const LoopDecision d = DecideLoopStep(state, 1.0 / 30, false);
    EXPECT_FALSE(d.poll) << "a change due later does not poll";
    EXPECT_DOUBLE_EQ(d.waitTimeout, 1.0 / 30);
    EXPECT_TRUE(d.drawWhenDue);
    LoopWake due;
    due.due = true;
    EXPECT_TRUE(FinishLoopTurn(state, d, false, due));
    EXPECT_EQ(state.redraw, 0) << "no frames after a due change";
    // A change further off than the idle wait: the wait times out first and draws nothing.
    const LoopDecision far = DecideLoopStep(state, 2.0, false);
    EXPECT_DOUBLE_EQ(far.waitTimeout, kIdleWaitSeconds);
    EXPECT_FALSE(far.drawWhenDue);
    EXPECT_FALSE(FinishLoopTurn(state, far, false, due));
    // The earlier of a change and the interface's wake time ends the wait.
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, 0.3, false, 0.1).waitTimeout, 0.1);
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, 0.05, false, 0.1).waitTimeout, 0.05);
}

// A wake-up posted by another thread (a video decoder with a new frame) draws one frame: thirty
// frames a second from a 30 fps video, not four times as many.
TEST(FrameLoop, APostedWakeDrawsOneFrameOnly) {
    FrameLoopState state;
    int drawn = 0;
    for (int frame = 0; frame < 30; ++frame) {
        LoopDecision d = DecideLoopStep(state, kIdle, false);
        ASSERT_FALSE(d.poll);
        LoopWake posted;
        posted.posted = true;
        drawn += FinishLoopTurn(state, d, false, posted) ? 1 : 0;
        for (int idle = 0; idle < 3; ++idle) {  // the wait until the next frame times out or is spurious
            d = DecideLoopStep(state, kIdle, false);
            drawn += FinishLoopTurn(state, d, false, LoopWake{}) ? 1 : 0;
        }
    }
    EXPECT_EQ(drawn, 30);
}

TEST(FrameLoop, PacingWaitsOneRefreshAfterTheLastFrame) {
    EXPECT_NEAR(UntilPacedFrame(10.0, 10.0, 1.0 / 60), 1.0 / 60, 1e-12);
    EXPECT_NEAR(UntilPacedFrame(10.01, 10.0, 1.0 / 60), 1.0 / 60 - 0.01, 1e-12);
    EXPECT_DOUBLE_EQ(UntilPacedFrame(10.5, 10.0, 1.0 / 60), 0.0) << "overdue: at once";
    EXPECT_DOUBLE_EQ(EarlierChange(kNoChange, kNoChange), kNoChange);
    EXPECT_DOUBLE_EQ(EarlierChange(kNoChange, 0.2), 0.2);
    EXPECT_DOUBLE_EQ(EarlierChange(0.3, 0.2), 0.2);
    EXPECT_DOUBLE_EQ(EarlierChange(0.0, kNoChange), 0.0);
}

TEST(FrameLoop, RequestsRaiseButNeverLowerTheCounter) {
    FrameLoopState state;
    RequestAtLeast(state, 2);
    EXPECT_EQ(state.redraw, 2);
    RequestFrames(state);
    EXPECT_EQ(state.redraw, 3);
    RequestAtLeast(state, 2);
    EXPECT_EQ(state.redraw, 3);
    EXPECT_EQ(RunTurns(state, 10, kIdle, false), 3);
}

TEST(FrameLoop, FrameDeltaIsCapped) {
    EXPECT_FLOAT_EQ(FrameDelta(10.0, 9.99), 0.01f);
    EXPECT_FLOAT_EQ(FrameDelta(10.0, 2.0), 0.1f);
    EXPECT_FLOAT_EQ(FrameDelta(1.0, 2.0), 0.0f);
}

}  // namespace
}  // namespace pinwall
