#include "ui/item_toolbar.h"

#include <gtest/gtest.h>

#include "board/camera.h"

namespace pinwall {
namespace {

TEST(ItemToolbar, SitsUnderTheSelectionOrAboveItNearTheBottom) {
    const float W = 1280, H = 800;
    struct Case {
        Rect selection;
        float s;
        Vec2 expected;  // top-left of a 400 x 40 bar
    } cases[] = {
        {{400, 100, 800, 500}, 1, {400, 510}},           // under, centred
        {{400, 60, 800, 745}, 1, {400, 50}},             // too low: above, but not above 50
        {{400, 400, 800, 760}, 1, {400, 350}},           // above the selection's top
        {{400, 100, 800, 760}, 2, {400, 100}},           // 10 s and 50 s grow with the scale
        {{-300, 100, 100, 300}, 1, {8, 310}},            // kept 8 inside the left edge
        {{1200, 100, 1500, 300}, 1, {1280 - 408, 310}},  // and the right edge
    };
    // The first case centres the bar at 600 - 200 = 400 and puts it 10 below 500. In the second, a
    // bar at 755 would end at 795, too close to the bottom at 800; above would be 60 - 40 - 10 =
    // 10, which is raised to 50. At scale 2 the same sum gives 100 - 40 - 20 = 40, raised to 100.
    for (const Case& c : cases) {
        const Vec2 at = PlaceItemToolbar(c.selection, 400, 40, W, H, c.s);
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.selection.x0 << "," << c.selection.y1 << " s " << c.s;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.selection.x0 << "," << c.selection.y1 << " s " << c.s;
    }
}

// A bar the pointer rests on stays where it is while its item grows under it (Bigger, a font),
// and follows the item again once the pointer has left or another item has the bar.
TEST(ItemToolbar, StaysPutWhileHeldForTheSameItem) {
    ToolbarState state;
    const Vec2 first = PlaceItemToolbar({400, 100, 800, 500}, 400, 40, 1280, 800, 1);
    state.held = true, state.heldItem = 7, state.heldAt = first;
    const Vec2 grown = PlaceItemToolbar({400, 100, 880, 560}, 400, 40, 1280, 800, 1);
    ASSERT_NE(grown.y, first.y);
    EXPECT_EQ(KeepHeldToolbar(state, grown, 7).y, first.y);
    EXPECT_EQ(KeepHeldToolbar(state, grown, 7).x, first.x);
    EXPECT_EQ(KeepHeldToolbar(state, grown, 8).y, grown.y) << "another item's bar";
    state.held = false;
    EXPECT_EQ(KeepHeldToolbar(state, grown, 7).y, grown.y) << "the pointer has left";
}

TEST(ItemToolbar, ShowsForOneModelVideoOrPlayingPictureOnScreen) {
    Board board;
    board.camera.viewW = 1000;
    board.camera.viewH = 800;
    Item model;
    model.kind = ItemKind::Model;
    model.w = model.h = 100;
    const uint64_t noModelAsset = board.Add(model)->id;
    Item drawing;
    drawing.kind = ItemKind::Drawing;
    drawing.w = drawing.h = 50;
    const uint64_t scribble = board.Add(drawing)->id;
    EXPECT_EQ(ToolbarKindFor(board, {}), ToolbarKind::None);
    EXPECT_EQ(ToolbarKindFor(board, {scribble}), ToolbarKind::None);
    EXPECT_EQ(ToolbarKindFor(board, {noModelAsset}), ToolbarKind::None) << "a model without a mesh";
    EXPECT_EQ(ToolbarKindFor(board, {noModelAsset, scribble}), ToolbarKind::Selection) << "two items share one bar";

    // A rotated item's on-screen box holds its turned corners.
    Item turned = drawing;
    // A nearly flat item makes the quarter turn easy to see: 100 wide by 0.001 high must come out
    // about 0 wide and 100 high.
    turned.w = 100;
    turned.h = 0.001f;
    turned.rotation = 3.14159265f / 2;
    const uint64_t id = board.Add(turned)->id;
    const std::optional<Rect> box = SelectionOnScreen(board, {id});
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->Height(), 100, 0.01);
    EXPECT_NEAR(box->Width(), 0, 0.01);
    EXPECT_TRUE(BoxInWindow(*box, 1000, 800));
    // Find gives access to the board's own item, so this moves it in place, far to the right of
    // the 1000-wide view.
    board.Find(id)->x = 5000;
    EXPECT_FALSE(BoxInWindow(*SelectionOnScreen(board, {id}), 1000, 800));
    // An id that is not on the board yields no box, so the optional has to be tested before use.
    EXPECT_FALSE(SelectionOnScreen(board, {999}));
}

TEST(ItemToolbar, PlayTimes) {
    EXPECT_EQ(PlayTimeLabel(0), "0:00");
    EXPECT_EQ(PlayTimeLabel(59.9), "0:59");
    EXPECT_EQ(PlayTimeLabel(61), "1:01");
    // Minutes do not roll over into hours: 3725 = 62 * 60 + 5. Fractions of a second are dropped,
    // not rounded.
    EXPECT_EQ(PlayTimeLabel(3725), "62:05");
    EXPECT_EQ(PlayTimeLabel(-4), "0:00");
    EXPECT_EQ(PlayTimeLabel(std::nan("")), "0:00");
}

}  // namespace
}  // namespace pinwall
