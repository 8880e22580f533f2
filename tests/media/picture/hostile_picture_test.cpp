// Pictures whose headers or compressed data promise far more than they hold: they must be refused
// (or decoded to their real size) without the memory their claims would cost.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "media/picture/image_asset.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_features.h"
#include "media/picture/picture_fixtures.h"
#include "media/picture/png_encode.h"
#include "media/picture/png_stream.h"
#include "media/picture/raster_check.h"

namespace pinwall {
namespace {

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Le16(std::vector<uint8_t>& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

std::vector<uint8_t> BmpHeader(int32_t width, int32_t height, uint16_t bits) {
    std::vector<uint8_t> bmp = {'B', 'M'};
    Le32(bmp, 0);        // file size (not read)
    Le32(bmp, 0);        // reserved
    Le32(bmp, 14 + 40);  // pixel data offset
    Le32(bmp, 40);
    Le32(bmp, static_cast<uint32_t>(width));
    Le32(bmp, static_cast<uint32_t>(height));
    Le16(bmp, 1);
    Le16(bmp, bits);
    for (int i = 0; i < 6; ++i) Le32(bmp, 0);  // no compression, sizes and colour counts unset
    return bmp;
}

std::vector<uint8_t> TgaHeader(uint16_t width, uint16_t height, uint8_t type) {
    std::vector<uint8_t> tga = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(tga, width);
    Le16(tga, height);
    tga.insert(tga.end(), {32, 8});
    return tga;
}

// Photoshop: channels, height, width, 8 or 16 bits, RGB; empty colour, resource and layer sections;
// then the compression.
std::vector<uint8_t> PsdHeader(uint32_t width, uint32_t height, uint16_t compression, uint16_t depth = 8) {
    std::vector<uint8_t> psd = test::Bytes("8BPS");
    auto be = [&](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) psd.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    be(1, 2);
    psd.insert(psd.end(), 6, 0);
    be(3, 2), be(height, 4), be(width, 4), be(depth, 2), be(3, 2);
    be(0, 4), be(0, 4), be(0, 4);
    be(compression, 2);
    return psd;
}

std::vector<uint8_t> HdrHeader(uint32_t width, uint32_t height) {
    return test::Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                       std::to_string(width) + "\n");
}

// A 16-bit run-length Photoshop picture of 3 x 2: rows of red, green and blue planes, each row one
// literal of its six bytes or one repeat.
std::vector<uint8_t> Psd16Rle() {
    std::vector<uint8_t> psd = PsdHeader(3, 2, 1, 16);
    const std::vector<std::vector<uint8_t>> rows = {
        {5, 0xFF, 0x00, 0x80, 0x00, 0x10, 0x00},  // red, top: 255, 128, 16
        {0xFB, 0x40},                             // red, bottom: 64 in every byte
        {0xFB, 0x00},                             // green: none
        {0xFB, 0x00},
        {0xFB, 0xC0},  // blue: 192
        {0xFB, 0xC0},
    };
    for (const auto& row : rows) psd.insert(psd.end(), {0, static_cast<uint8_t>(row.size())});
    for (const auto& row : rows) psd.insert(psd.end(), row.begin(), row.end());
    return psd;
}

TEST(HostilePictureTest, SixteenBitRunLengthPhotoshopKeepsItsColours) {
    const std::vector<uint8_t> psd = Psd16Rle();
    const std::optional<RgbaImage> image = DecodePicture(psd);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 2);
    EXPECT_EQ(test::PixelAt(*image, 0, 0), (test::Rgba8{255, 0, 192, 255}));
    EXPECT_EQ(test::PixelAt(*image, 1, 0), (test::Rgba8{128, 0, 192, 255}));
    EXPECT_EQ(test::PixelAt(*image, 2, 0), (test::Rgba8{16, 0, 192, 255}));
    EXPECT_EQ(test::PixelAt(*image, 2, 1), (test::Rgba8{64, 0, 192, 255}));
    // Cut anywhere in its planes, or with a run longer than its row, it is refused, not misread.
    for (size_t cut : {psd.size() - 1, psd.size() - 8, size_t(50)})
        EXPECT_FALSE(DecodePicture(std::vector<uint8_t>(psd.begin(), psd.begin() + cut)).has_value()) << cut;
    std::vector<uint8_t> overlong = psd;
    overlong[overlong.size() - 2] = 0xF9;  // a repeat of 8 in a row of 6
    EXPECT_FALSE(DecodePicture(overlong).has_value());
}

// Softimage: magic, comment, "PICT", size, ratio and fields, then one packet of red, green, blue.
std::vector<uint8_t> PicHeader(uint16_t width, uint16_t height, uint8_t type) {
    std::vector<uint8_t> pic = {0x53, 0x80, 0xF6, 0x34};
    pic.resize(88, 0);
    pic.insert(pic.end(),
               {'P', 'I', 'C', 'T', uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height)});
    pic.resize(104, 0);
    pic.insert(pic.end(), {0, 8, type, 0xE0});
    return pic;
}

TEST(HostilePictureTest, HeadersPromisingMissingPixelsAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"grey map, no samples", test::Bytes("P5\n16384 16384\n255\n")},
        {"colour map, one row short", test::Bytes("P6 4 4 255\n" + std::string(3 * 4 * 3, 'x'))},
        {"16-bit grey map, half the bytes", test::Bytes("P5 2 2 65535\n" + std::string(4, 'x'))},
        {"bitmap, no rows", BmpHeader(16384, 16384, 24)},
        {"top-down bitmap, no rows", BmpHeader(16384, -16384, 32)},
        {"targa, no pixels", TgaHeader(16384, 16384, 2)},
        {"photoshop, no samples", PsdHeader(16384, 16384, 0)},
        {"run-length photoshop, no rows", PsdHeader(16384, 16384, 1)},
        {"radiance, one row", HdrHeader(16384, 16384)},
        {"narrow radiance, four bytes short", HdrHeader(4, 4)},
        {"softimage, raw and empty", PicHeader(16384, 16384, 0)},
        {"softimage, a few mixed runs", PicHeader(16384, 16384, 2)},
        {"run-length targa, too few packets", TgaHeader(16384, 16384, 10)},
    };
    cases[8].bytes.insert(cases[8].bytes.end(), 1044, 2);  // a single run-length row
    cases[9].bytes.insert(cases[9].bytes.end(), 60, 1);
    cases[11].bytes.insert(cases[11].bytes.end(), 500, 0x80);
    cases.back().bytes.insert(cases.back().bytes.end(), 1000, 0x7F);
    const long before = PeakResidentKiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RasterBytesPresent(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(DecodePicture(c.bytes).has_value());
        std::string error;
        EXPECT_EQ(MakeImageAsset(c.bytes, error), nullptr);
        EXPECT_EQ(error, kBrokenImageMessage);
    }
    EXPECT_LT(PeakResidentKiB() - before, 64L * 1024);

    // The same formats with all their pixels decode.
    const std::vector<uint8_t> pgm = test::Bytes("P5 2 1 255\n\x10\x80");
    ASSERT_TRUE(RasterBytesPresent(pgm.data(), pgm.size()));
    const std::optional<RgbaImage> grey = DecodePicture(pgm);
    ASSERT_TRUE(grey.has_value());
    EXPECT_EQ(test::PixelAt(*grey, 1, 0), (test::Rgba8{0x80, 0x80, 0x80, 255}));
    std::vector<uint8_t> bmp = BmpHeader(2, 2, 24);
    bmp.insert(bmp.end(), 2 * 8, 0x40);  // two rows of 6 bytes padded to 8
    EXPECT_TRUE(RasterBytesPresent(bmp.data(), bmp.size()));
    EXPECT_TRUE(DecodePicture(bmp).has_value());
    std::vector<uint8_t> tga = TgaHeader(2, 2, 2);
    tga.insert(tga.end(), 16, 0x40);
    EXPECT_TRUE(RasterBytesPresent(tga.data(), tga.size()));
    EXPECT_TRUE(DecodePicture(tga).has_value());
    // Photoshop with its planes of red, green and blue; narrow Radiance with its four bytes a
    // pixel; Softimage with one raw row of three bytes a pixel.
    std::vector<uint8_t> psd = PsdHeader(2, 2, 0);
    for (uint8_t plane : {200, 100, 50}) psd.insert(psd.end(), 4, plane);
    ASSERT_TRUE(RasterBytesPresent(psd.data(), psd.size()));
    const std::optional<RgbaImage> photoshop = DecodePicture(psd);
    ASSERT_TRUE(photoshop.has_value());
    EXPECT_EQ(test::PixelAt(*photoshop, 1, 1), (test::Rgba8{200, 100, 50, 255}));
    std::vector<uint8_t> hdr = HdrHeader(2, 1);
    hdr.insert(hdr.end(), {128, 64, 32, 128, 128, 64, 32, 128});
    EXPECT_TRUE(RasterBytesPresent(hdr.data(), hdr.size()));
    EXPECT_TRUE(DecodePicture(hdr).has_value());
    std::vector<uint8_t> pic = PicHeader(2, 1, 0);
    pic.insert(pic.end(), {10, 20, 30, 40, 50, 60});
    EXPECT_TRUE(RasterBytesPresent(pic.data(), pic.size()));
}

// A 64 x 48 JPEG made by libjpeg-turbo, baseline or progressive, with 4:2:0 chroma.
std::vector<uint8_t> SmallJpeg(bool progressive) {
    std::vector<uint8_t> rgba(64 * 48 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : (i * 37) % 251);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle, rgba.data(), 64, 0, 48, TJPF_RGBA, &out, &size, TJSAMP_420, 90,
                                   progressive ? TJFLAG_PROGRESSIVE : 0);
    std::vector<uint8_t> jpeg;
    if (status == 0) jpeg.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

// The same file with its frame header claiming another size; the coded data is left as it is.
std::vector<uint8_t> ClaimingSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
    for (size_t at = 2; at + 9 < jpeg.size();) {
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[at + 5] = static_cast<uint8_t>(height >> 8), jpeg[at + 6] = static_cast<uint8_t>(height);
            jpeg[at + 7] = static_cast<uint8_t>(width >> 8), jpeg[at + 8] = static_cast<uint8_t>(width);
            break;
        }
        at += 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    }
    return jpeg;
}

TEST(HostilePictureTest, AJpegNeedsAtLeastABitForEachBlockItClaims) {
    const long before = PeakResidentKiB();
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<uint8_t> real = SmallJpeg(progressive);
        ASSERT_GT(real.size(), 200u);
        EXPECT_TRUE(RasterBytesPresent(real.data(), real.size()));
        EXPECT_TRUE(DecodePicture(real).has_value());
        // A cut file still shows what it holds.
        const std::vector<uint8_t> cut(real.begin(), real.begin() + real.size() * 2 / 3);
        EXPECT_TRUE(RasterBytesPresent(cut.data(), cut.size()));
        // 16384 x 16384 is 4 million blocks: half a megabyte at one bit each, against a few
        // hundred bytes here. 2048 x 2048 needs 8 KiB: still more than the file holds.
        for (uint16_t side : {16384, 2048}) {
            const std::vector<uint8_t> lie = ClaimingSize(real, side, side);
            EXPECT_FALSE(RasterBytesPresent(lie.data(), lie.size())) << side;
            EXPECT_FALSE(DecodePicture(lie).has_value()) << side;
            std::string error;
            EXPECT_EQ(MakeImageAsset(lie, error), nullptr) << side;
            EXPECT_EQ(error, kBrokenImageMessage);
        }
        // Fill bytes before the start of image are read past, as the decoders do.
        std::vector<uint8_t> filled = ClaimingSize(real, 16384, 16384);
        filled.insert(filled.begin(), 3, 0xFF);
        EXPECT_FALSE(RasterBytesPresent(filled.data(), filled.size()));
    }
    EXPECT_LT(PeakResidentKiB() - before, 64L * 1024);
}

// A PNG of width x height 8-bit grey whose rows are all level, followed in the compressed stream
// by extra zero bytes.
std::vector<uint8_t> GreyPng(uint32_t width, uint32_t height, uint8_t level, size_t extra, bool interlaced = false) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header = test::PngIhdr(width, height, 8, 0);
    header[12] = interlaced ? 1 : 0;
    test::AppendPngChunk(png, "IHDR", header);
    std::vector<uint8_t> rows;
    const auto pass = [&](uint32_t w, uint32_t h) {
        for (uint32_t y = 0; y < (w ? h : 0); ++y) {
            rows.push_back(0);
            rows.insert(rows.end(), w, level);
        }
    };
    if (!interlaced) {
        pass(width, height);
    } else {
        const uint32_t p[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& q : p)
            pass(width > q[0] ? (width - q[0] + q[2] - 1) / q[2] : 0,
                 height > q[1] ? (height - q[1] + q[3] - 1) / q[3] : 0);
    }
    // Compressed as a stream, so that the extra zeros are never held here either.
    std::vector<uint8_t> packed;
    z_stream z{};
    deflateInit(&z, 9);
    const std::vector<uint8_t> zeros(1 << 20, 0);
    uint8_t out[1 << 16];
    auto feed = [&](const uint8_t* data, size_t size, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.insert(packed.end(), out, out + (sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(rows.data(), rows.size(), Z_NO_FLUSH);
    for (size_t left = extra; left > 0; left -= std::min(left, zeros.size()))
        feed(zeros.data(), std::min(left, zeros.size()), Z_NO_FLUSH);
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    // Split over two data chunks, as writers do for large pictures.
    const size_t half = packed.size() / 2;
    test::AppendPngChunk(png, "IDAT", std::vector<uint8_t>(packed.begin(), packed.begin() + half));
    test::AppendPngChunk(png, "IDAT", std::vector<uint8_t>(packed.begin() + half, packed.end()));
    test::AppendPngChunk(png, "IEND", {});
    return png;
}

TEST(HostilePictureTest, PngStreamIsReadOnlyUpToItsRows) {
    std::vector<uint8_t> trimmed;
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        // Exactly its rows: handed on unchanged.
        const std::vector<uint8_t> plain = GreyPng(100, 100, 77, 0, interlaced);
        EXPECT_EQ(CheckPngStream(plain.data(), plain.size(), trimmed), PngStreamCheck::Fits);

        // 256 MiB of zeros after the rows: decoded as the 100 x 100 picture it declares, without
        // ever holding the zeros.
        const std::vector<uint8_t> bomb = GreyPng(100, 100, 77, size_t(256) << 20, interlaced);
        ASSERT_LT(bomb.size(), 400u * 1024);
        const long before = PeakResidentKiB();
        ASSERT_EQ(CheckPngStream(bomb.data(), bomb.size(), trimmed), PngStreamCheck::Trimmed);
        EXPECT_LT(trimmed.size(), 2000u);
        const std::optional<RgbaImage> image = DecodePicture(bomb);
        EXPECT_LT(PeakResidentKiB() - before, 24L * 1024);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, 100);
        EXPECT_EQ(image->height, 100);
        EXPECT_EQ(test::PixelAt(*image, 99, 99), (test::Rgba8{77, 77, 77, 255}));

        // A stream that ends before the rows are filled is broken.
        std::vector<uint8_t> shortPng = GreyPng(100, 200, 77, 0, interlaced);
        std::vector<uint8_t> header = test::PngIhdr(100, 400, 8, 0);
        header[12] = interlaced ? 1 : 0;
        std::copy(header.begin(), header.end(), shortPng.begin() + 16);
        const uLong crc = crc32(0, shortPng.data() + 12, 17);
        for (int k = 0; k < 4; ++k) shortPng[29 + k] = uint8_t(crc >> (24 - 8 * k));
        EXPECT_EQ(CheckPngStream(shortPng.data(), shortPng.size(), trimmed), PngStreamCheck::Broken);
        EXPECT_FALSE(DecodePicture(shortPng).has_value());
    }
}

TEST(HostilePictureTest, FewerChannelsAreWidenedToRgba) {
    // Grey, grey with alpha and RGB files are decoded in their own channels and widened in place.
    const test::Rgba8 grey{90, 90, 90, 255}, greyAlpha{40, 40, 40, 128}, colour{10, 200, 30, 255};
    struct Case {
        std::vector<uint8_t> bytes;
        test::Rgba8 expected;
    };
    std::vector<uint8_t> ga = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    test::AppendPngChunk(ga, "IHDR", test::PngIhdr(2, 1, 8, 4));
    const std::vector<uint8_t> row = {0, 40, 128, 40, 128};
    std::vector<uint8_t> packed(64);
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, row.data(), static_cast<uLong>(row.size()));
    packed.resize(packedSize);
    test::AppendPngChunk(ga, "IDAT", packed);
    test::AppendPngChunk(ga, "IEND", {});
    // Grey with a transparent level: the decoder delivers one channel more than the file has.
    std::vector<uint8_t> keyed = GreyPng(3, 2, 90, 0);
    std::vector<uint8_t> transparency;
    test::AppendPngChunk(transparency, "tRNS", {0, 90});
    keyed.insert(keyed.begin() + 8 + 25, transparency.begin(), transparency.end());
    const std::vector<Case> cases = {
        {GreyPng(3, 2, 90, 0), grey},
        {keyed, test::Rgba8{90, 90, 90, 0}},
        {ga, greyAlpha},
        {test::Bytes("P6 2 1 255\n\x0a\xc8\x1e\x0a\xc8\x1e"), colour},
    };
    for (const Case& c : cases) {
        const std::optional<RgbaImage> image = DecodePicture(c.bytes);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->pixels.size(), 4u * image->width * image->height);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) EXPECT_EQ(test::PixelAt(*image, x, y), c.expected);
    }
}

// A picture that is grey without transparency stays one byte a pixel from decoding to the
// graphics card; it still compares with others as its colour version would.
TEST(HostilePictureTest, OpaqueGreyPicturesStayGrey) {
    // 4 x 2 grey with levels 0, 85, 170, 255 in each row (8 bits), and the same in 2 bits.
    auto png = [](uint8_t depth, const std::vector<uint8_t>& row) {
        std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        test::AppendPngChunk(file, "IHDR", test::PngIhdr(4, 2, depth, 0));
        std::vector<uint8_t> rows;
        for (int y = 0; y < 2; ++y) {
            rows.push_back(0);
            rows.insert(rows.end(), row.begin(), row.end());
        }
        std::vector<uint8_t> packed(128);
        uLongf packedSize = packed.size();
        compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
        packed.resize(packedSize);
        test::AppendPngChunk(file, "IDAT", packed);
        test::AppendPngChunk(file, "IEND", {});
        return file;
    };
    for (const std::vector<uint8_t>& file : {png(8, {0, 85, 170, 255}), png(2, {0x1B})}) {
        const std::optional<GreyImage> grey = DecodeGreyPicture(file);
        ASSERT_TRUE(grey.has_value());
        ASSERT_EQ(grey->pixels.size(), 8u);
        EXPECT_EQ(std::vector<uint8_t>(grey->pixels.data(), grey->pixels.data() + 4),
                  (std::vector<uint8_t>{0, 85, 170, 255}));
        const RgbaImage colour = GreyToRgba(*grey);
        EXPECT_EQ(test::PixelAt(colour, 1, 1), (test::Rgba8{85, 85, 85, 255}));

        std::string error;
        const std::shared_ptr<ImageAsset> asset = MakeImageAsset(file, error);
        ASSERT_NE(asset, nullptr) << error;
        EXPECT_TRUE(asset->decoded.Empty());
        EXPECT_EQ(asset->decodedGrey.width, 4);
        EXPECT_EQ(asset->width, 4);
        const PictureFeatures expected =
            ExtractFeatures(4, 2, std::span<const uint8_t>(colour.pixels.data(), colour.pixels.size()));
        EXPECT_FLOAT_EQ(Similarity(asset->features, expected), 1.0f);
    }
    // Grey with a transparent level, grey with alpha, 16-bit grey and colour are not grey pictures.
    std::vector<uint8_t> keyed = GreyPng(3, 2, 90, 0);
    std::vector<uint8_t> transparency;
    test::AppendPngChunk(transparency, "tRNS", {0, 90});
    keyed.insert(keyed.begin() + 8 + 25, transparency.begin(), transparency.end());
    EXPECT_FALSE(DecodeGreyPicture(keyed).has_value());
    const uint8_t rgba[4] = {10, 20, 30, 255};
    EXPECT_FALSE(DecodeGreyPicture(EncodePng(rgba, 1, 1)).has_value());
    std::vector<uint8_t> deep = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    test::AppendPngChunk(deep, "IHDR", test::PngIhdr(1, 1, 16, 0));
    EXPECT_FALSE(DecodeGreyPicture(deep).has_value());
    // A grey JPEG stays grey too, with the levels the colour reading gives in each channel.
    std::vector<uint8_t> levels(64 * 48);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>((i % 64) * 4);
    tjhandle encoder = tjInitCompress();
    ASSERT_NE(encoder, nullptr);
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    ASSERT_EQ(tjCompress2(encoder, levels.data(), 64, 0, 48, TJPF_GRAY, &jpeg, &jpegSize, TJSAMP_GRAY, 90, 0), 0);
    const std::vector<uint8_t> greyJpeg(jpeg, jpeg + jpegSize);
    tjFree(jpeg);
    tjDestroy(encoder);
    const std::optional<GreyImage> fromJpeg = DecodeGreyPicture(greyJpeg);
    const std::optional<RgbaImage> asColour = DecodePicture(greyJpeg);
    ASSERT_TRUE(fromJpeg.has_value());
    ASSERT_TRUE(asColour.has_value());
    for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 5) {
            const uint8_t level = fromJpeg->pixels.data()[y * 64 + x];
            EXPECT_EQ(test::PixelAt(*asColour, x, y), (test::Rgba8{level, level, level, 255}));
        }
    const RgbaImage colourful = GreyToRgba(*fromJpeg);
    EXPECT_FALSE(DecodeGreyPicture(test::WriteJpeg(colourful)).has_value()) << "three components are colour";
    // A grey PNG that promises more than it holds is refused like any other.
    const std::vector<uint8_t> bomb = GreyPng(100, 100, 77, size_t(64) << 20);
    const std::optional<GreyImage> trimmed = DecodeGreyPicture(bomb);
    ASSERT_TRUE(trimmed.has_value()) << "its own rows are read";
    EXPECT_EQ(trimmed->pixels.data()[9999], 77);
}

}  // namespace
}  // namespace pinwall
