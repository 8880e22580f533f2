#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "board/board.h"
#include "board/stroke_data.h"

namespace pinwall {
namespace {

Item Box(uint8_t kind, float x, float y, float w, float h, float rotation = 0) {
    Item item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.w = w;
    item.h = h;
    item.rotation = rotation;
    return item;
}

// A drawing over (0, 0)-(100, 100) with one horizontal stroke from x 10 to 40 at y 50, 4 wide.
Item Scribble() {
    Item item = Box(ItemKind::Drawing, 0, 0, 100, 100);
    auto stroke = std::make_shared<StrokeData>();
    stroke->points = {{0.1f, 0.5f}, {0.4f, 0.5f}};
    stroke->refWidth = stroke->refHeight = 100;
    item.strokes = stroke;
    return item;
}

TEST(HitTestTest, RotatedItemHitsAtTheCentreAndMissesOutsideItsCorners) {
    for (float rotation : {0.0f, 0.7f, -2.0f}) {
        const Item item = Box(ItemKind::Picture, 100, 50, 100, 40, rotation);
        EXPECT_TRUE(HitTest(item, {150, 70}, 0));
        EXPECT_TRUE(HitTest(item, LocalToBoard(item, {0.98f, 0.97f}), 0)) << rotation;
        EXPECT_FALSE(HitTest(item, LocalToBoard(item, {1.02f, 1.03f}), 0)) << rotation;
        EXPECT_FALSE(HitTest(item, LocalToBoard(item, {-0.02f, 0.5f}), 0)) << rotation;
        // Two units beyond the right edge: reached by a tolerance of 3, not of 1.
        const Vec2 beyond = LocalToBoard(item, {1.02f, 0.5f});
        EXPECT_TRUE(HitTest(item, beyond, 3)) << rotation;
        EXPECT_FALSE(HitTest(item, beyond, 1)) << rotation;
    }
    // The corner of the unrotated rectangle lies outside the item once it is turned.
    const Item turned = Box(ItemKind::Note, 0, 0, 100, 40, 0.7f);
    EXPECT_TRUE(HitTest(Box(ItemKind::Note, 0, 0, 100, 40), {99, 1}, 0));
    EXPECT_FALSE(HitTest(turned, {99, 1}, 0));
}

TEST(HitTestTest, TableIsHitOnlyOnItsLines) {
    Item table = Box(ItemKind::Table, 0, 0, 300, 200);
    table.columns = {0.5f};
    table.rows = {0.5f};
    table.lineWidth = 4;                           // reach = tolerance 1 + 2 = 3
    EXPECT_FALSE(HitTest(table, {75, 50}, 1));     // inside a cell
    EXPECT_TRUE(HitTest(table, {2.9f, 50}, 1));    // left border
    EXPECT_TRUE(HitTest(table, {-0.9f, 50}, 1));   // just outside the border
    EXPECT_FALSE(HitTest(table, {-3.5f, 50}, 1));  // beyond the box tolerance
    EXPECT_TRUE(HitTest(table, {75, 197.5f}, 1));  // bottom border
    EXPECT_TRUE(HitTest(table, {152.9f, 50}, 1));  // column line
    EXPECT_FALSE(HitTest(table, {153.5f, 50}, 1));
    EXPECT_TRUE(HitTest(table, {75, 97.2f}, 1));  // row line
    EXPECT_FALSE(HitTest(table, {75, 96.5f}, 1));

    table.rotation = 0.5f;
    EXPECT_TRUE(HitTest(table, LocalToBoard(table, {0.5f, 0.2f}), 1));
    EXPECT_TRUE(HitTest(table, LocalToBoard(table, {0.3f, 0.5f}), 1));
    EXPECT_FALSE(HitTest(table, LocalToBoard(table, {0.3f, 0.2f}), 1));
}

TEST(HitTestTest, DrawingIsHitOnlyNearItsStroke) {
    Item drawing = Scribble();
    // Reach = tolerance 1 + stroke width 4 / 2 = 3.
    EXPECT_TRUE(HitTest(drawing, {25, 52.9f}, 1));
    EXPECT_FALSE(HitTest(drawing, {25, 53.5f}, 1));
    EXPECT_TRUE(HitTest(drawing, {7.5f, 50}, 1));  // past the end, within the round reach
    EXPECT_FALSE(HitTest(drawing, {6.5f, 50}, 1));
    EXPECT_FALSE(HitTest(drawing, {75, 50}, 1));  // inside the box, away from the stroke

    drawing.flipX = true;  // the stroke now runs from x 60 to 90
    EXPECT_TRUE(HitTest(drawing, {75, 50}, 1));
    EXPECT_FALSE(HitTest(drawing, {25, 50}, 1));

    drawing.flipX = false;
    drawing.w = 200;  // the stroke is stretched and thicker: width 4 * sqrt(2)
    EXPECT_TRUE(HitTest(drawing, {50, 53.7f}, 1));

    auto dot = std::make_shared<StrokeData>();
    dot->points = {{0.5f, 0.5f}};
    dot->refWidth = dot->refHeight = 100;
    Item single = Scribble();
    single.strokes = dot;
    EXPECT_TRUE(HitTest(single, {52, 51}, 1));
    EXPECT_FALSE(HitTest(single, {53, 53}, 1));

    Item empty = Scribble();
    empty.strokes = std::make_shared<StrokeData>();
    EXPECT_FALSE(HitTest(empty, {50, 50}, 1));

    Item bare = Scribble();
    bare.strokes = nullptr;  // a drawing without strokes is hit like a box
    EXPECT_TRUE(HitTest(bare, {90, 90}, 0));
}

TEST(HitTestTest, RotatedDrawingStrokeFollowsTheItem) {
    Item drawing = Scribble();
    drawing.rotation = std::numbers::pi_v<float> / 2;
    // The stroke from local (0.1, 0.5) to (0.4, 0.5) now runs vertically at x 50, y 10..40.
    EXPECT_TRUE(HitTest(drawing, {51, 25}, 0));
    EXPECT_FALSE(HitTest(drawing, {25, 50}, 0));
}

class PickTest : public ::testing::Test {
protected:
    void SetUp() override {
        group = board.Add(Box(ItemKind::Group, -100, -100, 500, 500))->id;
        drawing = board.Add(Scribble())->id;  // below the picture in z-order
        picture = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
        Item table = Box(ItemKind::Table, 200, 0, 200, 100);
        table.columns = {0.5f};
        table.lineWidth = 2;
        this->table = board.Add(table)->id;
        inCell = board.Add(Box(ItemKind::Picture, 220, 20, 40, 40))->id;
    }
    uint64_t Picked(Vec2 p, float tolerance = 2) {
        Item* hit = board.Pick(p, tolerance);
        return hit ? hit->id : 0;
    }
    Board board;
    uint64_t group = 0, drawing = 0, picture = 0, table = 0, inCell = 0;
};

TEST_F(PickTest, PassesDecideWhoWins) {
    EXPECT_EQ(Picked({25, 50}), picture);  // the picture above the strokes hides them
    board.BringToFront(drawing);
    EXPECT_EQ(Picked({25, 50}), drawing);  // strokes above the picture win, within the tolerance
    EXPECT_EQ(Picked({25, 52}), drawing);
    EXPECT_EQ(Picked({75, 50}), picture);    // between strokes: the picture below
    EXPECT_EQ(Picked({101, 50}), group);     // pictures take no tolerance
    EXPECT_EQ(Picked({240, 40}), inCell);    // a picture in a cell wins over the table
    EXPECT_EQ(Picked({350, 50}), group);     // an empty cell passes through to the group
    EXPECT_EQ(Picked({300.5f, 50}), table);  // on the split line
    EXPECT_EQ(Picked({350, 101}), table);    // on the border, within the tolerance
    EXPECT_EQ(Picked({1000, 1000}), 0u);
}

TEST_F(PickTest, PalettesAreHitInTheirPlaceAndHiddenItemsAreSkipped) {
    Item palette = Box(ItemKind::Palette, 50, 50, 20, 20);
    palette.colours = {{1, 0, 0, 1}};
    const uint64_t swatches = board.Add(palette)->id;
    EXPECT_EQ(Picked({60, 60}), swatches);
    board.SendToBack(swatches);
    EXPECT_EQ(Picked({60, 60}), picture) << "the picture above the palette hides it";
    board.BringToFront(swatches);

    board.Find(swatches)->hidden = true;
    EXPECT_EQ(Picked({60, 60}), picture);
    board.Find(picture)->hidden = true;
    EXPECT_EQ(Picked({75, 50}), group);
    board.Find(drawing)->hidden = true;
    EXPECT_EQ(Picked({25, 50}), group);
}

TEST_F(PickTest, TopmostOfTheSamePassWins) {
    const uint64_t note = board.Add(Box(ItemKind::Note, 50, 50, 100, 100))->id;
    EXPECT_EQ(Picked({75, 75}), note);
    board.SendToBack(note);
    EXPECT_EQ(Picked({75, 75}), picture);
    EXPECT_EQ(Picked({125, 125}), note);
}

}  // namespace
}  // namespace pinwall
