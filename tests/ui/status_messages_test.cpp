#include "ui/status_messages.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(StatusMessages, AFifthMessagePushesTheOldestOut) {
    std::vector<StatusMessage> m;
    for (int i = 0; i < 5; ++i) PushStatus(m, "m" + std::to_string(i), i == 4);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m.front().text, "m1");
    EXPECT_TRUE(m.back().error);
}

TEST(StatusMessages, AgeAndFade) {
    std::vector<StatusMessage> m;
    PushStatus(m, "a", false);
    AgeStatus(m, 1.0f);
    PushStatus(m, "b", false);
    AgeStatus(m, 1.85f);  // a is 2.85 s old: gone; b is 1.85 s old
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "b");
    EXPECT_FLOAT_EQ(StatusAlpha(0), 0);
    // Opacity is half at 1/16 s, full at 1 s and half again 1/6 s before 2.8 s.
    EXPECT_FLOAT_EQ(StatusAlpha(1.0f / 16), 0.5f);
    EXPECT_FLOAT_EQ(StatusAlpha(1.0f), 1);
    EXPECT_NEAR(StatusAlpha(2.8f - 1.0f / 6), 0.5f, 1e-4f);
}

TEST(StatusMessages, StandingMessagesNeedNoFramesUntilTheirFadeOut) {
    std::vector<StatusMessage> m;
    EXPECT_LT(StatusSecondsToNextChange(m), 0) << "no message, nothing to draw";
    PushStatus(m, "a", false);
    EXPECT_EQ(StatusSecondsToNextChange(m), 0) << "fading in";
    AgeStatus(m, 1.0f);
    EXPECT_NEAR(StatusSecondsToNextChange(m), 2.8 - 1.0 / 3 - 1.0, 1e-5);
    PushStatus(m, "b", false);
    EXPECT_EQ(StatusSecondsToNextChange(m), 0) << "the new one fades in";
    AgeStatus(m, 0.5f);  // a at 1.5 s, b at 0.5 s: a fades out first
    EXPECT_NEAR(StatusSecondsToNextChange(m), 2.8 - 1.0 / 3 - 1.5, 1e-5);
    EXPECT_NEAR(StatusSecondsToNextChange(m, 0.75), 2.8 - 1.0 / 3 - 2.25, 1e-5) << "time passed unaged";
    EXPECT_EQ(StatusSecondsToNextChange(m, 1.0), 0) << "a is fading out by now";
    AgeStatus(m, 1.0f);  // a at 2.5 s is fading out
    EXPECT_EQ(StatusSecondsToNextChange(m), 0);
}

}  // namespace
}  // namespace pinwall

#include "ui/loading_card.h"

namespace pinwall {
namespace {

TEST(LoadingCard, TitleFractionAndName) {
    EXPECT_EQ(LoadingTitle(1, 0), "Loading");
    // The title counts the file in progress, so 3 done reads as 4, but it stops at the total: 12
    // done is not shown as 13.
    EXPECT_EQ(LoadingTitle(12, 3), "Loading  4 / 12");
    EXPECT_EQ(LoadingTitle(12, 12), "Loading  12 / 12");
    // One finished file plus half of the next gives 1.5 / 4. A total of 0 must not divide by zero,
    // and the result stays at most 1.
    EXPECT_FLOAT_EQ(LoadingFraction(4, 1, 0.5f), 0.375f);
    EXPECT_FLOAT_EQ(LoadingFraction(0, 0, 2.0f), 1.0f);
    EXPECT_EQ(ShortenedFileName(std::string(34, 'a')), std::string(34, 'a'));
    // Names may have 34 characters; longer ones keep 31 and add three dots, again 34.
    EXPECT_EQ(ShortenedFileName(std::string(35, 'a')), std::string(31, 'a') + "...");
}

}  // namespace
}  // namespace pinwall
