// Optimising on import: a big picture file loads already scaled and re-encoded, with its source
// path and the bytes saved; a model's pictures are optimised in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "import/loader.h"
#include "import/picture_import.h"
#include "media/content_hash.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_kind.h"
#include "media/picture/png_encode.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

// Opaque noise (a heavy PNG), or a smooth pattern that PNG packs tighter than JPEG.
std::vector<uint8_t> Png(int width, int height, bool noise = true) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    std::mt19937 random(11);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const size_t n = i / 4;
        const size_t pattern[3] = {n % 241, n / width % 239, n * 7 % 233};
        for (int c = 0; c < 3; ++c) image.pixels[i + c] = static_cast<uint8_t>(noise ? random() : pattern[c]);
        image.pixels[i + 3] = 255;
    }
    return EncodePng(image);
}

TEST(PictureImportTest, ABigPictureIsOptimisedOnTheWayInOnlyWhenASideIsGiven) {
    test::TempDir dir;
    const std::string path = dir / "big photo.png";
    const std::vector<uint8_t> png = Png(600, 300);
    ASSERT_TRUE(test::WriteBytes(path, std::string(png.begin(), png.end())));
    LoadJob job;
    job.path = path;

    // A side of 0 leaves the picture alone: the asset keeps the file's bytes, which gives the
    // baseline for the second load.
    const LoadResult plain = ProcessLoadJob(job, 0, {});
    ASSERT_EQ(plain.kind, LoadKind::Item) << plain.error;
    EXPECT_EQ(plain.bytesSaved, 0u);
    EXPECT_FALSE(plain.item.image->optimised);
    EXPECT_EQ(plain.item.image->bytes, png);

    // The side limits the longer edge and the other follows in proportion: 600 x 300 at 200
    // becomes 200 x 100.
    const LoadResult r = ProcessLoadJob(job, 200, {});
    ASSERT_EQ(r.kind, LoadKind::Item) << r.error;
    const ImageAsset& asset = *r.item.image;
    EXPECT_TRUE(asset.optimised);
    EXPECT_EQ(asset.sourcePath, path);
    EXPECT_EQ(asset.width, 200);
    EXPECT_EQ(asset.height, 100);
    EXPECT_EQ(asset.decoded.width, 200);  // the texture shows what is stored
    EXPECT_EQ(r.item.w, 200);
    EXPECT_EQ(PictureKindOf(asset.bytes), ".jpg");
    // The hash covers the re-encoded bytes, not the file's, so the two loads of one path get
    // different hashes.
    EXPECT_EQ(asset.hash, ContentHash(asset.bytes, kContentHashSeed));
    EXPECT_NE(asset.hash, plain.item.image->hash);
    // Sizes are unsigned: without this check a larger result would wrap the subtraction below to a
    // huge number.
    ASSERT_LT(asset.bytes.size(), png.size());
    EXPECT_EQ(r.bytesSaved, png.size() - asset.bytes.size());

    // Scaled whatever the sizes, but a JPEG larger than the PNG saves nothing.
    const std::string flat = dir / "flat.png";
    const std::vector<uint8_t> smooth = Png(600, 300, false);
    ASSERT_TRUE(test::WriteBytes(flat, std::string(smooth.begin(), smooth.end())));
    job.path = flat;
    const LoadResult grown = ProcessLoadJob(job, 200, {});
    ASSERT_EQ(grown.kind, LoadKind::Item) << grown.error;
    EXPECT_TRUE(grown.item.image->optimised);
    EXPECT_EQ(grown.item.image->width, 200);
    // Shows that the JPEG really grew here; otherwise the zero below would say nothing about how
    // growth is reported.
    ASSERT_GT(grown.item.image->bytes.size(), smooth.size());
    EXPECT_EQ(grown.bytesSaved, 0u);
}

// A picture file past the picture limit (a sparse file of 3 GiB, as pasted or dropped) is refused
// from its size, with the limit in the message, before a byte of it is read.
TEST(PictureImportTest, APictureFilePastTheLimitIsRefusedUnread) {
    test::TempDir dir;
    const std::string path = dir / "huge.png";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ftruncate(fd, off_t(3ll << 30)) == 0;  // sparse: no disk space used
    close(fd);
    if (!sized) GTEST_SKIP() << "no large sparse files here";
    LoadJob job;
    job.path = path;
    std::vector<float> progress;
    const LoadResult r = ProcessLoadJob(job, 0, [&](float f) { progress.push_back(f); });
    EXPECT_EQ(r.kind, LoadKind::Error);
    EXPECT_EQ(r.error, "Cannot read huge.png (larger than 512 MB)");
    EXPECT_EQ(progress, std::vector<float>{0.0f});  // nothing was read
}

TEST(PictureImportTest, ModelPicturesAreOptimisedInPlace) {
    const std::vector<uint8_t> big = Png(800, 400), small = Png(30, 30);
    ModelData data;
    data.images = {std::string(big.begin(), big.end()), std::string(small.begin(), small.end()), "not a picture"};
    std::vector<float> progress;
    // The callback runs once for each image, also for those left as they are, and ends at 1.
    const uint64_t saved = OptimiseModelImages(data, 256, [&](float p) { progress.push_back(p); });

    ASSERT_EQ(data.images.size(), 3u);
    const std::vector<uint8_t> now(data.images[0].begin(), data.images[0].end());
    const std::optional<PixelSize> size = PictureSize(now);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 256);
    EXPECT_EQ(size->height, 128);
    ASSERT_LT(now.size(), big.size());
    EXPECT_EQ(saved, big.size() - now.size());
    // 30 x 30 already fits within 256 and the text is no picture, so both keep their bytes and add
    // nothing to the saving.
    EXPECT_EQ(data.images[1], std::string(small.begin(), small.end()));
    EXPECT_EQ(data.images[2], "not a picture");
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    // A side of 0 turns this off as well, and an empty callback is accepted with it.
    EXPECT_EQ(OptimiseModelImages(data, 0, {}), 0u);
}

}  // namespace
}  // namespace pinwall
