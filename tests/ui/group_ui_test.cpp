#include "ui/group_ui.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(GroupNavigator, OpensNearTheRightEdgeAndStaysOpenWhileItsPanelIsHovered) {
    const float W = 1280, H = 800;
    struct Case {
        Vec2 mouse;
        float s;
        bool hoveredBefore;
        bool open;
    } cases[] = {
        {{1250, 400}, 1, false, true},     // within 70 of the edge
        {{1200, 400}, 1, false, false},    // 80 away
        {{1200, 400}, 1, true, true},      // the panel kept it open: within 300
        {{900, 400}, 1, true, false},      // 380 away: closes even when hovered
        {{1250, 30}, 1, false, false},     // in the top bar
        {{1250, 770}, 1, false, false},    // below H − 40
        {{1150, 400}, 2, false, true},     // 130 away at scale 2 (140)
        {{-3.0e38f, 400}, 1, true, false}  // no pointer
    };
    for (const Case& c : cases)
        EXPECT_EQ(NavigatorWantsOpen(c.mouse, W, H, c.s, c.hoveredBefore), c.open)
            << c.mouse.x << "," << c.mouse.y << " s " << c.s;
}

TEST(GroupNavigator, FadeEasesTowardItsTargetAndSnapsAtTheEnd) {
    EXPECT_FLOAT_EQ(StepNavigatorFade(0, 1, 1.0f / 32), 0.5f);
    EXPECT_FLOAT_EQ(StepNavigatorFade(0.995f, 1, 0.001f), 1.0f) << "snaps within 0.01";
    EXPECT_FLOAT_EQ(StepNavigatorFade(0.6f, 0, 1), 0.0f) << "a long frame goes all the way";
    EXPECT_FLOAT_EQ(StepNavigatorFade(0.3f, 1, 0), 0.3f) << "no time, no change";
}

}  // namespace
}  // namespace pinwall
