// The Photoshop, bitmap and Targa readers: every kind of each format shows its known colours,
// whether written by ImageMagick or byte by byte where no tool writes it (ImageMagick writes Targa
// rows top first while the header says bottom first, so its Targas are no fixture); kinds that are not read
// say so; damaged files are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/raster_check.h"
#include "picture_fixtures.h"

namespace pinwall {
namespace {

using test::Rgba8;

constexpr Rgba8 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0},
    kGrey{128, 128, 128}, kYellow{255, 255, 0}, kMagenta{255, 0, 255};

// Four columns by two rows of known colours.
RgbaImage Source() { return test::MakeImage(4, 2, {kRed, kGreen, kBlue, kWhite, kBlack, kGrey, kYellow, kMagenta}); }

// The picture converted by ImageMagick: args between the input and the output file, written in
// the format named (as "bmp2:").
std::vector<uint8_t> Convert(const RgbaImage& picture, std::vector<std::string> args, const std::string& format) {
    test::TempDir dir;
    const std::string in = dir / "in.png", out = dir / "out";
    if (!test::WritePng(in, picture)) return {};
    args.insert(args.begin(), in);
    args.push_back(format + out);
    if (test::RunProgram("/usr/bin/convert", args, {}, 120).exitCode != 0) return {};
    return test::ReadFileBytes(out);
}

bool Near(Rgba8 a, Rgba8 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

std::string Show(Rgba8 p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

struct Expect {
    int x, y;
    Rgba8 colour;
};

void ExpectColours(const std::vector<uint8_t>& bytes, const std::vector<Expect>& expected, int tolerance, int width = 4,
                   int height = 2) {
    ASSERT_FALSE(bytes.empty());
    const std::optional<RgbaImage> image = DecodePicture(bytes);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, width);
    ASSERT_EQ(image->height, height);
    const std::optional<PixelSize> size = PictureSize(bytes);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, width);
    EXPECT_EQ(size->height, height);
    for (const Expect& e : expected) {
        const Rgba8 got = test::PixelAt(*image, e.x, e.y);
        EXPECT_TRUE(Near(got, e.colour, tolerance))
            << e.x << "," << e.y << ": " << Show(got) << " for " << Show(e.colour);
    }
    std::string error;
    EXPECT_NE(MakeImageAsset(bytes, error), nullptr) << error;
}

const std::vector<Expect> kAllColours = {{0, 0, kRed},   {1, 0, kGreen}, {2, 0, kBlue},   {3, 0, kWhite},
                                         {0, 1, kBlack}, {1, 1, kGrey},  {2, 1, kYellow}, {3, 1, kMagenta}};
const std::vector<Expect> kGreyLevels = {{3, 0, kWhite}, {0, 1, kBlack}, {1, 1, kGrey}};

TEST(RasterReadersTest, ImageMagickPicturesOfEveryKindShowTheirColours) {
    if (!test::HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* format;
        const std::vector<Expect>& expected;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"grey PSD", {"-colorspace", "Gray", "-depth", "8"}, "psd:", kGreyLevels, 1},
        {"16-bit grey PSD", {"-colorspace", "Gray", "-depth", "16"}, "psd:", kGreyLevels, 1},
        {"CMYK PSD", {"-colorspace", "CMYK", "-depth", "8"}, "psd:", kAllColours, 2},
        {"16-bit CMYK PSD", {"-colorspace", "CMYK", "-depth", "16"}, "psd:", kAllColours, 2},
        {"RGB PSD", {"-depth", "8"}, "psd:", kAllColours, 0},
        {"run-length bitmap", {"-type", "palette", "-compress", "RLE"}, "bmp3:", kAllColours, 0},
        {"Windows 3 bitmap", {"-depth", "8"}, "bmp3:", kAllColours, 0},
        {"OS/2 bitmap with a palette", {"-type", "palette"}, "bmp2:", kAllColours, 0},
        {"OS/2 bitmap", {"-depth", "8"}, "bmp2:", kAllColours, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectColours(Convert(Source(), c.args, c.format), c.expected, c.tolerance);
    }
    // A picture of only black and white is a 1-bit OS/2 bitmap.
    const RgbaImage chequer = test::MakeImage(4, 2, {kBlack, kWhite, kBlack, kWhite, kWhite, kBlack, kWhite, kBlack});
    const std::vector<uint8_t> os2 = Convert(chequer, {"-type", "bilevel"}, "bmp2:");
    ASSERT_GE(os2.size(), 26u);
    EXPECT_EQ(os2[24], 1) << "a 1-bit bitmap";
    ExpectColours(os2, {{0, 0, kBlack}, {1, 0, kWhite}, {0, 1, kWhite}, {3, 1, kBlack}}, 0);
}

// ---- Photoshop files written byte by byte ----

void Be(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A Photoshop file of 2 x 1 pixels with the given planes (each plane's raw bytes), colour mode
// and depth, and a layer section holding only a layer count when layerCount is given.
std::vector<uint8_t> Psd(uint16_t mode, uint16_t depth, const std::vector<std::vector<uint8_t>>& planes,
                         std::optional<int16_t> layerCount = std::nullopt,
                         const std::vector<uint8_t>& colourData = {}) {
    std::vector<uint8_t> psd = test::Bytes("8BPS");
    Be(psd, 1, 2);
    psd.insert(psd.end(), 6, 0);
    Be(psd, planes.size(), 2), Be(psd, 1, 4), Be(psd, 2, 4), Be(psd, depth, 2), Be(psd, mode, 2);
    Be(psd, colourData.size(), 4);
    psd.insert(psd.end(), colourData.begin(), colourData.end());
    Be(psd, 0, 4);  // no resources
    if (layerCount) {
        Be(psd, 12, 4);  // the layer and mask section: layer information of 4 bytes, no global mask
        Be(psd, 4, 4), Be(psd, uint16_t(*layerCount), 2), Be(psd, 0, 2);
        Be(psd, 0, 4);
    } else {
        Be(psd, 0, 4);
    }
    Be(psd, 0, 2);  // raw
    for (const auto& p : planes) psd.insert(psd.end(), p.begin(), p.end());
    return psd;
}

std::vector<uint8_t> Floats(float a, float b) {
    std::vector<uint8_t> out;
    for (float f : {a, b}) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Be(out, bits, 4);
    }
    return out;
}

TEST(RasterReadersTest, PhotoshopChannelsAreReadAsTheFileSays) {
    // A fourth channel is a saved selection unless the layer count is negative.
    const std::vector<std::vector<uint8_t>> rgbSelection = {{255, 10}, {0, 20}, {0, 30}, {0, 0}};
    ExpectColours(Psd(3, 8, rgbSelection), {{0, 0, kRed}, {1, 0, {10, 20, 30}}}, 0, 2, 1);
    ExpectColours(Psd(3, 8, rgbSelection, 1), {{0, 0, kRed}}, 0, 2, 1);
    ExpectColours(Psd(3, 8, {{255, 10}, {0, 20}, {0, 30}, {128, 0}}, -1),
                  {{0, 0, {255, 0, 0, 128}}, {1, 0, {10, 20, 30, 0}}}, 0, 2, 1);
    // Grey with a selection, and grey with transparency.
    ExpectColours(Psd(1, 8, {{40, 200}, {0, 0}}), {{0, 0, {40, 40, 40}}, {1, 0, {200, 200, 200}}}, 0, 2, 1);
    ExpectColours(Psd(1, 8, {{40, 200}, {255, 0}}, -1), {{0, 0, {40, 40, 40}}, {1, 0, {200, 200, 200, 0}}}, 0, 2, 1);
    // 32 bits: linear light, encoded as sRGB; the transparency is not.
    ExpectColours(
        Psd(3, 32, {Floats(1.0f, 0.2140f), Floats(0.0f, 0.2140f), Floats(0.0f, 2.0f), Floats(1.0f, 0.5f)}, -1),
        {{0, 0, kRed}, {1, 0, {128, 128, 255, 128}}}, 1, 2, 1);
    ExpectColours(Psd(1, 32, {Floats(0.0f, 1.0f)}), {{0, 0, kBlack}, {1, 0, kWhite}}, 0, 2, 1);
    // Lab (ImageMagick writes its Lab pictures as RGB): sRGB red is L 54.3, a 80.8, b 69.9 with
    // Photoshop's D50 white; white is L 100 with no colour.
    ExpectColours(Psd(9, 8, {{138, 255}, {209, 128}, {198, 128}}), {{0, 0, kRed}, {1, 0, kWhite}}, 3, 2, 1);
    const std::vector<std::vector<uint16_t>> lab16Samples = {{35578, 65535}, {53713, 32896}, {50886, 32896}};
    std::vector<std::vector<uint8_t>> lab16(3);
    for (int c = 0; c < 3; ++c)
        for (uint16_t v : lab16Samples[c]) Be(lab16[c], v, 2);
    ExpectColours(Psd(9, 16, lab16), {{0, 0, kRed}, {1, 0, kWhite}}, 3, 2, 1);
    // Bitmap mode: one bit a pixel, 1 is black.
    ExpectColours(Psd(0, 1, {{0x80}}), {{0, 0, kBlack}, {1, 0, kWhite}}, 0, 2, 1);
    // Indexed: a palette of 256 reds, then greens, then blues.
    std::vector<uint8_t> palette(768, 0);
    palette[7] = 250, palette[256 + 7] = 100, palette[512 + 7] = 50;
    ExpectColours(Psd(2, 8, {{7, 0}}, std::nullopt, palette), {{0, 0, {250, 100, 50}}, {1, 0, kBlack}}, 0, 2, 1);
}

TEST(RasterReadersTest, KindsNotReadSayWhatIsNotSupported) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<uint8_t> zip = Psd(3, 8, {{1, 2}, {3, 4}, {5, 6}});
    zip[zip.size() - 7] = 2;  // the compression field: ZIP
    std::vector<uint8_t> jpegBmp = test::WriteBmp(Source());
    jpegBmp[30] = 4;
    std::vector<uint8_t> tga12 = test::WriteTga(Source());
    tga12[16] = 12;
    const std::vector<Case> cases = {
        {"multichannel", Psd(7, 8, {{1, 2}, {3, 4}}), "8-bit multichannel PSD is not supported"},
        {"32-bit Lab", Psd(9, 32, {Floats(0, 0), Floats(0, 0), Floats(0, 0)}), "32-bit Lab PSD is not supported"},
        {"4-bit grey", Psd(1, 4, {{0x12}}), "4-bit grey PSD is not supported"},
        {"ZIP", zip, "ZIP-compressed PSD is not supported"},
        {"JPEG in a bitmap", jpegBmp, "JPEG-compressed BMP is not supported"},
        {"12-bit Targa", tga12, "12-bit Targa is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodePicture(c.bytes).has_value());
        std::string error;
        EXPECT_EQ(MakeImageAsset(c.bytes, error), nullptr);
        EXPECT_EQ(error, c.message);
    }
    // A damaged file of a kind that is read is broken, not unsupported.
    std::vector<uint8_t> cut = Psd(9, 8, {{1, 2}, {3, 4}, {5, 6}});
    cut.resize(cut.size() - 1);
    std::string error;
    EXPECT_EQ(MakeImageAsset(cut, error), nullptr);
    EXPECT_EQ(error, kBrokenImageMessage);
}

// ---- Bitmaps written byte by byte ----

void Le(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A bitmap with a header of dibSize bytes (the fields past 40 zero but for the masks), the
// palette entries (4 bytes each) and the pixel bytes.
std::vector<uint8_t> Bmp(uint32_t dibSize, int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
                         const std::vector<uint32_t>& masks, const std::vector<uint32_t>& palette,
                         const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> dib;
    Le(dib, dibSize, 4), Le(dib, uint32_t(width), 4), Le(dib, uint32_t(height), 4), Le(dib, 1, 2), Le(dib, bpp, 2);
    Le(dib, compression, 4), Le(dib, pixels.size(), 4), Le(dib, 2835, 4), Le(dib, 2835, 4);
    Le(dib, palette.size(), 4), Le(dib, 0, 4);
    for (uint32_t m : masks) Le(dib, m, 4);  // inside the longer headers, or after a 40-byte one
    if (dib.size() < dibSize) dib.resize(dibSize, 0);
    for (uint32_t c : palette) Le(dib, c, 4);
    std::vector<uint8_t> bmp = {'B', 'M'};
    Le(bmp, 14 + dib.size() + pixels.size(), 4), Le(bmp, 0, 4), Le(bmp, 14 + dib.size(), 4);
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
}

TEST(RasterReadersTest, BitmapsOfEveryHeaderAndCodingShowTheirColours) {
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Run-length, 4 bits: bottom row a run of 2 of indices 1 and 2 then the end of the line, top
    // row 3 literal pixels (3, 1, 2, padded) then the end of the picture.
    ExpectColours(Bmp(40, 3, 2, 4, 2, {}, palette, {2, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1}),
                  {{0, 1, kRed}, {1, 1, kGreen}, {2, 1, {0, 0, 0, 0}}, {0, 0, kBlue}, {1, 0, kRed}, {2, 0, kGreen}}, 0,
                  3, 2);
    // Run-length, 8 bits, top-down... is not allowed; bottom-up with a jump over pixels left unset.
    ExpectColours(Bmp(40, 3, 2, 8, 1, {}, palette, {1, 3, 0, 2, 1, 1, 1, 2, 0, 1}),
                  {{0, 1, kBlue}, {1, 1, {0, 0, 0, 0}}, {2, 0, kGreen}}, 0, 3, 2);
    // 16 bits with 5-6-5 masks in a 40-byte header and in a 52-byte (V2) one, 32 bits with an
    // alpha mask in a 56-byte (V3) one, and the OS/2 2.x header of 64 bytes.
    const std::vector<uint8_t> rgb565 = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0};  // red, green, blue, black
    for (uint32_t dib : {40u, 52u, 56u})
        ExpectColours(Bmp(dib, 4, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, rgb565),
                      {{0, 0, kRed}, {1, 0, kGreen}, {2, 0, kBlue}, {3, 0, kBlack}}, 0, 4, 1);
    ExpectColours(Bmp(56, 2, 1, 32, 3, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}, {}, {255, 0, 0, 128, 0, 0, 255, 255}),
                  {{0, 0, {255, 0, 0, 128}}, {1, 0, kBlue}}, 0, 2, 1);
    ExpectColours(Bmp(64, 2, 1, 8, 0, {}, palette, {3, 1, 0, 0}), {{0, 0, kBlue}, {1, 0, kRed}}, 0, 2, 1);
    // Top-down 24 bits.
    ExpectColours(Bmp(40, 1, -2, 24, 0, {}, {}, {0, 0, 255, 0, 0, 255, 0, 0}), {{0, 0, kRed}, {0, 1, kGreen}}, 0, 1, 2);

    // Runs past their picture's bytes, or coding almost nothing of a huge one, are refused before
    // it is allocated; a literal run past the end of its row is refused.
    const std::vector<uint8_t> huge = Bmp(40, 16384, 16384, 8, 1, {}, palette, {0, 1});
    EXPECT_FALSE(RasterBytesPresent(huge.data(), huge.size()));
    EXPECT_FALSE(DecodePicture(huge).has_value());
    const std::vector<uint8_t> cut = Bmp(40, 3, 2, 8, 1, {}, palette, {0, 3, 1, 2});
    EXPECT_FALSE(DecodePicture(cut).has_value());
}

TEST(RasterReadersTest, TargaColourMapsStartAtTheirFirstIndex) {
    // A colour map of 2 entries whose first index is 10, 24 bits each; pixels 10, 11, 3 (outside).
    std::vector<uint8_t> tga = {0, 1, 1, 10, 0, 2, 0, 24, 0, 0, 0, 0, 3, 0, 1, 0, 8, 0x20};
    tga.insert(tga.end(), {0, 0, 255, 255, 0, 0});  // red, blue (stored BGR)
    tga.insert(tga.end(), {10, 11, 3});
    ExpectColours(tga, {{0, 0, kRed}, {1, 0, kBlue}, {2, 0, kBlack}}, 0, 3, 1);
    // Run-length coded, right to left, bottom-up: one repeat of 3 of index 11.
    std::vector<uint8_t> runs = tga;
    runs[2] = 9, runs[17] = 0x10;
    runs.resize(runs.size() - 3);
    runs.insert(runs.end(), {0x82, 11});
    ExpectColours(runs, {{0, 0, kBlue}, {2, 0, kBlue}}, 0, 3, 1);
    runs.pop_back();
    EXPECT_FALSE(DecodePicture(runs).has_value());
}

}  // namespace
}  // namespace pinwall
