// Optimising a board's pictures and restoring their originals: which pictures take part, the job
// work on real picture files, the swap into the board and the texts the user sees.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/picture_optimisation.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_kind.h"
#include "media/picture/png_encode.h"
#include "platform/files.h"
#include "support/http_server.h"
#include "support/item_fixtures.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

using test::Box;

// An opaque PNG whose pixels vary, so it is a real file with some content to encode. Red follows
// the pixel's index and green its row: in a picture 400 wide, the first pixel of row 1 has index
// 400, so red is 400 % 251 = 149 and green is 1.
std::vector<uint8_t> Png(int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = static_cast<uint8_t>(i / 4 % 251);
        image.pixels[i + 1] = static_cast<uint8_t>(i / 4 / width % 253);
        image.pixels[i + 2] = 60;
        image.pixels[i + 3] = 255;
    }
    return EncodePng(image);
}

// An asset with a size and 16 filler bytes that are no picture file. It serves the tests that look
// at sizes, flags and identity; work that reads the picture's bytes needs Decoded.
AssetRef Asset(int width, int height) {
    auto asset = std::make_shared<ImageAsset>();
    asset->width = width;
    asset->height = height;
    asset->bytes.assign(16, 1);
    return asset;
}

// Goes through MakeImageAsset like a real file, so the asset has true PNG bytes and a hash that
// the optimiser's result can be compared with.
AssetRef Decoded(int width, int height) {
    std::string error;
    AssetRef asset = MakeImageAsset(Png(width, height), error);
    EXPECT_TRUE(asset) << error;
    return asset;
}

// The item is 10 x 10 on the board whatever the asset's pixel size, so a test about big pictures
// can pass only by looking at the asset. Returns the id the board gave the item.
uint64_t AddPicture(Board& board, AssetRef asset, uint64_t parent = 0, bool hidden = false) {
    Item item = Box(ItemKind::Picture, 0, 0, 10, 10, parent);
    item.image = std::move(asset);
    item.hidden = hidden;
    return board.Add(item)->id;
}

// A loose picture, another one, an animated picture, a note, a table holding a picture and a group
// holding a picture.
struct MixedBoard {
    // The sizes matter to the question test: a (5000 wide) and inTable (4200 high) are over 4096,
    // while b and inGroup are below it. The animated picture is also over, so counting it by
    // mistake would show as 3 instead of 2.
    Board board;
    uint64_t a = 0, b = 0, animated = 0, note = 0, table = 0, inTable = 0, group = 0, inGroup = 0;
    MixedBoard() {
        a = AddPicture(board, Asset(5000, 100));
        b = AddPicture(board, Asset(100, 100));
        AssetRef gif = Asset(5000, 5000);
        // Two frames of 40 ms, 80 ms in all, make this an animated picture, which takes no part in
        // optimising.
        gif->delays = {40, 40};
        gif->durationMs = 80;
        animated = AddPicture(board, gif);
        note = board.Add(Box(ItemKind::Note))->id;
        table = board.Add(Box(ItemKind::Table))->id;
        inTable = AddPicture(board, Asset(200, 4200), table);
        group = board.Add(Box(ItemKind::Group))->id;
        inGroup = AddPicture(board, Asset(300, 300), group);
    }
};

TEST(PictureOptimisationTest, CandidatesAreTheSelectedStillPicturesOrTheWholeBoard) {
    MixedBoard m;
    // The four still pictures in the order they were added. The whole-board result comes in this
    // order, and the members of tables and groups are included.
    const std::vector<uint64_t> all = {m.a, m.b, m.inTable, m.inGroup};
    struct Case {
        const char* name;
        Selection selection;
        bool selectedOnly;
        std::vector<uint64_t> expected;
    };
    // The two flags differ only when the selection leads to no still picture. A note and an
    // animated picture selected give all four candidates without selectedOnly and none with it. A
    // selected table or group stands for the pictures inside it.
    const Case cases[] = {
        {"nothing selected", {}, false, all},
        {"nothing selected, selected only", {}, true, {}},
        {"in selection order", {m.b, m.a}, false, {m.b, m.a}},
        {"table members", {m.table}, true, {m.inTable}},
        {"group members", {m.group, m.a}, true, {m.inGroup, m.a}},
        {"no still picture selected", {m.note, m.animated}, false, all},
        {"no still picture selected, selected only", {m.note, m.animated}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OptimisationCandidates(m.board, c.selection, c.selectedOnly), c.expected);
    }
}

TEST(PictureOptimisationTest, SharedAssetsAreListedAndCountedOnce) {
    Board board;
    AssetRef shared = Asset(10, 10), other = Asset(10, 10), light = Asset(10, 10);
    shared->optimised = other->optimised = light->optimised = true;
    shared->sourcePath = other->sourcePath = "/pictures/a.png";
    // light has no source file: it cannot be restored.
    const uint64_t first = AddPicture(board, shared);
    // The second asset has the same source path as the first but is another object. Assets are
    // told apart by identity, not by path, so both are listed.
    const uint64_t second = AddPicture(board, other);
    AddPicture(board, shared);
    AddPicture(board, light);

    // Four items go in and three assets come out, each at the place where its first item stood.
    const std::vector<AssetRef> assets = DistinctAssets(board, OptimisationCandidates(board, {}, false));
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0], shared);
    EXPECT_EQ(assets[1], other);
    EXPECT_EQ(assets[2], light);

    // Restorable means optimised and with a source path. Three items qualify, but two of them
    // share one asset, so the count is 2.
    EXPECT_EQ(CountRestorable(board, {}, false), 2u);
    EXPECT_EQ(CountRestorable(board, {}, true), 0u);
    EXPECT_EQ(CountRestorable(board, {second}, true), 1u);
    // A picture that is no longer optimised has nothing to restore, so of the two selected only
    // the shared asset is left.
    other->optimised = false;
    EXPECT_EQ(CountRestorable(board, {first, second}, true), 1u);
}

TEST(PictureOptimisationTest, LargerPicturesSkipHiddenOnesAndSayHowMany) {
    Board board;
    const uint64_t wide = AddPicture(board, Asset(5000, 100));
    AddPicture(board, Asset(100, 100));
    AddPicture(board, Asset(9000, 9000), 0, true);
    const uint64_t tall = AddPicture(board, Asset(100, 4097));

    // The longer side decides: wide passes by its width and tall by its height.
    LargerPictureList two = LargerPictures(board, 4096);
    EXPECT_EQ(two.ids, (std::vector<uint64_t>{wide, tall}));
    EXPECT_EQ(two.message, "2 pictures bigger than 4096 px selected");
    // The limit itself is not bigger: 4097 is over 4096 but not over 4097, so tall drops out and
    // the text turns to the singular.
    EXPECT_EQ(LargerPictures(board, 4097).message, "1 picture bigger than 4097 px selected");
    // The hidden 9000 x 9000 picture would pass this limit, so an empty list shows that it is
    // skipped.
    LargerPictureList none = LargerPictures(board, 8192);
    EXPECT_TRUE(none.ids.empty());
    EXPECT_EQ(none.message, "No pictures bigger than 8192 px");
}

TEST(PictureOptimisationTest, TheQuestionNamesTheScopeTheCountAndTheBigOnes) {
    MixedBoard m;
    OptimiseQuestion all = OptimiseSceneQuestion(m.board, {}, 4096);
    ASSERT_TRUE(all.ask);
    EXPECT_EQ(all.title, "Optimize the scene?");
    EXPECT_EQ(all.message,
              "All 4 pictures: 2 bigger than 4096 px will be scaled down, heavy PNG / BMP / PSD photos become JPG.\n\n"
              "Ctrl+Z, or Restore original sources (Settings > Files), brings them back.");
    OptimiseQuestion one = OptimiseSceneQuestion(m.board, {m.b}, 50);
    EXPECT_EQ(
        one.message.substr(0, one.message.find('.')),
        "The selected 1 picture: 1 bigger than 50 px will be scaled down, heavy PNG / BMP / PSD photos become JPG");

    Board empty;
    empty.Add(Box(ItemKind::Note));
    OptimiseQuestion nothing = OptimiseSceneQuestion(empty, {}, 4096);
    EXPECT_FALSE(nothing.ask);
    EXPECT_EQ(nothing.message, "No pictures to optimize");
}

// Two items share a big picture, a third shows a light one: the big asset is optimised once and
// both its items show the result; the light one is left as it was.
TEST(PictureOptimisationTest, OptimisingReplacesASharedPictureInEveryItem) {
    Board board;
    AssetRef big = Decoded(400, 200), light = Decoded(40, 20);
    big->sourcePath = "/pictures/big.png";
    const uint64_t first = AddPicture(board, big);
    const uint64_t second = AddPicture(board, big);
    const uint64_t third = AddPicture(board, light);
    const std::vector<AssetRef> assets = DistinctAssets(board, OptimisationCandidates(board, {}, false));
    ASSERT_EQ(assets.size(), 2u);

    // One report follows each asset, also one that is left alone, so two assets give 0.5 and 1.0
    // though there is a single swap.
    std::vector<float> progress;
    const std::vector<AssetSwap> swaps = OptimiseAssets(assets, 100, [&](float p) { progress.push_back(p); });
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f}));
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].first, big);
    const AssetRef& fresh = swaps[0].second;
    // The longer side is brought to the limit and the proportions stay: 400 x 200 becomes 100 x
    // 50.
    EXPECT_EQ(fresh->width, 100);
    EXPECT_EQ(fresh->height, 50);
    EXPECT_TRUE(fresh->optimised);
    // The source path moves to the new asset; without it the original could not be restored later.
    EXPECT_EQ(fresh->sourcePath, "/pictures/big.png");
    EXPECT_EQ(PictureKindOf(fresh->bytes), ".jpg");
    EXPECT_NE(fresh->hash, big->hash);

    // Empties the list that adding the items filled. After the swap it then holds exactly the
    // items that got a new picture, in board order.
    board.TakeArrivals();
    // The count is of items changed, not of swaps: one swap reaches the two items that share the
    // big picture.
    EXPECT_EQ(SwapAssets(board, swaps), 2u);
    EXPECT_EQ(board.Find(first)->image, fresh);
    EXPECT_EQ(board.Find(second)->image, fresh);
    EXPECT_EQ(board.Find(third)->image, light);
    EXPECT_EQ(board.TakeArrivals(), (std::vector<uint64_t>{first, second}));

    // Already light: nothing comes back, and the message says so.
    EXPECT_TRUE(OptimiseAssets({light}, 100, {}).empty());
    EXPECT_EQ(OptimiseDoneMessage({}), "Pictures are already light: nothing to optimize");
}

TEST(PictureOptimisationTest, RestoringCountsGoneOrChangedSourcesAsFailures) {
    test::TempDir dir;
    const std::string same = dir / "same.png", gone = dir / "gone.png", square = dir / "square.png",
                      text = dir / "text.png", close = dir / "close.png", off = dir / "off.png";
    // The ASSERT returns from this lambda alone, which is why the lambda has no result. A failed
    // write is recorded and the test goes on.
    auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteFileAtomic(path, std::span<const uint8_t>(bytes)));
    };
    write(same, Png(300, 200));
    write(square, Png(200, 200));
    write(text, std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    write(close, Png(303, 200));  // 1.515 against 1.5: the same picture
    write(off, Png(306, 200));    // 1.53 against 1.5: changed

    // The optimised pictures are half the size of their sources: 150 x 100.
    std::vector<AssetRef> assets;
    // The order fixes the indexes checked below: 0 is same and 4 is close. The file called gone is
    // not written at all.
    for (const std::string& path : {same, gone, square, text, close, off}) {
        AssetRef a = Decoded(150, 100);
        a->optimised = true;
        a->sourcePath = path;
        assets.push_back(a);
    }
    std::vector<float> progress;
    const RestoreOutcome outcome = RestoreAssets(assets, [&](float p) { progress.push_back(p); });
    EXPECT_EQ(progress.size(), 6u);
    EXPECT_EQ(progress.back(), 1.0f);
    // Four sources are refused: one is missing, one is square, one is no picture and one is 2% off
    // in its proportions (1.53 against 1.5). The one that is 1% off (1.515) is accepted.
    EXPECT_EQ(outcome.failures, 4);
    ASSERT_EQ(outcome.swaps.size(), 2u);
    EXPECT_EQ(outcome.swaps[1].first, assets[4]);
    EXPECT_EQ(outcome.swaps[0].first, assets[0]);
    const AssetRef& restored = outcome.swaps[0].second;
    EXPECT_EQ(restored->width, 300);
    EXPECT_EQ(restored->height, 200);
    // The restored asset counts as an original again but keeps its source path.
    EXPECT_FALSE(restored->optimised);
    EXPECT_EQ(restored->sourcePath, same);
    // The pictures that failed stay optimised.
    EXPECT_TRUE(assets[1]->optimised);
}

TEST(PictureOptimisationTest, APictureFromTheWebIsRestoredFromItsAddress) {
    const std::vector<uint8_t> original = Png(300, 200);
    TestHttpServer server([&](const std::string& path) {
        HttpReply r;
        if (path == "/photo.png") {
            r.body.assign(original.begin(), original.end());
        } else {
            r.status = 404;
            r.reason = "Not Found";
        }
        return r;
    });
    ASSERT_TRUE(server.Running());
    std::vector<AssetRef> assets;
    for (const std::string& address : {server.Url("/photo.png"), server.Url("/gone.png")}) {
        AssetRef a = Decoded(150, 100);
        a->optimised = true;
        a->sourcePath = address;
        assets.push_back(a);
    }
    const RestoreOutcome outcome = RestoreAssets(assets, {});
    EXPECT_EQ(outcome.failures, 1);
    ASSERT_EQ(outcome.swaps.size(), 1u);
    EXPECT_EQ(outcome.swaps[0].first, assets[0]);
    EXPECT_EQ(outcome.swaps[0].second->bytes, original);
    EXPECT_EQ(outcome.swaps[0].second->sourcePath, server.Url("/photo.png"));
}

TEST(PictureOptimisationTest, CompletionTexts) {
    // The message looks at the sizes of the two byte arrays, so the content may be zeros.
    auto swap = [](size_t oldBytes, size_t newBytes) {
        AssetRef a = Asset(1, 1), b = Asset(1, 1);
        a->bytes.assign(oldBytes, 0);
        b->bytes.assign(newBytes, 0);
        return AssetSwap{a, b};
    };
    // A megabyte in these texts is 1024 x 1024 bytes: 3 less 1 gives 2.0 MB, and half of one more
    // gives 2.5 MB.
    const size_t mib = 1 << 20;
    EXPECT_EQ(OptimiseDoneMessage({swap(3 * mib, mib)}), "1 picture optimized: 2.0 MB saved");
    EXPECT_EQ(OptimiseDoneMessage({swap(3 * mib, mib), swap(mib, mib / 2)}), "2 pictures optimized: 2.5 MB saved");
    // A scaled picture may come out larger: the total goes down, it does not wrap around.
    EXPECT_EQ(OptimiseDoneMessage({swap(mib, 2 * mib)}), "1 picture optimized: -1.0 MB saved");

    struct Case {
        size_t restored;
        int32_t failures;
        const char* text;
        bool error;
    };
    const Case cases[] = {
        {1, 0, "1 original restored", false},
        {3, 1, "3 originals restored; 1 source file is gone or changed", false},
        {0, 2, "0 originals restored; 2 source files are gone or changed", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // the flag untouched. Failures count as an error only when nothing was restored: three
        // restored with one failure is none.
        bool error = !c.error;
        EXPECT_EQ(RestoreDoneMessage(c.restored, c.failures, error), c.text);
        EXPECT_EQ(error, c.error) << c.text;
    }

    EXPECT_EQ(ImportOptimisedMessage(1, 3 * mib / 2), "1 big picture optimized: 1.5 MB saved  (Settings > Files)");
    EXPECT_EQ(ImportOptimisedMessage(4, 10 * mib), "4 big pictures optimized: 10.0 MB saved  (Settings > Files)");
    EXPECT_EQ(PictureCountText(1), "1 picture");
    EXPECT_EQ(PictureCountText(7), "7 pictures");
}

TEST(PictureOptimisationTest, TheLoaderSideFollowsTheSetting) {
    Loader loader;
    Settings settings;
    settings.maxImageSide = 2048;
    settings.autoOptimizeImages = true;
    PublishOptimiseSide(loader, settings);
    EXPECT_EQ(loader.optimiseSide.load(), 2048);
    // The maximum side stays at 2048 in the settings. The loader is told 0, which stands for no
    // optimising, because the switch is off.
    settings.autoOptimizeImages = false;
    PublishOptimiseSide(loader, settings);
    EXPECT_EQ(loader.optimiseSide.load(), 0);
}

}  // namespace
}  // namespace pinwall
