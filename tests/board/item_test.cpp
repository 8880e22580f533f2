/*
 * Checks Item as plain data together with the free functions that build and measure it. Items are
 * made directly, without a Board, so ids stay 0 and sizes are just what the constructing function
 * set. The geometry rests on local coordinates that run from 0 to 1 across the box, with rotation
 * about its centre; bounds and table cells are tested under the same rotation. The last test
 * settles which kinds need a loaded asset before they count as having content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "board/item.h"
#include "board/stroke_data.h"
#include "media/media_items.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"

namespace pinwall {
namespace {

// The kind stays at the default, Picture, so tests about other kinds set it afterwards.
Item Box(float x, float y, float w, float h, float rotation = 0) {
    Item item;
    item.x = x;
    item.y = y;
    item.w = w;
    item.h = h;
    item.rotation = rotation;
    return item;
}

TEST(ItemTest, FreshItemHasTheDocumentedDefaults) {
    // A changed default alters each item built without setting that field, so these values are
    // pinned on purpose.
    const Item item;
    EXPECT_EQ(item.id, 0u);
    EXPECT_EQ(item.kind, ItemKind::Picture);
    EXPECT_FLOAT_EQ(item.opacity, 1.0f);
    // The mark for no cell is -1, because 0 is a valid first column or row.
    EXPECT_EQ(item.cellColumn, -1);
    EXPECT_EQ(item.cellRow, -1);
    EXPECT_FLOAT_EQ(item.attachU, 1.03f);
    EXPECT_FLOAT_EQ(item.attachV, 0.0f);
    EXPECT_FLOAT_EQ(item.swatchSize, 40.0f);
    EXPECT_FLOAT_EQ(item.paletteScale, 1.0f);
    EXPECT_EQ(item.paletteRows, 1);
    EXPECT_EQ(item.uv, (UvRect{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(item.yaw, 0.6f);
    EXPECT_FLOAT_EQ(item.pitch, 0.35f);
    EXPECT_FLOAT_EQ(item.viewZoom, 1.0f);
    EXPECT_EQ(item.fill, (Rgba{0.16f, 0.17f, 0.19f, 0.96f}));
    EXPECT_EQ(item.ink, (Rgba{0.92f, 0.92f, 0.94f, 1.0f}));
    EXPECT_FLOAT_EQ(item.fontSize, 18.0f);
    EXPECT_EQ(item.lineColour, (Rgba{0.92f, 0.36f, 0.34f, 0.9f}));
    EXPECT_FLOAT_EQ(item.lineWidth, 3.0f);
    EXPECT_FLOAT_EQ(item.cornerRadius, 0.0f);

    const StrokeData stroke;
    EXPECT_EQ(stroke.colour, (Rgba{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(stroke.width, 4.0f);
    EXPECT_FLOAT_EQ(stroke.refWidth, 1.0f);
    EXPECT_FLOAT_EQ(stroke.refHeight, 1.0f);
    EXPECT_EQ(stroke.arrows, 0);
    EXPECT_EQ(stroke.style, 0);
}

TEST(ItemTest, ConstructorsSetKindNameAndSize) {
    auto image = std::make_shared<ImageAsset>();
    image->width = 640;
    image->height = 480;
    const Item picture = MakePictureItem(image, "cat.png");
    EXPECT_EQ(picture.kind, ItemKind::Picture);
    EXPECT_EQ(picture.name, "cat.png");
    EXPECT_FLOAT_EQ(picture.w, 640);
    EXPECT_FLOAT_EQ(picture.h, 480);
    EXPECT_EQ(picture.image, image);
    // A missing image gives width 0; the size must not be read through the null pointer.
    EXPECT_FLOAT_EQ(MakePictureItem(nullptr, "x").w, 0);

    // The size comes from the last argument and is used for both sides, so the item starts out
    // square.
    const Item model = MakeModelItem(std::make_shared<ModelAsset>(), "bust.glb", 320);
    EXPECT_EQ(model.kind, ItemKind::Model);
    EXPECT_FLOAT_EQ(model.w, 320);
    EXPECT_FLOAT_EQ(model.h, 320);

    auto clip = std::make_shared<VideoAsset>();
    clip->width = 1920;
    clip->height = 1080;
    const Item video = MakeVideoItem(clip, "clip.mp4");
    EXPECT_EQ(video.kind, ItemKind::Video);
    EXPECT_EQ(video.name, "clip.mp4");
    EXPECT_FLOAT_EQ(video.w, 1920);
    EXPECT_FLOAT_EQ(video.h, 1080);

    const Item note = MakeNote("hello", {12, 34}, 24);
    EXPECT_EQ(note.kind, ItemKind::Note);
    EXPECT_EQ(note.name, "Note");
    EXPECT_EQ(note.text, "hello");
    EXPECT_FLOAT_EQ(note.x, 12);
    EXPECT_FLOAT_EQ(note.y, 34);
    // The width is left at 0: the function does not measure the text.
    EXPECT_FLOAT_EQ(note.w, 0);
    EXPECT_FLOAT_EQ(note.fontSize, 24);

    const Item palette = MakePalette(7, {{1, 0, 0, 1}, {0, 1, 0, 1}});
    EXPECT_EQ(palette.kind, ItemKind::Palette);
    EXPECT_EQ(palette.name, "Palette");
    EXPECT_EQ(palette.attachedTo, 7u);
    EXPECT_EQ(palette.colours.size(), 2u);
    // The size of 1 by 1 is only a start value and does not reflect the two colours.
    EXPECT_FLOAT_EQ(palette.w, 1);
    EXPECT_FLOAT_EQ(palette.h, 1);

    // The rectangle holds corners, so the size is 310 - 10 by 220 - 20. The row count comes before
    // the column count.
    const Item table = MakeTable({10, 20, 310, 220}, 2, 4, {0, 0, 1, 1}, 2.5f);
    EXPECT_EQ(table.kind, ItemKind::Table);
    EXPECT_EQ(table.name, "Table");
    EXPECT_FLOAT_EQ(table.x, 10);
    EXPECT_FLOAT_EQ(table.y, 20);
    EXPECT_FLOAT_EQ(table.w, 300);
    EXPECT_FLOAT_EQ(table.h, 200);
    // Only the inner splits are stored, as shares of the width: 4 columns give 0.25, 0.5 and 0.75,
    // and 2 rows give the single split 0.5.
    ASSERT_EQ(table.columns.size(), 3u);
    EXPECT_FLOAT_EQ(table.columns[0], 0.25f);
    EXPECT_FLOAT_EQ(table.columns[2], 0.75f);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_FLOAT_EQ(table.rows[0], 0.5f);
    EXPECT_EQ(table.lineColour, (Rgba{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(table.lineWidth, 2.5f);
    EXPECT_FLOAT_EQ(table.cornerRadius, 10.0f);
    // Zero columns must give no splits, though one less than the count is -1 and would be a huge
    // size if used unsigned.
    EXPECT_TRUE(MakeTable({0, 0, 10, 10}, 1, 0, {}, 1).columns.empty());
}

TEST(ItemTest, LocalAndBoardRoundTripForRotatedItems) {
    for (float rotation : {0.0f, 0.3f, -1.2f, std::numbers::pi_v<float> / 2, 3.0f}) {
        const Item item = Box(-50, 20, 40, 20, rotation);
        // The last two points lie outside the box. Conversion must not clamp them, and (1.03, 0)
        // is also the default attachU and attachV.
        for (Vec2 local : {Vec2{0, 0}, Vec2{1, 1}, Vec2{0.25f, 0.8f}, Vec2{1.03f, 0}, Vec2{-0.5f, 2}}) {
            const Vec2 back = BoardToLocal(item, LocalToBoard(item, local));
            EXPECT_NEAR(back.x, local.x, 1e-5) << rotation;
            EXPECT_NEAR(back.y, local.y, 1e-5) << rotation;
        }
        // The centre is -50 + 20 and 20 + 10 whatever the rotation, since the item turns about it.
        const Vec2 centre = LocalToBoard(item, {0.5f, 0.5f});
        EXPECT_NEAR(centre.x, -30, 1e-4);
        EXPECT_NEAR(centre.y, 30, 1e-4);
    }
    // A quarter turn is clockwise on screen: the middle of the right edge moves below the centre.
    const Vec2 p = LocalToBoard(Box(0, 0, 40, 20, std::numbers::pi_v<float> / 2), {1, 0.5f});
    // The point starts 20 to the right of the centre (20, 10) and ends up 20 below it.
    EXPECT_NEAR(p.x, 20, 1e-4);
    EXPECT_NEAR(p.y, 30, 1e-4);
}

TEST(ItemTest, BoardToLocalOnDegenerateSidesGivesTheMiddle) {
    // A width of 0 cannot be divided by, so that axis gives 0.5 whatever the point's x is. The
    // other axis is worked out as usual.
    const Vec2 flat = BoardToLocal(Box(0, 0, 0, 10), {123, 0});
    EXPECT_FLOAT_EQ(flat.x, 0.5f);
    EXPECT_FLOAT_EQ(flat.y, 0.0f);
    // A negative side is treated like a zero one, not as a mirrored box.
    const Vec2 negative = BoardToLocal(Box(0, 0, 10, -4), {0, 77});
    EXPECT_FLOAT_EQ(negative.x, 0.0f);
    EXPECT_FLOAT_EQ(negative.y, 0.5f);
    EXPECT_TRUE(std::isfinite(flat.x) && std::isfinite(negative.y));
}

TEST(ItemTest, BoundsSpanTheRotatedCorners) {
    // The centre (20, 10) stays and the half sizes 20 and 10 change places, giving x 10 to 30 and
    // y -10 to 30.
    const Rect r = ItemBounds(Box(0, 0, 40, 20, std::numbers::pi_v<float> / 2));
    EXPECT_NEAR(r.x0, 10, 1e-4);
    EXPECT_NEAR(r.x1, 30, 1e-4);
    EXPECT_NEAR(r.y0, -10, 1e-4);
    EXPECT_NEAR(r.y1, 30, 1e-4);
    const Rect d = ItemBounds(Box(0, 0, 10, 10, std::numbers::pi_v<float> / 4));
    // Half the diagonal, about 7.07, so the bounds run from about -2.07 to 12.07 on both axes.
    const float half = 5 * std::sqrt(2.0f);
    EXPECT_NEAR(d.x0, 5 - half, 1e-4);
    EXPECT_NEAR(d.y1, 5 + half, 1e-4);
}

TEST(ItemTest, VisibleUvSwapsTheFlippedAxes) {
    Item item;
    item.uv = {0.1f, 0.2f, 0.7f, 0.9f};
    EXPECT_EQ(VisibleUv(item), (UvRect{0.1f, 0.2f, 0.7f, 0.9f}));
    item.flipX = true;
    // A flip exchanges the two ends of an axis, so the first value may be larger than the second.
    // Code that takes a width from the result has to expect a negative one.
    EXPECT_EQ(VisibleUv(item), (UvRect{0.7f, 0.2f, 0.1f, 0.9f}));
    item.flipY = true;
    EXPECT_EQ(VisibleUv(item), (UvRect{0.7f, 0.9f, 0.1f, 0.2f}));
    item.flipX = false;
    EXPECT_EQ(VisibleUv(item), (UvRect{0.1f, 0.9f, 0.7f, 0.2f}));
}

TEST(ItemTest, StrokeScaleFollowsTheSizeRatios) {
    struct Case {
        float w, h, refW, refH, expected;
    };
    // The result is the line width as shown: the stroke's default width of 4 times the root of (w
    // / refW) * (h / refH). Using the root of the product lets stretching one side and squeezing
    // the other cancel out, as in the second case.
    const Case cases[] = {
        {100, 100, 100, 100, 4},   // drawn size
        {200, 50, 100, 100, 4},    // sqrt(2 * 0.5) = 1
        {400, 100, 100, 100, 8},   // sqrt(4 * 1) = 2
        {400, 100, 0, 100, 4},     // a non-positive reference counts as ratio 1
        {400, 400, -5, 100, 8},    // sqrt(1 * 4)
        {0, 0, 100, 100, 0.004f},  // floor of 1e-6 under the root
    };
    for (const Case& c : cases) {
        Item item = Box(0, 0, c.w, c.h);
        item.kind = ItemKind::Drawing;
        auto stroke = std::make_shared<StrokeData>();
        stroke->refWidth = c.refW;
        stroke->refHeight = c.refH;
        item.strokes = stroke;
        EXPECT_NEAR(StrokeScale(item), c.expected, 1e-5) << c.w << "x" << c.h;
    }
    Item bare = Box(0, 0, 300, 300);
    bare.kind = ItemKind::Drawing;
    // Without strokes there is no width to scale, and the answer is 1 whatever the item's size.
    EXPECT_FLOAT_EQ(StrokeScale(bare), 1.0f);
}

TEST(ItemTest, TableCellAtCountsSplitsUpToThePoint) {
    Item table = Box(0, 0, 300, 200);
    table.kind = ItemKind::Table;
    // On this table the splits lie at x 75 and 150 and at y 100.
    table.columns = {0.25f, 0.5f};
    table.rows = {0.5f};
    EXPECT_EQ(TableCellAt(table, {10, 10}), (TableCell{0, 0}));
    // The cell is the number of splits passed: x 200 is beyond both columns, y 150 beyond the one
    // row.
    EXPECT_EQ(TableCellAt(table, {200, 150}), (TableCell{2, 1}));
    EXPECT_EQ(TableCellAt(table, {75, 100}), (TableCell{1, 1}));   // on the splits: the later cell
    EXPECT_EQ(TableCellAt(table, {300, 200}), (TableCell{2, 1}));  // the far corner is inside
    EXPECT_FALSE(TableCellAt(table, {-1, 10}));
    EXPECT_FALSE(TableCellAt(table, {10, 201}));

    table.rotation = std::numbers::pi_v<float> / 2;  // now spans x 50..250, y -50..250
    // Undoing the turn about the centre (150, 100) takes this point back to (10, 10), which is in
    // the first cell. Without that step it would land above the table.
    EXPECT_EQ(TableCellAt(table, {240, -40}), (TableCell{0, 0}));
    EXPECT_FALSE(TableCellAt(table, {10, 10}));
}

TEST(ItemTest, HasContentNeedsTheAssetOfTheKind) {
    Item item;
    item.kind = ItemKind::Picture;
    EXPECT_FALSE(HasContent(item));
    // An empty asset is enough: for pictures only the pointer counts, not the pixels.
    item.image = std::make_shared<ImageAsset>();
    EXPECT_TRUE(HasContent(item));

    // Starting from a fresh item keeps the previous asset from affecting the next kind.
    item = Item{};
    item.kind = ItemKind::Model;
    EXPECT_FALSE(HasContent(item));
    item.model = std::make_shared<ModelAsset>();
    EXPECT_TRUE(HasContent(item));

    item = Item{};
    item.kind = ItemKind::Drawing;
    EXPECT_FALSE(HasContent(item));
    item.strokes = std::make_shared<StrokeData>();
    EXPECT_TRUE(HasContent(item));

    item = Item{};
    item.kind = ItemKind::Video;
    EXPECT_FALSE(HasContent(item));
    auto video = std::make_shared<VideoAsset>();
    item.video = video;
    // Videos are stricter than the other kinds. The asset alone is not enough, nor is an empty
    // buffer; there must be bytes in it.
    EXPECT_FALSE(HasContent(item));
    // The item shares this asset, so a change made through the local pointer is seen by HasContent
    // without assigning it again.
    video->data = std::make_shared<const std::vector<uint8_t>>();
    EXPECT_FALSE(HasContent(item));
    video->data = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    EXPECT_TRUE(HasContent(item));

    for (uint8_t kind : {ItemKind::Note, ItemKind::Group, ItemKind::Table, ItemKind::Palette}) {
        Item other;
        other.kind = kind;
        // These kinds need no asset, so even a note without text or a palette without colours
        // counts. The cast makes a failure print a number, as a uint8_t would print as a
        // character.
        EXPECT_TRUE(HasContent(other)) << int(kind);
    }
}

}  // namespace
}  // namespace pinwall
