#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/content_hash.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "media/picture/png_encode.h"

namespace pinwall {
namespace {

using test::Rgba8;

const Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{128, 128, 128, 255};

// The expected image also supplies the width and height that the header read must report, before
// any pixel is compared.
struct LosslessCase {
    const char* name;
    std::vector<uint8_t> bytes;
    RgbaImage expected;
};

TEST(DecodePictureTest, LosslessFormatsDecodeToTheirExactPixels) {
    const RgbaImage opaque = test::MakeImage(2, 2, {kRed, kGreen, kBlue, {10, 20, 30, 255}});
    // White at alpha 128 must come back as 255, not 128: colour channels are kept as stored and
    // are not multiplied by alpha.
    const RgbaImage translucent = test::MakeImage(2, 1, {{255, 255, 255, 128}, {0, 0, 0, 0}});
    // Samples holding zero bytes need the explicit string length, because a std::string built from
    // the bare literal would stop at the first zero. For the ppm, 11 header bytes plus 6 sample
    // bytes make 17. The 16-bit samples are stored high byte first and reduce to 8 bits, so 0x8000
    // becomes 128 and 0xFFFF becomes 255.
    const std::vector<LosslessCase> cases = {
        {"png", EncodePng(opaque), opaque},
        {"png with alpha", EncodePng(translucent), translucent},
        {"bmp", test::WriteBmp(opaque), opaque},
        {"tga", test::WriteTga(opaque), opaque},
        {"ppm", test::Bytes(std::string("P6\n2 1\n255\n\xff\x00\x00\x00\x00\xff", 17)),
         test::MakeImage(2, 1, {kRed, kBlue})},
        {"pgm", test::Bytes("P5\n1 1\n255\n\x80"), test::MakeImage(1, 1, {kGrey})},
        {"pgm 16-bit", test::Bytes(std::string("P5\n2 1\n65535\n\x80\x00\xff\xff", 17)),
         test::MakeImage(2, 1, {kGrey, {255, 255, 255, 255}})},
        {"ppm 16-bit", test::Bytes(std::string("P6\n1 1\n65535\n\xff\xff\x00\x00\x80\x00", 19)),
         test::MakeImage(1, 1, {{255, 0, 128, 255}})},
        {"png 16-bit", test::Png16(0xFFFF, 0x8000, 0x0000, 0xFFFF), test::MakeImage(1, 1, {{255, 128, 0, 255}})},
    };
    for (const LosslessCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const std::optional<PixelSize> size = PictureSize(c.bytes);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, c.expected.width);
        EXPECT_EQ(size->height, c.expected.height);
        const std::optional<RgbaImage> image = DecodePicture(c.bytes);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, c.expected.width);
        EXPECT_EQ(image->height, c.expected.height);
        EXPECT_EQ(image->pixels, c.expected.pixels);
    }
}

// A Targa may store its rows right to left (bit 4 of its image descriptor) and top to bottom
// (bit 5): every combination shows the same picture, a top row of red then blue over a bottom row
// of white then black.
TEST(DecodePictureTest, TargaRowsStoredInEveryDirectionDecodeTheSamePicture) {
    // Pixels as B, G, R, from the picture's top-left, left to right.
    const uint8_t top[2][3] = {{0, 0, 255}, {255, 0, 0}}, bottom[2][3] = {{255, 255, 255}, {0, 0, 0}};
    for (uint8_t descriptor : {0x00, 0x10, 0x20, 0x30}) {
        SCOPED_TRACE("descriptor " + std::to_string(descriptor));
        std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, descriptor};
        const bool rightToLeft = descriptor & 0x10, topDown = descriptor & 0x20;
        for (int row = 0; row < 2; ++row) {
            const auto& line = (row == 0) == topDown ? top : bottom;
            for (int i = 0; i < 2; ++i) {
                const uint8_t* px = line[rightToLeft ? 1 - i : i];
                tga.insert(tga.end(), px, px + 3);
            }
        }
        const auto image = DecodePicture(tga);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, 2);
        const uint8_t* p = image->pixels.data();
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 0, 0})) << "red on the left";
        EXPECT_EQ((std::vector<int>{p[4], p[5], p[6]}), (std::vector<int>{0, 0, 255})) << "blue on the right";
        EXPECT_EQ(p[8], 255) << "the bottom row starts white";
        EXPECT_EQ(p[12], 0) << "and ends black";
    }
}

TEST(DecodePictureTest, JpegKeepsColoursCloseAndIsOpaque) {
    // One solid colour leaves no detail for JPEG to lose, so the small tolerance of 4 only has to
    // absorb colour conversion and rounding. JPEG stores no alpha, hence the exact 255 below.
    const RgbaImage source = test::SolidImage(16, 16, {200, 40, 30, 255});
    const std::vector<uint8_t> jpeg = test::WriteJpeg(source);
    const std::optional<RgbaImage> image = DecodePicture(jpeg);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 16);
    ASSERT_EQ(image->height, 16);
    const Rgba8 centre = test::PixelAt(*image, 8, 8);
    EXPECT_NEAR(centre.r, 200, 4);
    EXPECT_NEAR(centre.g, 40, 4);
    EXPECT_NEAR(centre.b, 30, 4);
    EXPECT_EQ(centre.a, 255);
}

// A few stray bytes before a marker are passed over, as libjpeg does with a warning: before the
// first table, before the frame header and before the first scan.
TEST(DecodePictureTest, JpegWithStrayBytesBeforeAMarkerIsRead) {
    const std::vector<uint8_t> jpeg = test::WriteJpeg(test::SolidImage(16, 16, {200, 40, 30, 255}));
    for (const uint8_t marker : {0xDB, 0xC0, 0xDA}) {
        SCOPED_TRACE(int(marker));
        std::vector<uint8_t> stray = jpeg;
        size_t at = 2;
        while (at + 1 < stray.size() && !(stray[at] == 0xFF && stray[at + 1] == marker)) ++at;
        ASSERT_LT(at + 1, stray.size());
        stray.insert(stray.begin() + at, {0x00, 0x11, 0x22});
        const std::optional<PixelSize> size = PictureSize(stray);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, 16);
        const std::optional<RgbaImage> image = DecodePicture(stray);
        ASSERT_TRUE(image.has_value());
        const Rgba8 centre = test::PixelAt(*image, 8, 8);
        EXPECT_NEAR(centre.r, 200, 4);
        EXPECT_NEAR(centre.g, 40, 4);
        std::string error;
        EXPECT_NE(MakeImageAsset(stray, error), nullptr) << error;
    }
}

TEST(DecodePictureTest, RefusesEmptyAndUnreadableBytes) {
    const std::vector<uint8_t> png = EncodePng(test::SolidImage(4, 4, kRed));
    const std::vector<std::vector<uint8_t>> unreadable = {
        {},
        test::Bytes("just some text, not a picture"),
        std::vector<uint8_t>(png.begin(), png.begin() + 30),  // cut inside the pixel data
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00},                       // a JPEG that stops after its marker
    };
    for (const std::vector<uint8_t>& bytes : unreadable) {
        // The four inputs have different lengths (0, 29, 30 and 5 bytes), so the size is enough to
        // tell which one failed.
        SCOPED_TRACE(bytes.size());
        EXPECT_FALSE(DecodePicture(bytes).has_value());
        std::string error;
        EXPECT_EQ(MakeImageAsset(bytes, error), nullptr);
        EXPECT_EQ(error, "Unsupported or broken image");
    }
    // A null pointer with a non-zero length must be refused without reading from it.
    EXPECT_FALSE(DecodePicture(nullptr, 10).has_value());
}

TEST(MakeImageAssetTest, FillsTheRecordFromAStillPicture) {
    const RgbaImage source = test::MakeImage(3, 2, {kRed, kGreen, kBlue, kGrey, kRed, kGreen});
    const std::vector<uint8_t> png = EncodePng(source);
    // Starts non-empty so that the check below proves a successful call clears an old message.
    std::string error = "left over";
    const std::shared_ptr<ImageAsset> asset = MakeImageAsset(png, error);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(asset->bytes, png);
    EXPECT_EQ(asset->width, 3);
    EXPECT_EQ(asset->height, 2);
    EXPECT_EQ(asset->decoded.pixels, source.pixels);
    // The hash covers the encoded file, not the decoded pixels, so the same picture saved in
    // another format would normally hash differently.
    EXPECT_EQ(asset->hash, ContentHash(png, kContentHashSeed));
    EXPECT_TRUE(asset->frames.empty());
    EXPECT_TRUE(asset->delays.empty());
    EXPECT_FALSE(asset->IsAnimated());
    EXPECT_TRUE(asset->sourcePath.empty());
    EXPECT_FALSE(asset->optimised);
}

TEST(MakeImageAssetTest, OnlyAPictureWithEveryPixelOpaqueIsMarkedOpaque) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool opaque;
    };
    // An alpha of 254 already counts as not opaque, and the clear pixel in last place catches a
    // scan that stops early. The JPEG cases have no alpha channel and must therefore come out
    // opaque.
    const Case cases[] = {
        {"colour PNG", EncodePng(test::MakeImage(2, 2, {kRed, kGreen, kBlue, kGrey})), true},
        {"one pixel at 254", EncodePng(test::MakeImage(2, 2, {kRed, kGreen, kBlue, {1, 2, 3, 254}})), false},
        {"the last pixel clear", EncodePng(test::MakeImage(3, 1, {kRed, kGreen, {0, 0, 0, 0}})), false},
        {"grey JPEG", test::WriteJpeg(test::SolidImage(16, 16, kGrey)), true},
        {"colour JPEG", test::WriteJpeg(test::MakeImage(2, 1, {kRed, kBlue})), true},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::shared_ptr<ImageAsset> asset = MakeImageAsset(c.file, error);
        ASSERT_NE(asset, nullptr) << c.what << ": " << error;
        EXPECT_EQ(asset->opaque, c.opaque) << c.what;
    }
}

TEST(MakeImageAssetTest, SidesUpTo16384AreAllowed) {
    struct Case {
        int width, height;
        bool allowed;
    };
    // The limit is inclusive and applies to each side on its own. Keeping the other side at 1
    // makes the fixtures small: 16384 x 1 is only 64 KiB of RGBA.
    for (const Case c : {Case{16384, 1, true}, Case{1, 16384, true}, Case{16385, 1, false}, Case{1, 16385, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<uint8_t> png = EncodePng(test::SolidImage(c.width, c.height, kBlue));
        std::string error;
        const std::shared_ptr<ImageAsset> asset = MakeImageAsset(png, error);
        if (c.allowed) {
            ASSERT_NE(asset, nullptr);
            EXPECT_EQ(asset->width, c.width);
            EXPECT_EQ(asset->height, c.height);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(asset, nullptr);
            EXPECT_EQ(error, "Image is too large (max 16384 px)");
        }
    }
}

TEST(MakeImageAssetTest, OversizedHeaderIsRefusedBeforeDecoding) {
    // These files hold no pixels: decoding them would fail as broken, so the "too large" message
    // shows the size was read from the header first.
    std::vector<uint8_t> gif = test::Bytes("GIF89a");
    // GIF stores its sizes low byte first, so 0x20, 0x4E reads as 0x4E20, which is 20000.
    gif.insert(gif.end(), {0x20, 0x4E, 0x01, 0x00, 0x00, 0x00, 0x00, 0x3B});  // 20000 x 1, trailer
    for (const std::vector<uint8_t>& bytes : {test::PngHeaderOnly(20000, 1), test::PngHeaderOnly(1, 20000), gif}) {
        // The header alone must be enough for the size; otherwise the refusal below could not tell
        // too large from broken.
        ASSERT_TRUE(PictureSize(bytes).has_value());
        EXPECT_FALSE(DecodePicture(bytes).has_value());
        std::string error;
        EXPECT_EQ(MakeImageAsset(bytes, error), nullptr);
        EXPECT_EQ(error, "Image is too large (max 16384 px)");
    }
}

}  // namespace
}  // namespace pinwall

namespace pinwall {
namespace {

// A PNG whose data chunk claims far more bytes than the file holds is refused before the decoder
// sizes a buffer for the claim.
TEST(DecodePictureTest, ChunkLengthsBeyondTheFileAreRefused) {
    const uint8_t pixel[4] = {10, 20, 30, 255};
    std::vector<uint8_t> png = EncodePng(pixel, 1, 1);
    ASSERT_GT(png.size(), 33u);
    // The file decodes before it is changed, so the later refusal can only come from the altered
    // length.
    ASSERT_TRUE(DecodePicture(png).has_value());
    // The first chunk after the signature is IHDR (13 bytes); the next one is the data chunk.
    const size_t idat = 8 + 12 + 13;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC. Hence 12 bytes around
    // the 13 of IHDR after the 8-byte signature, and the type 4 bytes into the chunk.
    ASSERT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    // PNG lengths are stored high byte first, so this claims 0x34000011 bytes, about 872 million,
    // in a file that encodes a single pixel.
    png[idat] = 0x34, png[idat + 1] = 0x00, png[idat + 2] = 0x00, png[idat + 3] = 0x11;
    EXPECT_FALSE(DecodePicture(png).has_value());
    std::string error;
    EXPECT_EQ(MakeImageAsset(png, error), nullptr);
    EXPECT_EQ(error, kBrokenImageMessage);
}

}  // namespace
}  // namespace pinwall
