#include "app/core/frame_loop.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

// Runs turns of the loop with the given events and busy flags; returns how many frames were drawn.
int RunTurns(FrameLoopState& state, int turns, bool busy, bool pinOnTop, int eventOnTurn = -1) {
    int drawn = 0;
    for (int t = 0; t < turns; ++t) {
        LoopDecision d = DecideLoopStep(state, busy, pinOnTop);
        bool event = (t == eventOnTurn) && !d.poll;
        if (FinishLoopTurn(state, d, pinOnTop, event)) ++drawn;
    }
    return drawn;
}

TEST(FrameLoop, IdleBoardDrawsNothingWhenWaitsTimeOut) {
    FrameLoopState state;
    EXPECT_EQ(RunTurns(state, 50, false, false), 0);
    EXPECT_EQ(state.redraw, 0);
    EXPECT_EQ(RunTurns(state, 50, false, true), 0);
}

TEST(FrameLoop, AnEventDrawsThreeFramesThenIdles) {
    FrameLoopState state;
    EXPECT_EQ(RunTurns(state, 20, false, false, 5), 3);
    EXPECT_EQ(state.redraw, 0);
    LoopDecision d = DecideLoopStep(state, false, false);
    EXPECT_FALSE(d.poll);
    EXPECT_DOUBLE_EQ(d.waitTimeout, kIdleWaitSeconds);
}

TEST(FrameLoop, AnEventWhileDrawingGetsItsOwnThreeFrames) {
    // A click whose press and release arrive during the last counted frame: without more frames
    // the interface would hold the button down until the next event.
    FrameLoopState state;
    RequestAtLeast(state, 1);
    LoopDecision d = DecideLoopStep(state, false, false);
    ASSERT_TRUE(d.poll);
    EXPECT_TRUE(FinishLoopTurn(state, d, false, true));
    EXPECT_EQ(RunTurns(state, 10, false, false), 2) << "three frames in all, the event's own included";
}

TEST(FrameLoop, AWakeTimeShortensTheWait) {
    FrameLoopState state;
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, false, false, 0.2).waitTimeout, 0.2);
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, false, false, 3.0).waitTimeout, kIdleWaitSeconds);
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, false, true, 0.2).waitTimeout, kPinnedWaitSeconds);
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, false, false, -1).waitTimeout, kIdleWaitSeconds) << "no wake time";
}

TEST(FrameLoop, BusyDrawsEveryTurnAndPinnedModeWaitsBriefly) {
    FrameLoopState state;
    EXPECT_EQ(RunTurns(state, 10, true, false), 10);
    EXPECT_DOUBLE_EQ(DecideLoopStep(state, false, true).waitTimeout, kPinnedWaitSeconds);
    // In pin-on-top mode an event draws its own frame but does not queue more.
    EXPECT_EQ(RunTurns(state, 10, false, true, 2), 1);
}

TEST(FrameLoop, RequestsRaiseButNeverLowerTheCounter) {
    FrameLoopState state;
    RequestAtLeast(state, 2);
    EXPECT_EQ(state.redraw, 2);
    RequestFrames(state);
    EXPECT_EQ(state.redraw, 3);
    RequestAtLeast(state, 2);
    EXPECT_EQ(state.redraw, 3);
    EXPECT_EQ(RunTurns(state, 10, false, false), 3);
}

TEST(FrameLoop, FrameDeltaIsCapped) {
    EXPECT_FLOAT_EQ(FrameDelta(10.0, 9.99), 0.01f);
    EXPECT_FLOAT_EQ(FrameDelta(10.0, 2.0), 0.1f);
    EXPECT_FLOAT_EQ(FrameDelta(1.0, 2.0), 0.0f);
}

}  // namespace
}  // namespace pinwall
