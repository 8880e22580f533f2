#include "ui/model_card_layout.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(ModelCardLayout, TheHintNeverCoversTheBadgeOrTheNameAndNeedsRoom) {
    const Vec2 hint{170, 67};  // three lines of 12.5 px text on their pill
    for (float s : {1.0f, 1.5f, 2.0f}) {
        for (float w = 60; w <= 900; w += 37) {
            for (float h = 40; h <= 700; h += 23) {
                const Rect card{100, 300, 100 + w * s, 300 + h * s};
                const ModelCardLayout l = LayOutModelCard(card, s, 44 * s, 13 * s, {hint.x * s, hint.y * s}, 40 * s);
                if (!l.hint) continue;
                SCOPED_TRACE(testing::Message() << w << " x " << h << " at scale " << s);
                EXPECT_FALSE(Overlaps(*l.hint, l.badge));
                if (l.label) EXPECT_FALSE(Overlaps(*l.hint, *l.label));
                EXPECT_GE(l.hint->y0, card.y0);
                EXPECT_LE(l.hint->y1, card.y1);
            }
        }
    }
    // A big card has all three; a small one keeps the badge and its name.
    EXPECT_TRUE(LayOutModelCard({0, 100, 400, 400}, 1, 44, 13, hint, 40).hint);
    const ModelCardLayout small = LayOutModelCard({0, 100, 200, 220}, 1, 44, 13, hint, 40);
    EXPECT_FALSE(small.hint);
    EXPECT_TRUE(small.label);
}

}  // namespace
}  // namespace pinwall
