#include "app/core/frame_delay.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(FrameDelay, WholeMillisecondsUpToTwoSecondsAndNothingElse) {
    EXPECT_DOUBLE_EQ(ParseFrameDelay("250"), 0.25);
    EXPECT_DOUBLE_EQ(ParseFrameDelay("0"), 0);
    EXPECT_DOUBLE_EQ(ParseFrameDelay("2000"), 2.0);
    for (const char* refused : {"", "2001", "-5", "12ms", " 5", "99999999999", "1e3"})
        EXPECT_DOUBLE_EQ(ParseFrameDelay(refused), 0) << refused;
}

}  // namespace
}  // namespace pinwall
