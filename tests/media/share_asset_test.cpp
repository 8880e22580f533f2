/*
 * Checks that an incoming picture item gives up its own asset for an identical one already on the
 * board. ShareAssetFor returns true only when it swapped the pointer, and then the board's asset
 * also takes over details it lacked. The tests build assets by encoding flat images, place some on
 * a board and compare asset pointers before and after.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/item.h"
#include "media/media_items.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_fixtures.h"
#include "media/share_asset.h"

namespace pinwall {
namespace {

// Encoding the same image again gives the same bytes but a separate object, which is the duplicate
// these tests need. Returns null when no asset could be made.
std::shared_ptr<ImageAsset> AssetOf(const RgbaImage& image, const std::string& sourcePath) {
    std::string error;
    std::shared_ptr<ImageAsset> asset = MakeImageAsset(EncodePng(image), error);
    if (asset) asset->sourcePath = sourcePath;
    return asset;
}

struct ShareAssetTest : ::testing::Test {
    RgbaImage red = test::SolidImage(3, 3, {255, 0, 0, 255});
    RgbaImage blue = test::SolidImage(3, 3, {0, 0, 255, 255});
    // Held by pointer so that references returned by AddToBoard stay valid when the vector grows.
    std::vector<std::unique_ptr<Item>> items;

    Item& AddToBoard(Item item) {
        items.push_back(std::make_unique<Item>(std::move(item)));
        return *items.back();
    }
};

TEST_F(ShareAssetTest, IdenticalPictureSharesTheAssetOnTheBoard) {
    // A note and a different picture come first, so the search has to pass over both before it
    // finds the match.
    AddToBoard(MakeNote("a note", {0, 0}, 18));
    AddToBoard(MakePictureItem(AssetOf(blue, "/refs/blue.png"), "blue.png"));
    const Item& pasted = AddToBoard(MakePictureItem(AssetOf(red, ""), "red.png"));
    const std::shared_ptr<ImageAsset> onBoard = pasted.image;

    Item imported = MakePictureItem(AssetOf(red, "/refs/red.png"), "red.png");
    imported.image->optimised = true;
    // Observes the imported asset without keeping it alive, so the check below can show that the
    // swap released its last owner.
    std::weak_ptr<ImageAsset> fresh = imported.image;
    EXPECT_TRUE(ShareAssetFor(items, imported));
    EXPECT_EQ(imported.image, onBoard);
    EXPECT_TRUE(fresh.expired());
    // The pasted asset had no source path: it takes the imported one's.
    EXPECT_EQ(onBoard->sourcePath, "/refs/red.png");
    // The flag was set on the imported asset alone, so it must have been carried over before that
    // asset was dropped.
    EXPECT_TRUE(onBoard->optimised);

    // A second import keeps the source path the board already knows.
    Item again = MakePictureItem(AssetOf(red, "/elsewhere/red.png"), "red.png");
    EXPECT_TRUE(ShareAssetFor(items, again));
    EXPECT_EQ(again.image, onBoard);
    EXPECT_EQ(onBoard->sourcePath, "/refs/red.png");
}

TEST_F(ShareAssetTest, DifferentPicturesAndSameObjectsAreLeftAlone) {
    const Item& onBoard = AddToBoard(MakePictureItem(AssetOf(red, "/refs/red.png"), "red.png"));

    Item other = MakePictureItem(AssetOf(blue, "/refs/blue.png"), "blue.png");
    const std::shared_ptr<ImageAsset> blueAsset = other.image;
    EXPECT_FALSE(ShareAssetFor(items, other));
    EXPECT_EQ(other.image, blueAsset);

    // Same hash but a different byte length is not the same picture.
    Item lookalike = MakePictureItem(AssetOf(red, ""), "red.png");
    // Changes the bytes after the asset was made, leaving its stored hash as it was.
    lookalike.image->bytes.push_back(0);
    const std::shared_ptr<ImageAsset> lookalikeAsset = lookalike.image;
    EXPECT_FALSE(ShareAssetFor(items, lookalike));
    EXPECT_EQ(lookalike.image, lookalikeAsset);

    // A duplicate already holding the board's asset stays as it is.
    Item duplicate = onBoard;
    // False although the pictures match: both items already point to one object, so there is
    // nothing to swap.
    EXPECT_FALSE(ShareAssetFor(items, duplicate));
    EXPECT_EQ(duplicate.image, onBoard.image);

    // Only Pictures match Pictures.
    Item notAPicture = MakePictureItem(AssetOf(red, ""), "red.png");
    // Its bytes still equal the red picture on the board, so the kind alone prevents a match.
    notAPicture.kind = ItemKind::Video;
    const std::shared_ptr<ImageAsset> own = notAPicture.image;
    EXPECT_FALSE(ShareAssetFor(items, notAPicture));
    EXPECT_EQ(notAPicture.image, own);
}

}  // namespace
}  // namespace pinwall
