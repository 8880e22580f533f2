#include "app/core/key_trickle.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

constexpr int kShift = 340, kK = 75, kJ = 74;

KeyEvent Ev(int key, int action) { return {key, 0, action, 0}; }

std::vector<int> Keys(const std::vector<KeyEvent>& events) {
    std::vector<int> out;
    for (const KeyEvent& e : events) out.push_back(e.action == 0 ? -e.key : e.key);
    return out;
}

TEST(KeyTrickle, ATapBetweenFramesIsSpreadOverFrames) {
    KeyTrickle t;
    // Shift+K arrives as four events within one wait: the presses pass, the releases wait.
    EXPECT_TRUE(AdmitKeyEvent(t, Ev(kShift, 1)));
    EXPECT_TRUE(AdmitKeyEvent(t, Ev(kK, 1)));
    EXPECT_FALSE(AdmitKeyEvent(t, Ev(kK, 0)));
    EXPECT_FALSE(AdmitKeyEvent(t, Ev(kShift, 0))) << "later events keep their order behind a held one";
    // The frame sees Shift and K down together; the next frame gets both releases.
    EXPECT_EQ(Keys(TakeKeyEventsForFrame(t)), (std::vector<int>{-kK, -kShift}));
    EXPECT_TRUE(t.waiting.empty());

    // Shift held since an earlier frame, then K pressed and both let go in one wait: the frame
    // must still see Shift down with K.
    EXPECT_TRUE(AdmitKeyEvent(t, Ev(kShift, 1)));
    TakeKeyEventsForFrame(t);
    EXPECT_TRUE(AdmitKeyEvent(t, Ev(kK, 1)));
    EXPECT_FALSE(AdmitKeyEvent(t, Ev(kShift, 0)));
    EXPECT_FALSE(AdmitKeyEvent(t, Ev(kK, 0)));
    EXPECT_EQ(Keys(TakeKeyEventsForFrame(t)), (std::vector<int>{-kShift, -kK}));
}

TEST(KeyTrickle, RepeatedTapsTakeOneFrameEachAndHeldKeysPassAtOnce) {
    KeyTrickle t;
    for (int i = 0; i < 2; ++i) {
        AdmitKeyEvent(t, Ev(kK, 1));
        AdmitKeyEvent(t, Ev(kK, 0));
    }
    // Frame 1 saw the first press; then release + second press; then the last release.
    EXPECT_EQ(Keys(TakeKeyEventsForFrame(t)), (std::vector<int>{-kK, kK}));
    EXPECT_EQ(Keys(TakeKeyEventsForFrame(t)), (std::vector<int>{-kK}));
    EXPECT_TRUE(TakeKeyEventsForFrame(t).empty());

    // A key held across a frame is released at once; repeats and other keys are never held.
    EXPECT_TRUE(AdmitKeyEvent(t, Ev(kJ, 1)));
    TakeKeyEventsForFrame(t);
    EXPECT_TRUE(AdmitKeyEvent(t, Ev(kJ, 2)));
    EXPECT_TRUE(AdmitKeyEvent(t, Ev(kJ, 0)));
    EXPECT_TRUE(t.waiting.empty());
}

}  // namespace
}  // namespace pinwall
