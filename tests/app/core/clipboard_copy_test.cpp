#include "app/core/clipboard_copy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "formats/board_file.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/png_encode.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

// A small PNG, as a picture item carries it.
std::vector<uint8_t> RedPng() {
    RgbaImage red;
    red.width = 3, red.height = 2;
    red.pixels.resize(24);
    for (size_t i = 0; i < 24; i += 4)
        red.pixels[i] = 200, red.pixels[i + 1] = 10, red.pixels[i + 2] = 20, red.pixels[i + 3] = 255;
    return EncodePng(red);
}

std::shared_ptr<ImageAsset> Picture(std::vector<uint8_t> bytes) {
    auto asset = std::make_shared<ImageAsset>();
    asset->bytes = std::move(bytes);
    asset->width = 4, asset->height = 2;
    return asset;
}

struct CopyTest : testing::Test {
    Board board;
    uint64_t Add(Item item) { return board.Add(std::move(item))->id; }
};

// What each selection puts on the clipboards: a picture with its palette is one picture (and goes
// out as PNG); two pictures are two items; a note gives its text; too much stays in this window.
TEST_F(CopyTest, APictureWithItsPaletteIsOnePictureAndTheRestCountAsTheyShow) {
    Item photo = Box(ItemKind::Picture, 0, 0, 40, 20);
    photo.image = Picture(RedPng());
    const uint64_t picture = Add(photo);
    Item palette = Box(ItemKind::Palette, 0, 30, 40, 10);
    palette.attachedTo = picture;
    palette.colours = {{1, 0, 0, 1}};
    const uint64_t swatches = Add(palette);
    Item text = Box(ItemKind::Note, 100, 0);
    text.text = "milk";
    const uint64_t note = Add(text);

    const CopyPlan one = PlanCopy(board, {picture, swatches});
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.items.size(), 2u) << "the palette travels with its picture";
    EXPECT_EQ(one.picture, board.Find(picture)->image) << "one picture goes out as PNG";
    EXPECT_EQ(CopyMessage(one), "Copied");
    BoardLoad back;
    std::string error;
    ASSERT_TRUE(ParseBoard(one.content.items, back, error));
    EXPECT_EQ(back.items.size(), 2u);

    const CopyPlan two = PlanCopy(board, {picture, note});
    EXPECT_EQ(two.count, 2) << "the picture and the note; the palette goes along";
    EXPECT_FALSE(two.picture);
    EXPECT_EQ(CopyMessage(two), "Copied 2 items");

    const CopyPlan words = PlanCopy(board, {note});
    EXPECT_EQ(words.content.text, "milk");
    EXPECT_FALSE(words.picture);

    EXPECT_TRUE(PlanCopy(board, {}).items.empty());

    board.Find(picture)->image = Picture(std::vector<uint8_t>(kClipboardHeavyBytes + 1, 7));
    const CopyPlan heavy = PlanCopy(board, {picture});
    EXPECT_TRUE(heavy.heavy);
    EXPECT_TRUE(heavy.content.items.empty()) << "no board bytes for other windows";
    EXPECT_TRUE(heavy.picture) << "but still a PNG for other programs";
    EXPECT_EQ(CopyMessage(heavy), "Copied  (too heavy for other windows: paste it here)");
}

// A PNG file goes out as it is; another picture is decoded and encoded as PNG of the same pixels.
TEST(ClipboardPng, APngGoesAsItIsAndOtherPicturesAreEncoded) {
    RgbaImage red;
    red.width = 3, red.height = 2;
    red.pixels.resize(24);
    for (size_t i = 0; i < 24; i += 4)
        red.pixels[i] = 200, red.pixels[i + 1] = 10, red.pixels[i + 2] = 20, red.pixels[i + 3] = 255;
    const std::vector<uint8_t> png = EncodePng(red);
    EXPECT_EQ(ClipboardPng(*Picture(png)), png);
    const std::vector<uint8_t> again = ClipboardPng(*Picture({'B', 'M', 0, 0}));
    EXPECT_TRUE(again.empty()) << "what does not decode gives nothing";
    const auto decoded = DecodePicture(EncodePngQuickly(red));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::vector<uint8_t>(decoded->pixels.begin(), decoded->pixels.end()),
              std::vector<uint8_t>(red.pixels.begin(), red.pixels.end()));
}

// Pasted copies are centred on the point, their own groups kept, parents left behind dropped.
TEST(PlacePastedItems, CentresTheCopiesAndDropsParentsLeftBehind) {
    Item group = Box(ItemKind::Group, -500, -500, 2000, 2000);
    group.id = 1;
    Item a = Box(ItemKind::Picture, 0, 0, 10, 10, 1);
    a.id = 2;
    Item b = Box(ItemKind::Note, 30, 20, 10, 10, 9);  // its group was not copied
    b.id = 3;
    b.cellColumn = 1, b.cellRow = 2;
    const std::vector<Item> placed = PlacePastedItems({group, a, b}, {100, 100});
    ASSERT_EQ(placed.size(), 3u);
    // The union of a and b (0,0)-(40,30) is centred on (100, 100); the group frame does not count.
    EXPECT_FLOAT_EQ(placed[1].x, 80);
    EXPECT_FLOAT_EQ(placed[1].y, 85);
    EXPECT_EQ(placed[1].parent, 1u) << "the copied group keeps its member";
    EXPECT_EQ(placed[2].parent, 0u);
    EXPECT_EQ(placed[2].cellColumn, -1);
    EXPECT_TRUE(PlacePastedItems({group}, {0, 0}).empty()) << "only a group: nothing to place";
}

}  // namespace
}  // namespace pinwall
