// The window chrome's arithmetic: tab widths, sliding and dragging tabs, titles that fit, the
// resize border and auto-hide.
#include "ui/top_bar_layout.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(TopBarLayout, TabsShareTheStripBetween120And220) {
    const float W = 1280;
    EXPECT_FLOAT_EQ(LayoutTopBar(W, 1, 1).tabWidth, 220) << "one tab";
    EXPECT_FLOAT_EQ(LayoutTopBar(W, 1, 0).tabWidth, 220) << "at least one counted";
    EXPECT_FLOAT_EQ(LayoutTopBar(W, 1, 20).tabWidth, 120) << "twenty tabs run under the right-hand group";
    const TopBarLayout l = LayoutTopBar(W, 1, 5);
    EXPECT_FLOAT_EQ(l.rightX, W - 138 - 18 - 1 - 120 + 2);
    EXPECT_FLOAT_EQ(l.tabWidth, (l.rightX - 12 - 44 - 34 - 30) / 5);
    EXPECT_FLOAT_EQ(l.stripEnd, 44 + 5 * l.tabWidth);
    EXPECT_FLOAT_EQ(LayoutTopBar(W, 2, 1).tabWidth, 440) << "scaled";
}

TEST(TopBarLayout, TabsSlideAndSnap) {
    // One 1/60 s frame covers 30 % of the remaining distance.
    EXPECT_FLOAT_EQ(StepTabX(0, 100, 1.0f / 60), 30);
    EXPECT_FLOAT_EQ(StepTabX(99.7f, 100, 1.0f / 60), 100) << "snaps within half a pixel";
    EXPECT_FLOAT_EQ(StepTabX(0, 100, 1), 100) << "a long frame lands at once";
    EXPECT_FLOAT_EQ(StepTabX(0, 100, 0), 0) << "held still";
}

TEST(TopBarLayout, DraggedTabSlotsAndTheTearOffBand) {
    const TopBarLayout l = LayoutTopBar(1280, 1, 4);
    const float w = l.tabWidth;
    // The second argument is where the tab was grabbed, so its left edge is at 54 - 10 = 44, the
    // start of slot 0.
    EXPECT_EQ(DragTargetSlot(44 + 10, 10, l, 1, 4), 0);
    EXPECT_EQ(DragTargetSlot(44 + w * 2 + 10, 10, l, 1, 4), 2);
    // Four tabs are 220 wide, so the left edge lies 352 / 220 = 1.6 slots in and rounds to 2.
    EXPECT_EQ(DragTargetSlot(44 + w * 1.6f, 0, l, 1, 4), 2) << "past half of the next slot";
    EXPECT_EQ(DragTargetSlot(-500, 0, l, 1, 4), 0);
    EXPECT_EQ(DragTargetSlot(5000, 0, l, 1, 4), 3);
    EXPECT_TRUE(InTabBand(100, -10, 1280, 1)) << "10 above the top still reorders";
    EXPECT_FALSE(InTabBand(100, -20, 1280, 1)) << "20 above tears off";
    EXPECT_FALSE(InTabBand(100, 80, 1280, 1)) << "80 below tears off";
    EXPECT_TRUE(InTabBand(1290, 30, 1280, 1));
    EXPECT_FALSE(InTabBand(1300, 30, 1280, 1));
}

TEST(TopBarLayout, TitlesLoseWholeCharactersFromTheirEnd) {
    auto byBytes = [](std::string_view t) { return static_cast<float>(t.size()); };  // one unit per byte
    EXPECT_EQ(FitTitle("board.wall", 20, byBytes), "board.wall");
    // The ellipsis takes 3 bytes here, so 5 + 3 just fits in 8.
    EXPECT_EQ(FitTitle("board.wall", 8, byBytes), "board\xE2\x80\xA6");
    // "ab" + U+00E9 (2 bytes) + U+4E2D (3 bytes): the wide character goes at once, never half.
    const std::string mixed = "ab\xC3\xA9\xE4\xB8\xAD\xE4\xB8\xAD";
    EXPECT_EQ(FitTitle(mixed, 10, byBytes), mixed);
    EXPECT_EQ(FitTitle(mixed, 7, byBytes), "ab\xC3\xA9\xE2\x80\xA6");
    // Keeping the two-byte character would need 4 + 3 = 7, so it goes too.
    EXPECT_EQ(FitTitle(mixed, 6, byBytes), "ab\xE2\x80\xA6");
    // Down to the first character, then it stands alone without the ellipsis.
    EXPECT_EQ(FitTitle("\xE4\xB8\xAD\xE4\xB8\xAD", 4, byBytes), "\xE4\xB8\xAD");
    EXPECT_EQ(FitTitle("xyz", 1, byBytes), "x");
    EXPECT_EQ(FitTitle("", 0, byBytes), "");
}

TEST(TopBarLayout, ResizeBorderEdgesCombineAtCorners) {
    struct Case {
        float x, y;
        int edges;
    };
    // Edges are bits: 1 left, 2 right, 4 top, 8 bottom, so the top-left corner gives 5. The border
    // ends before 6, and a point outside the window gives 0.
    const Case cases[] = {{3, 300, 1},     {1277, 300, 2}, {640, 2, 4},  {640, 797, 8}, {2, 2, 5},
                          {1279, 799, 10}, {640, 400, 0},  {-1, 300, 0}, {6, 300, 0}};
    for (const Case& c : cases) EXPECT_EQ(ResizeEdgesAt(c.x, c.y, 1280, 800, 1), c.edges) << c.x << "," << c.y;
    EXPECT_EQ(ResizeEdgesAt(10, 300, 1280, 800, 2), 1) << "scaled border";
}

TEST(TopBarLayout, BarAndRailHideOnlyWhenNothingNeedsThem) {
    TopBarHideInputs bar;
    bar.autoHide = true;
    bar.boardHasItems = true;
    EXPECT_FALSE(TopBarShown(bar));
    // Each entry changes one input of the hidden baseline, and that alone must show the bar. The
    // unary plus turns the lambdas into plain function pointers, giving the list a single element
    // type.
    for (auto set :
         {+[](TopBarHideInputs& b) { b.autoHide = false; }, +[](TopBarHideInputs& b) { b.pointerNearTop = true; },
          +[](TopBarHideInputs& b) { b.boardHasItems = false; }, +[](TopBarHideInputs& b) { b.screenshot = true; },
          +[](TopBarHideInputs& b) { b.panelOpen = true; }, +[](TopBarHideInputs& b) { b.recentPassThrough = true; },
          +[](TopBarHideInputs& b) { b.tabDragged = true; }, +[](TopBarHideInputs& b) { b.tabCount = 2; }}) {
        TopBarHideInputs in = bar;
        set(in);
        EXPECT_TRUE(TopBarShown(in));
    }
    RailHideInputs rail;
    rail.autoHide = true;
    rail.topBarFade = 0;
    rail.boardEmpty = false;
    EXPECT_FALSE(RailShown(rail));
    rail.topBarFade = 1;
    EXPECT_TRUE(RailShown(rail)) << "shown while the bar is fully shown";
    rail.topBarFade = 0;
    rail.boardEmpty = true;
    EXPECT_TRUE(RailShown(rail)) << "an empty board keeps both";
    // The fade moves 14 per second at a constant rate, so one frame takes 1 to about 0.767.
    EXPECT_FLOAT_EQ(StepFade(1, 0, 1.0f / 60), 1 - 14.0f / 60);
    EXPECT_FLOAT_EQ(StepFade(0.995f, 1, 0), 1) << "snaps within 0.01";
}

}  // namespace
}  // namespace pinwall
