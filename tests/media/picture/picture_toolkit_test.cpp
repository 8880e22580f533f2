/*
 * Checks the picture helpers one by one: content hashing, format detection, PNG and JPEG encoding,
 * and resizing. Inputs are tiny images or byte strings whose results can be worked out by hand.
 * The encoding test also feeds its output back through format detection and decoding, so a failure
 * there may come from any of the three. Malformed images are expected to give empty results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/content_hash.h"
#include "media/picture/jpeg_encode.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "media/picture/picture_kind.h"
#include "media/picture/png_encode.h"
#include "media/picture/resize_image.h"

namespace pinwall {
namespace {

using test::Rgba8;

// Pins exact hash values, so any change to the algorithm or its seed shows up here.
TEST(ContentHashTest, MatchesKnownValues) {
    const std::vector<uint8_t> sixteen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(ContentHash(test::Bytes("abc"), kContentHashSeed), 0xf7213b17147b1882ull);
    // Empty input is valid and has a fixed hash of its own.
    EXPECT_EQ(ContentHash(std::vector<uint8_t>{}, kContentHashSeed), 0x9341ca263702a9e6ull);
    // Whole words followed by a tail, and whole words only.
    EXPECT_EQ(ContentHash(test::Bytes("abcdefghijk"), kContentHashSeed), 0x8a02bf393a2ab74full);
    EXPECT_EQ(ContentHash(sixteen, kContentHashSeed), 0x69b9a7198257be38ull);
    // The same bytes as in the first check under another seed: the seed has to influence the
    // result.
    EXPECT_EQ(ContentHash(test::Bytes("abc"), 0), 0x1d0d906ee5d0a3a3ull);
}

TEST(PictureKindTest, RecognisesFormatsByTheirFirstBytes) {
    struct Case {
        std::string bytes;
        const char* kind;
    };
    // The explicit length 3 is needed because a plain C string would end at the first zero byte.
    // With 15 more zeros this makes 18 bytes, the full TGA header; a row below cuts it to 17 and
    // expects no match.
    const std::string tgaHeader = std::string("\0\0\x02", 3) + std::string(15, '\0');
    // Signatures are paired with near misses, such as one byte too few or a neighbouring type
    // number, so a loosened check fails.
    const std::vector<Case> cases = {
        {"\x89PNG\r\n\x1a\n", ".png"},
        {"\x89PNG\r\n\x1a", ""},  // seven bytes are too few
        {"\xFF\xD8\xFF", ".jpg"},
        {"\xFF\xD8", ""},
        {"GIF89a", ".gif"},
        {"GIF8", ""},
        {"BM", ".bmp"},
        {"8BPS", ".psd"},
        {"#?RADIANCE", ".hdr"},
        {"#?RGBE", ".hdr"},
        {"#?RAD", ""},
        {"P", ""},
        {"P1", ".pnm"},
        {"P6\n", ".pnm"},
        {"P7", ""},
        {"P0", ""},
        {tgaHeader, ".tga"},
        {std::string("\0\0\x0A", 3) + std::string(15, '\0'), ".tga"},
        {std::string("\0\0\x04", 3) + std::string(15, '\0'), ""},
        {std::string("\0\0\x0C", 3) + std::string(15, '\0'), ""},
        {tgaHeader.substr(0, 17), ""},
        {"", ""},
        {"hello world, nothing here", ""},
        // Earlier rows win: a JPEG marker in a file named anything is a JPEG.
        {std::string("\xFF\xD8\xFF\x02") + std::string(20, '\0'), ".jpg"},
    };
    // A failure prints the length, since the bytes themselves may be unprintable.
    for (const Case& c : cases) EXPECT_EQ(PictureKindOf(test::Bytes(c.bytes)), c.kind) << c.bytes.size();
}

TEST(EncodeTest, PngKeepsEveryPixelAndJpegIsBaseline) {
    // The second pixel is fully transparent yet coloured; its colour must survive, which an
    // encoder working with premultiplied alpha would lose.
    const RgbaImage image = test::MakeImage(2, 1, {{1, 2, 3, 4}, {250, 251, 252, 0}});
    const std::vector<uint8_t> png = EncodePng(image);
    EXPECT_EQ(PictureKindOf(png), ".png");
    const std::optional<RgbaImage> back = DecodePicture(png);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->pixels, image.pixels);

    const RgbaImage solid = test::SolidImage(16, 8, {30, 160, 220, 10});
    const std::vector<uint8_t> jpeg = EncodeJpeg(solid, 92);
    EXPECT_EQ(PictureKindOf(jpeg), ".jpg");
    const std::optional<RgbaImage> decoded = DecodePicture(jpeg);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->width, 16);
    ASSERT_EQ(decoded->height, 8);
    const Rgba8 p = test::PixelAt(*decoded, 5, 5);
    // JPEG is lossy, so even a flat colour may come back slightly off.
    EXPECT_NEAR(p.r, 30, 4);
    EXPECT_NEAR(p.g, 160, 4);
    EXPECT_NEAR(p.b, 220, 4);
    EXPECT_EQ(p.a, 255);  // alpha is dropped

    RgbaImage broken = image;
    // 2 × 1 pixels need 8 bytes; with 7 the buffer no longer matches the size and both encoders
    // refuse it.
    broken.pixels.resize(broken.pixels.size() - 1);
    EXPECT_TRUE(EncodePng(broken).empty());
    EXPECT_TRUE(EncodeJpeg(broken, 92).empty());
    EXPECT_TRUE(EncodePng(RgbaImage{}).empty());
    EXPECT_TRUE(EncodeJpeg(RgbaImage{}, 92).empty());
}

TEST(ResizeImageTest, AveragesCoveredAreaWeightedByAlpha) {
    // 2 x 2 to 1 x 1: the plain average.
    const RgbaImage square =
        test::MakeImage(2, 2, {{0, 0, 0, 255}, {100, 100, 100, 255}, {200, 0, 0, 255}, {100, 40, 20, 255}});
    RgbaImage one = ResizeImage(square, 1, 1);
    ASSERT_EQ(one.width, 1);
    ASSERT_EQ(one.height, 1);
    // Red is (0 + 100 + 200 + 100) / 4 = 100, green (0 + 100 + 0 + 40) / 4 = 35 and blue (0 + 100
    // + 0 + 20) / 4 = 30.
    EXPECT_EQ(test::PixelAt(one, 0, 0), (Rgba8{100, 35, 30, 255}));

    // A transparent black pixel does not darken its neighbour; it halves the coverage.
    one = ResizeImage(test::MakeImage(2, 1, {{255, 0, 0, 255}, {0, 0, 0, 0}}), 1, 1);
    // Colour is weighted by alpha, so only the red pixel counts; alpha is averaged plainly, 255 /
    // 2 = 127.5, rounded up to 128.
    EXPECT_EQ(test::PixelAt(one, 0, 0), (Rgba8{255, 0, 0, 128}));
    // All transparent: colour 0.
    one = ResizeImage(test::MakeImage(2, 1, {{255, 9, 9, 0}, {7, 7, 7, 0}}), 1, 1);
    // The weights add up to 0 here, so there is no colour to average and the hidden source colours
    // must not leak through.
    EXPECT_EQ(test::PixelAt(one, 0, 0), (Rgba8{0, 0, 0, 0}));

    // 3 to 2 columns: each target pixel covers one and a half source pixels.
    const RgbaImage row =
        ResizeImage(test::MakeImage(3, 1, {{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}}), 2, 1);
    ASSERT_EQ(row.width, 2);
    // The first source pixel counts whole and the second by half: (0 + 0.5 × 90) / 1.5 = 30.
    EXPECT_EQ(test::PixelAt(row, 0, 0), (Rgba8{30, 30, 30, 255}));
    // The other half of the middle pixel goes here: (0.5 × 90 + 180) / 1.5 = 150.
    EXPECT_EQ(test::PixelAt(row, 1, 0), (Rgba8{150, 150, 150, 255}));

    // Upscaling repeats pixels.
    const RgbaImage big = ResizeImage(test::MakeImage(2, 1, {{10, 20, 30, 40}, {50, 60, 70, 80}}), 4, 2);
    ASSERT_EQ(big.width, 4);
    ASSERT_EQ(big.height, 2);
    // Columns 0 and 1 repeat the first source pixel, 2 and 3 the second. These two checks sit on
    // either side of that border, with no blending.
    EXPECT_EQ(test::PixelAt(big, 1, 1), (Rgba8{10, 20, 30, 40}));
    EXPECT_EQ(test::PixelAt(big, 2, 0), (Rgba8{50, 60, 70, 80}));
}

TEST(ResizeImageTest, SizesBelowOneAndBadSources) {
    const RgbaImage image = test::SolidImage(4, 4, {9, 8, 7, 255});
    // Zero and negative target sizes are raised to 1 instead of giving an empty image.
    const RgbaImage tiny = ResizeImage(image, 0, -3);
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
    EXPECT_EQ(test::PixelAt(tiny, 0, 0), (Rgba8{9, 8, 7, 255}));
    EXPECT_TRUE(ResizeImage(RgbaImage{}, 2, 2).Empty());
    RgbaImage broken = image;
    // A 4 × 4 image needs 64 bytes, so 8 cannot match its declared size.
    broken.pixels.resize(8);
    EXPECT_TRUE(ResizeImage(broken, 2, 2).Empty());
}

}  // namespace
}  // namespace pinwall
