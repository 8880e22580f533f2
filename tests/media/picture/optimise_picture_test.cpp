// Optimising a picture: what is scaled, what is re-encoded and as what, and what is left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "media/picture/jpeg_encode.h"
#include "media/picture/optimise_picture.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_kind.h"
#include "media/picture/png_encode.h"

namespace pinwall {
namespace {

// channels: how many of R, G, B carry noise (the rest are 0); alpha is 255.
RgbaImage Noise(int width, int height, int channels, uint32_t seed = 7) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    std::mt19937 random(seed);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) image.pixels[i + c] = c < channels ? static_cast<uint8_t>(random()) : 0;
        image.pixels[i + 3] = 255;
    }
    return image;
}

// Opaque colour noise in which every row repeats `period` times: PNG packs it to about
// 4 / period bytes per pixel.
RgbaImage Stripes(int width, int height, int period) {
    RgbaImage image = Noise(width, height, 3);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        if (y % period != 0) std::memcpy(&image.pixels[y * row], &image.pixels[(y - y % period) * row], row);
    return image;
}

RgbaImage Gradient(int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / width);
            p[1] = static_cast<uint8_t>(y * 255 / height);
            p[2] = 90;
            p[3] = 255;
        }
    return image;
}

// An uncompressed 24-bit BMP, bottom row first.
std::vector<uint8_t> Bmp(const RgbaImage& image) {
    const uint32_t row = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    const uint32_t pixels = row * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out(54 + pixels, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(image.width));
    put32(22, static_cast<uint32_t>(image.height));
    out[26] = 1;
    out[28] = 24;
    put32(34, pixels);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            uint8_t* q = &out[54 + static_cast<size_t>(image.height - 1 - y) * row + static_cast<size_t>(x) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    return out;
}

TEST(OptimisePictureTest, BigOpaquePngIsScaledToTheSideAndBecomesAShorterJpeg) {
    RgbaImage image = Noise(3000, 1000, 3);
    const std::vector<uint8_t> png = EncodePng(image);
    ASSERT_FALSE(png.empty());

    std::vector<uint8_t> out;
    ASSERT_TRUE(OptimisePicture(png, image, 2048, out));
    EXPECT_EQ(image.width, 2048);
    EXPECT_EQ(image.height, 683);
    EXPECT_EQ(image.pixels.size(), 2048u * 683u * 4u);
    EXPECT_EQ(PictureKindOf(out), ".jpg");
    EXPECT_LT(out.size(), png.size());
    const std::optional<PixelSize> size = PictureSize(out);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 2048);
    EXPECT_EQ(size->height, 683);
}

TEST(OptimisePictureTest, AnyTransparentPixelKeepsItPng) {
    RgbaImage image = Gradient(600, 300);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image.pixels[(static_cast<size_t>(y) * 600 + x) * 4 + 3] = 0;
    const std::vector<uint8_t> png = EncodePng(image);
    std::vector<uint8_t> out;
    ASSERT_TRUE(OptimisePicture(png, image, 300, out));
    EXPECT_EQ(PictureKindOf(out), ".png");
    EXPECT_EQ(image.width, 300);
    EXPECT_EQ(image.height, 150);
}

// Pictures within the side that are not worth re-encoding: out stays empty and the image as it was.
TEST(OptimisePictureTest, LightPicturesWithinTheSideAreLeftAlone) {
    struct Case {
        const char* name;
        RgbaImage image;
        std::vector<uint8_t> (*encode)(const RgbaImage&);
        int side;
        bool heavy;  // at least 1.5 MiB, so only the kind rules keep it
    };
    const auto jpeg = [](const RgbaImage& i) { return EncodeJpeg(i, 100); };
    const auto png = [](const RgbaImage& i) { return EncodePng(i); };
    Case cases[] = {
        // A heavy JPEG (noise at full quality) that needs no scaling.
        {"jpeg under the side", Noise(1500, 1500, 3), +jpeg, 4096, true},
        {"jpeg without a side", Noise(1500, 1500, 3), +jpeg, 0, true},
        // Under 1.5 MiB: PNG and BMP alike.
        {"small png", Noise(300, 300, 3), +png, 4096, false},
        {"small bmp", Gradient(400, 400), &Bmp, 0, false},
        // Over 1.5 MiB but below 1.2 bytes per pixel.
        {"compact png", Stripes(2000, 2000, 5), +png, 2000, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.encode(c.image);
        ASSERT_FALSE(bytes.empty());
        if (c.heavy) ASSERT_GE(bytes.size(), kHeavyPictureBytes);
        if (PictureKindOf(bytes) == ".png" && c.heavy)
            ASSERT_LT(static_cast<double>(bytes.size()) / (c.image.width * c.image.height), kCompactPngBytesPerPixel);
        const RgbaImage before = c.image;
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_FALSE(OptimisePicture(bytes, c.image, c.side, out));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(c.image.width, before.width);
        EXPECT_TRUE(c.image.pixels == before.pixels);
    }
}

TEST(OptimisePictureTest, HeavyBmpWithinTheSideBecomesJpeg) {
    RgbaImage image = Gradient(1000, 600);
    const std::vector<uint8_t> bmp = Bmp(image);
    ASSERT_GE(bmp.size(), kHeavyPictureBytes);
    ASSERT_TRUE(DecodePicture(bmp));  // the fixture is a readable BMP
    std::vector<uint8_t> out;
    ASSERT_TRUE(OptimisePicture(bmp, image, 4096, out));
    EXPECT_EQ(PictureKindOf(out), ".jpg");
    EXPECT_EQ(image.width, 1000);  // not scaled
    EXPECT_LE(out.size(), bmp.size() * 8 / 10);
}

// Transparent noise re-encodes as PNG of about the same size: not worth it within the side, kept
// when scaled whatever it saves.
TEST(OptimisePictureTest, ReEncodingAbove80PercentIsDroppedUnlessScaled) {
    RgbaImage image = Noise(800, 800, 3);
    std::mt19937 random(3);
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = static_cast<uint8_t>(random());
    const std::vector<uint8_t> png = EncodePng(image);
    ASSERT_GE(png.size(), kHeavyPictureBytes);

    RgbaImage kept = image;
    std::vector<uint8_t> out;
    EXPECT_FALSE(OptimisePicture(png, kept, 0, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(kept.width, 800);

    EXPECT_TRUE(OptimisePicture(png, image, 799, out));
    EXPECT_EQ(PictureKindOf(out), ".png");
    EXPECT_EQ(image.width, 799);
    EXPECT_GT(out.size(), png.size() * 8 / 10);  // accepted although it saves less than 20 %
}

TEST(OptimisePictureTest, GifsAndUnusableInputsAreNeverOptimised) {
    RgbaImage big = Noise(3000, 1000, 3);
    std::vector<uint8_t> gif = EncodePng(big);
    std::memcpy(gif.data(), "GIF89a", 6);  // whatever follows, a GIF header is never touched
    std::vector<uint8_t> out;
    EXPECT_FALSE(OptimisePicture(gif, big, 2048, out));
    EXPECT_EQ(big.width, 3000);

    const std::vector<uint8_t> png = EncodePng(Gradient(50, 50));
    RgbaImage empty;
    EXPECT_FALSE(OptimisePicture(png, empty, 10, out));
    RgbaImage image = Gradient(50, 50);
    EXPECT_FALSE(OptimisePicture({}, image, 10, out));
    RgbaImage torn = Gradient(50, 50);
    torn.pixels.resize(100);  // pixels that do not match the size
    EXPECT_FALSE(OptimisePicture(png, torn, 10, out));
}

}  // namespace
}  // namespace pinwall
