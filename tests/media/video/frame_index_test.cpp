#include "media/video/frame_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pinwall {
namespace {

// The wait until a GIF shows its next frame ends just past the boundary FrameIndexAt uses, so
// the frame drawn then shows the next picture; the last frame is followed by the first.
TEST(SecondsToNextFrame, EndsJustPastEachBoundary) {
    const std::vector<int32_t> delays = {100, 100, 50, 100};
    for (double t : {0.0, 0.05, 0.0999, 0.1, 0.1501, 0.2, 0.249, 0.3, 0.3499, 35.02, 7.7777}) {
        const double wait = SecondsToNextFrame(delays, 350, t);
        ASSERT_GT(wait, 0) << t;
        ASSERT_LE(wait, 0.1 + 0.001) << t;
        const int now = FrameIndexAt(delays, 350, 3, t);
        EXPECT_NE(FrameIndexAt(delays, 350, 3, t + wait), now) << t;
        EXPECT_EQ(FrameIndexAt(delays, 350, 3, t + wait - 0.001), now) << t << ": not a frame early";
    }
    EXPECT_NEAR(SecondsToNextFrame(delays, 350, 0.32), 0.03, 0.001) << "from the last frame to the first";
}

TEST(SecondsToNextFrame, StillPicturesNeverChange) {
    EXPECT_LT(SecondsToNextFrame({100}, 100, 0.5), 0);
    EXPECT_LT(SecondsToNextFrame({0, 0}, 0, 0.5), 0);
    EXPECT_LT(SecondsToNextFrame({100, 100}, 200, std::nan("")), 0);
}

}  // namespace
}  // namespace pinwall
