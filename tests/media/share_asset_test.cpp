#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/item.h"
#include "media/content_hash.h"
#include "media/media_items.h"
#include "media/model/model_asset.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_fixtures.h"
#include "media/share_asset.h"
#include "media/video/video_asset.h"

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

Item VideoItem(std::vector<uint8_t> bytes) {
    auto asset = std::make_shared<VideoAsset>();
    asset->hash = ContentHash(bytes, kContentHashSeed);
    asset->data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    asset->extension = ".mp4";
    return MakeVideoItem(asset, "clip.mp4");
}

Item ModelItem(std::vector<std::string> images, float shift = 0) {
    ModelData data;
    data.vertices.resize(3);
    data.vertices[1].px = 1 + shift;
    data.vertices[2].py = 1;
    data.indices = {0, 1, 2};
    data.images = std::move(images);
    auto asset = std::make_shared<ModelAsset>();
    asset->hash = ModelContentHash(data);
    asset->data = std::move(data);
    return MakeModelItem(asset, "box.glb", 100);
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
    AddToBoard(MakeNote("a note", {0, 0}, 18));
    AddToBoard(MakePictureItem(AssetOf(blue, "/refs/blue.png"), "blue.png"));
    const Item& first = AddToBoard(MakePictureItem(AssetOf(red, "/refs/red.png"), "red.png"));
    const std::shared_ptr<ImageAsset> onBoard = first.image;

    Item again = MakePictureItem(AssetOf(red, "/elsewhere/red.png"), "red again.png");
    std::weak_ptr<ImageAsset> fresh = again.image;
    EXPECT_TRUE(ShareAssetFor(items, again));
    EXPECT_EQ(again.image, onBoard);
    EXPECT_TRUE(fresh.expired()) << "the new asset is released";
    EXPECT_EQ(onBoard->sourcePath, "/refs/red.png") << "the board keeps the source it knows";
}

TEST_F(ShareAssetTest, APictureWithoutASourceGivesWayToTheImportedOneUnchanged) {
    // A pasted picture, shown by two items, and an undo step or copy still holding its asset.
    const Item& pasted = AddToBoard(MakePictureItem(AssetOf(red, ""), "Pasted image"));
    const Item& duplicate = AddToBoard(pasted);
    const std::shared_ptr<ImageAsset> held = pasted.image;

    Item imported = MakePictureItem(AssetOf(red, "/refs/red.png"), "red.png");
    imported.image->optimised = true;
    const std::shared_ptr<ImageAsset> importedAsset = imported.image;
    EXPECT_TRUE(ShareAssetFor(items, imported));
    EXPECT_EQ(imported.image, importedAsset);
    EXPECT_EQ(pasted.image, importedAsset) << "the board's items take the asset that knows its source";
    EXPECT_EQ(duplicate.image, importedAsset);
    // The old asset may be read by a save running meanwhile: it is left exactly as it was.
    EXPECT_EQ(held->sourcePath, "");
    EXPECT_FALSE(held->optimised);
    EXPECT_TRUE(importedAsset->optimised);
}

TEST_F(ShareAssetTest, DifferentContentAndSameObjectsAreLeftAlone) {
    const Item& onBoard = AddToBoard(MakePictureItem(AssetOf(red, "/refs/red.png"), "red.png"));
    AddToBoard(VideoItem({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    AddToBoard(ModelItem({"texture"}));

    Item other = MakePictureItem(AssetOf(blue, "/refs/blue.png"), "blue.png");
    const std::shared_ptr<ImageAsset> blueAsset = other.image;
    EXPECT_FALSE(ShareAssetFor(items, other));
    EXPECT_EQ(other.image, blueAsset);

    // Same hash but a different byte length is not the same picture.
    Item lookalike = MakePictureItem(AssetOf(red, ""), "red.png");
    lookalike.image->bytes.push_back(0);
    const std::shared_ptr<ImageAsset> lookalikeAsset = lookalike.image;
    EXPECT_FALSE(ShareAssetFor(items, lookalike));
    EXPECT_EQ(lookalike.image, lookalikeAsset);

    // A duplicate already holding the board's asset stays as it is.
    Item duplicate = onBoard;
    EXPECT_FALSE(ShareAssetFor(items, duplicate));
    EXPECT_EQ(duplicate.image, onBoard.image);

    // Only Pictures match Pictures.
    Item notAPicture = MakePictureItem(AssetOf(red, ""), "red.png");
    notAPicture.kind = ItemKind::Video;
    const std::shared_ptr<ImageAsset> own = notAPicture.image;
    EXPECT_FALSE(ShareAssetFor(items, notAPicture));
    EXPECT_EQ(notAPicture.image, own);

    Item otherVideo = VideoItem({1, 2, 3, 4, 5, 6, 7, 8, 10});
    EXPECT_FALSE(ShareAssetFor(items, otherVideo));
    // A video whose file is not held cannot be told apart from another: it is never shared.
    Item emptyVideo = VideoItem({});
    Item emptyToo = VideoItem({});
    AddToBoard(emptyToo);
    EXPECT_FALSE(ShareAssetFor(items, emptyVideo));

    Item otherModel = ModelItem({"texture"}, 1);
    EXPECT_FALSE(ShareAssetFor(items, otherModel));
    Item moreImages = ModelItem({"texture"});
    moreImages.model->data.images.push_back("second");  // same hash kept, one image more
    EXPECT_FALSE(ShareAssetFor(items, moreImages));
}

TEST_F(ShareAssetTest, VideosAndModelsShareByContent) {
    const Item& video = AddToBoard(VideoItem({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const Item& model = AddToBoard(ModelItem({"texture"}));

    Item videoAgain = VideoItem({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_TRUE(ShareAssetFor(items, videoAgain));
    EXPECT_EQ(videoAgain.video, video.video);

    Item modelAgain = ModelItem({"texture"});
    EXPECT_TRUE(ShareAssetFor(items, modelAgain));
    EXPECT_EQ(modelAgain.model, model.model);
}

TEST_F(ShareAssetTest, ABatchSharesWithTheBoardAndWithinItself) {
    const Item& onBoard = AddToBoard(MakePictureItem(AssetOf(red, "/refs/red.png"), "red.png"));
    std::vector<Item> batch;
    batch.push_back(MakeNote("note", {0, 0}, 18));
    batch.push_back(MakePictureItem(AssetOf(red, ""), "red copy"));
    batch.push_back(MakePictureItem(AssetOf(blue, ""), "blue"));
    batch.push_back(ModelItem({}));
    batch.push_back(MakePictureItem(AssetOf(blue, "/refs/blue.png"), "blue again"));
    batch.push_back(ModelItem({}));
    batch.push_back(MakePictureItem(AssetOf(blue, ""), "blue third"));
    EXPECT_EQ(ShareAssets(items, batch), 4);
    EXPECT_EQ(batch[1].image, onBoard.image);
    // The first blue had no source: it takes the second's asset, and so does the third.
    EXPECT_EQ(batch[2].image, batch[4].image);
    EXPECT_EQ(batch[6].image, batch[4].image);
    EXPECT_EQ(batch[4].image->sourcePath, "/refs/blue.png");
    EXPECT_EQ(batch[3].model, batch[5].model);

    std::vector<Item> loaded;
    loaded.push_back(MakePictureItem(AssetOf(red, ""), "a"));
    loaded.push_back(MakePictureItem(AssetOf(red, ""), "b"));
    EXPECT_EQ(ShareAssetsAmong(loaded), 1);
    EXPECT_EQ(loaded[0].image, loaded[1].image);
}

}  // namespace
}  // namespace pinwall
