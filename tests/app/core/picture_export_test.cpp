#include "app/core/picture_export.h"

#include <gtest/gtest.h>

#include <limits>

#include "media/picture/image_asset.h"

namespace pinwall {
namespace {

TEST(PictureExportPlan, SizesAreRoundedUpAndCappedAt16384ASide) {
    const Rect region{10, 20, 110, 70};  // 100 x 50 board units
    PictureExportPlan p = PlanPictureExport(region, 2.5f);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.width, 250);
    EXPECT_EQ(p.height, 125);
    p = PlanPictureExport(region, 0.013f);  // 1.3 x 0.65: at least a pixel
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 1);
    p = PlanPictureExport(region, 163.84f);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.width, 16384);
    p = PlanPictureExport(region, 200);
    EXPECT_EQ(p.error, "The picture would be 20000 \xC3\x97 10000 pixels; at most 16384 a side can be exported");
    EXPECT_EQ(p.width, 0);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(PlanPictureExport(region, bad).error.empty()) << bad;
    EXPECT_FALSE(PlanPictureExport({0, 0, 0, 10}, 1).error.empty()) << "no width";
    EXPECT_FALSE(PlanPictureExport({0, 0, 1e30f, 1}, 1e10f).error.empty());
}

TEST(PictureExportPlan, TilesCoverThePictureOnce) {
    const std::vector<PixelRect> tiles = ExportTiles(10000, 4097, 4096);
    ASSERT_EQ(tiles.size(), 6u);
    long long area = 0;
    for (const PixelRect& t : tiles) {
        EXPECT_LE(t.w, 4096);
        EXPECT_LE(t.h, 4096);
        EXPECT_LE(t.x + t.w, 10000);
        EXPECT_LE(t.y + t.h, 4097);
        area += static_cast<long long>(t.w) * t.h;
    }
    EXPECT_EQ(area, 10000LL * 4097);
    EXPECT_EQ(tiles.back().x, 8192);
    EXPECT_EQ(tiles.back().h, 1);
    EXPECT_TRUE(ExportTiles(0, 10, 64).empty());
}

TEST(PictureExportPlan, FormatByExtensionAndScaleOfTheLargestPicture) {
    EXPECT_TRUE(ExportsAsJpeg("/a/b.JPG"));
    EXPECT_TRUE(ExportsAsJpeg("b.jpeg"));
    EXPECT_FALSE(ExportsAsJpeg("b.png"));
    EXPECT_FALSE(ExportsAsJpeg("jpg"));

    Board board;
    auto asset = [](int w, int h) {
        auto a = std::make_shared<ImageAsset>();
        a->width = w, a->height = h;
        return a;
    };
    Item big;  // 2000 x 1000 pixels on 500 board units: 4 pixels a unit
    big.kind = ItemKind::Picture;
    big.image = asset(2000, 1000);
    big.w = 500, big.h = 250;
    board.Add(big);
    Item dense = big;  // fewer pixels, shown smaller: it does not decide
    dense.image = asset(400, 400);
    dense.x = 600, dense.w = dense.h = 10;
    board.Add(dense);
    Rect region;
    ASSERT_TRUE(ExportRegion(board, nullptr, region));
    EXPECT_FLOAT_EQ(FullPixelScale(board, region), 4.0f);
    // Cropped to its left half, the big one still shows its pixels at the same scale.
    board.items.front()->uv = {0, 0, 0.5f, 1};
    board.items.front()->w = 250;
    EXPECT_FLOAT_EQ(FullPixelScale(board, region), 4.0f);
    EXPECT_FLOAT_EQ(FullPixelScale(board, {5000, 5000, 6000, 6000}), 0.0f) << "no picture there";

    Selection none;
    EXPECT_FALSE(ExportRegion(board, &none, region));
    Selection second{board.items.back()->id};
    ASSERT_TRUE(ExportRegion(board, &second, region));
    EXPECT_FLOAT_EQ(region.x0, 600);
    EXPECT_FLOAT_EQ(region.Width(), 10);
}

}  // namespace
}  // namespace pinwall
