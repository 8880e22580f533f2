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

namespace pinwall {
namespace {

TEST(KeyTrickle, TypedCharactersKeepTheirPlaceBetweenTheKeys) {
    constexpr int kA = 65, kEnter = 257;
    KeyTrickle t;
    auto ch = [](int c) { return KeyEvent{c, 0, kKeyCharacter, 0}; };
    // "a", Enter, "b" typed within one wait: the first press and its character pass at once,
    // everything after the held release waits in order.
    EXPECT_TRUE(AdmitKeyEvent(t, Ev(kA, 1)));
    EXPECT_TRUE(AdmitKeyEvent(t, ch('a')));
    EXPECT_FALSE(AdmitKeyEvent(t, Ev(kA, 0)));
    EXPECT_FALSE(AdmitKeyEvent(t, Ev(kEnter, 1)));
    EXPECT_FALSE(AdmitKeyEvent(t, Ev(kEnter, 0)));
    EXPECT_FALSE(AdmitKeyEvent(t, ch('b'))) << "a character typed after Enter waits behind it";
    EXPECT_EQ(Keys(TakeKeyEventsForFrame(t)), (std::vector<int>{-kA, kEnter}));
    const std::vector<KeyEvent> next = TakeKeyEventsForFrame(t);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].action, 0);
    EXPECT_EQ(next[1].action, kKeyCharacter);
    EXPECT_EQ(next[1].key, 'b');
    EXPECT_TRUE(t.waiting.empty());
}

}  // namespace
}  // namespace pinwall

#include "app/core/mouse_trickle.h"

namespace pinwall {
namespace {

TEST(InputOrder, KeysAndClicksAreSeenInTheOrderTheyCame) {
    KeyTrickle keys;
    MouseTrickle mouse;
    // "x" typed, then a click, then Ctrl+S: the click waits for the typed key, Ctrl+S for the click.
    EXPECT_TRUE(AdmitKeyEvent(keys, {88, 0, 1, 0, mouse.nextSeq++}));
    EXPECT_FALSE(AdmitKeyEvent(keys, {88, 0, 0, 0, mouse.nextSeq++}));
    AdmitMouseEvent(mouse, {0, true, {5, 5}});
    AdmitMouseEvent(mouse, {0, false, {5, 5}});
    EXPECT_FALSE(AdmitKeyEvent(keys, {83, 0, 1, 2, mouse.nextSeq++}, !mouse.waiting.empty()));

    EXPECT_FALSE(TakeMouseFrame(mouse, keys.waiting.front().seq).down[0]) << "the release of x came first";
    EXPECT_EQ(TakeKeyEventsForFrame(keys, mouse.waiting.front().seq).size(), 1u);  // x's release only
    EXPECT_TRUE(TakeMouseFrame(mouse, keys.waiting.front().seq).down[0]);
    EXPECT_TRUE(TakeKeyEventsForFrame(keys, mouse.waiting.front().seq).empty()) << "S waits for the release";
    EXPECT_FALSE(TakeMouseFrame(mouse, keys.waiting.front().seq).down[0]);
    EXPECT_EQ(TakeKeyEventsForFrame(keys, UINT64_MAX).size(), 1u);
}

}  // namespace
}  // namespace pinwall
