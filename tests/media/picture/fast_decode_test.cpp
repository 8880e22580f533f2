// The faster JPEG and PNG decoders against the general decoder they stand in front of: the same
// RGBA for the same bytes (exactly for PNG, within the rounding of a different inverse DCT and
// colour conversion for JPEG), and the general decoder's answer whenever they refuse a file.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/picture/fast_decode.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

const char* kConvert = "/usr/bin/convert";

// What the general decoder gives for the bytes, as RGBA; empty when it refuses them.
std::vector<uint8_t> GeneralDecode(const std::vector<uint8_t>& bytes, int& width, int& height) {
    int channels = 0;
    stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!px) return {};
    std::vector<uint8_t> out(px, px + 4 * size_t(width) * size_t(height));
    stbi_image_free(px);
    return out;
}

// A picture with smooth areas, edges, fine noise and every level of alpha, at odd sizes so that the
// interlace passes and the chroma blocks end part way. With 16-bit samples, each low byte differs
// from its high byte.
std::string SourcePam(int width, int height, bool sixteen = false) {
    std::string pam = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                      "\nDEPTH 4\nMAXVAL " + (sixteen ? "65535" : "255") + "\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    uint32_t seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const bool edge = (x / 9 + y / 7) % 2 == 0;
            const int samples[4] = {x * 255 / width, edge ? 220 : 30, y * 239 / height + int(seed >> 28),
                                    (x + y) * 255 / (width + height)};
            for (int k = 0; k < 4; ++k) {
                pam += static_cast<char>(samples[k]);
                if (sixteen) pam += static_cast<char>((x * 31 + y * 17 + k * 50) & 0xFF);
            }
        }
    return pam;
}

struct Converted {
    std::vector<uint8_t> bytes;
    bool ok = false;
};

Converted Convert(const test::TempDir& dir, const std::string& source, std::vector<std::string> args,
                  const std::string& name) {
    args.insert(args.begin(), source);
    args.push_back(dir / name);
    const test::ProgramResult result = test::RunProgram(kConvert, args);
    Converted c;
    c.ok = result.exitCode == 0;
    EXPECT_TRUE(c.ok) << name << ": " << result.err;
    c.bytes = test::Bytes(test::ReadBytes(dir / name));
    return c;
}

// Puts a chunk straight after the header chunk.
std::vector<uint8_t> WithChunkAfterHeader(std::vector<uint8_t> png, const char* type,
                                          const std::vector<uint8_t>& body) {
    std::vector<uint8_t> chunk;
    test::AppendPngChunk(chunk, type, body);
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// The stored bytes of the first pixel (for depths under 8, the byte holding it). Whatever the
// first row's filter, its first pixel is stored as it is.
std::vector<uint8_t> FirstPixelBytes(const std::vector<uint8_t>& png, size_t count) {
    std::vector<uint8_t> stream;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length =
            (size_t(png[at]) << 24) | (size_t(png[at + 1]) << 16) | (size_t(png[at + 2]) << 8) | png[at + 3];
        if (at + 12 + length > png.size()) break;
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) stream.insert(stream.end(), &png[at + 8], &png[at + 8] + length);
        at += 12 + length;
    }
    std::vector<uint8_t> out(1 + count);
    z_stream z{};
    inflateInit(&z);
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_SYNC_FLUSH);
    const bool full = z.avail_out == 0;
    inflateEnd(&z);
    if (!full) return {};
    return std::vector<uint8_t>(out.begin() + 1, out.end());
}

TEST(FastDecodeTest, PngGivesTheGeneralDecodersExactPixels) {
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    test::TempDir dir;
    const std::string source = dir / "source.pam", source16 = dir / "source16.pam";
    ASSERT_TRUE(test::WriteBytes(source, SourcePam(67, 45)));
    ASSERT_TRUE(test::WriteBytes(source16, SourcePam(67, 45, true)));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int depth, colourType;
        bool interlaced;
    };
    const std::vector<std::string> grey = {"-colorspace", "Gray", "-define", "png:color-type=0"};
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases = {
        {"rgb.png", {"-alpha", "off", "-define", "png:color-type=2"}, 8, 2, false},
        {"rgba.png", {"-define", "png:color-type=6"}, 8, 6, false},
        {"rgba16.png", {"-depth", "16", "-define", "png:color-type=6"}, 16, 6, false},
        {"rgb16.png", {"-alpha", "off", "-depth", "16", "-define", "png:color-type=2"}, 16, 2, false},
        {"palette.png", {"-alpha", "off", "-colors", "200", "-define", "png:color-type=3"}, 8, 3, false},
        {"palette-alpha.png", {"-colors", "100", "-define", "png:format=png8"}, 8, 3, false},
        {"grey.png", plus({"-alpha", "off"}, grey), 8, 0, false},
        {"grey16.png", plus({"-alpha", "off", "-depth", "16"}, grey), 16, 0, false},
        {"grey4.png", plus({"-alpha", "off", "-depth", "4", "-define", "png:bit-depth=4"}, grey), 4, 0, false},
        {"grey1.png", plus({"-alpha", "off", "-threshold", "50%", "-depth", "1", "-define", "png:bit-depth=1"}, grey),
         1, 0, false},
        {"grey-alpha.png", {"-colorspace", "Gray", "-define", "png:color-type=4"}, 8, 4, false},
        {"grey-alpha16.png", {"-colorspace", "Gray", "-depth", "16", "-define", "png:color-type=4"}, 16, 4, false},
        {"rgba-interlaced.png", {"-interlace", "PNG", "-define", "png:color-type=6"}, 8, 6, true},
        {"grey2-interlaced.png",
         plus({"-alpha", "off", "-interlace", "PNG", "-depth", "2", "-define", "png:bit-depth=2"}, grey), 2, 0, true},
        {"rgb16-interlaced.png",
         {"-alpha", "off", "-interlace", "PNG", "-depth", "16", "-define", "png:color-type=2"},
         16,
         2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted png = Convert(dir, c.depth == 16 ? source16 : source, c.args, c.name);
        ASSERT_GT(png.bytes.size(), 33u);
        // The writer made the kind of file the case is about.
        ASSERT_EQ(png.bytes[24], c.depth);
        ASSERT_EQ(png.bytes[25], c.colourType);
        ASSERT_EQ(png.bytes[28], c.interlaced ? 1 : 0);

        int width = 0, height = 0;
        const std::vector<uint8_t> expected = GeneralDecode(png.bytes, width, height);
        ASSERT_FALSE(expected.empty());
        const std::optional<RgbaImage> fast = FastDecodePng(png.bytes.data(), png.bytes.size());
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(fast->width, width);
        EXPECT_EQ(fast->height, height);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fast->pixels.begin(), fast->pixels.end()));
        const std::optional<RgbaImage> decoded = DecodePicture(png.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->pixels, fast->pixels);

        // A transparent colour (its first pixel's) for the types that take one, including 16-bit
        // keys, which are compared before the samples are reduced.
        if (c.colourType == 0 || c.colourType == 2) {
            const size_t channels = c.colourType == 0 ? 1 : 3;
            const std::vector<uint8_t> first = FirstPixelBytes(png.bytes, channels * (c.depth == 16 ? 2 : 1));
            ASSERT_FALSE(first.empty());
            std::vector<uint8_t> key(2 * channels, 0);
            for (size_t k = 0; k < channels; ++k) {
                if (c.depth == 16) {
                    key[2 * k] = first[2 * k], key[2 * k + 1] = first[2 * k + 1];
                } else {
                    key[2 * k + 1] = static_cast<uint8_t>(first[k] >> (8 - c.depth));
                }
            }
            const std::vector<uint8_t> keyed = WithChunkAfterHeader(png.bytes, "tRNS", key);
            const std::vector<uint8_t> keyedExpected = GeneralDecode(keyed, width, height);
            const std::optional<RgbaImage> keyedFast = FastDecodePng(keyed.data(), keyed.size());
            ASSERT_TRUE(keyedFast.has_value());
            EXPECT_TRUE(std::equal(keyedExpected.begin(), keyedExpected.end(), keyedFast->pixels.begin(),
                                   keyedFast->pixels.end()));
            int transparent = 0;
            for (size_t i = 3; i < keyedExpected.size(); i += 4) transparent += keyedExpected[i] == 0;
            EXPECT_GT(transparent, 0);
        }
    }
}

// Largest difference of any channel and the mean difference over all channels.
struct Difference {
    int largest = 0;
    double mean = 0;
};

Difference Compare(const std::vector<uint8_t>& a, const PixelBuffer& b) {
    Difference d;
    if (a.size() != b.size() || a.empty()) return {255, 255};
    uint64_t sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int diff = std::abs(int(a[i]) - int(b[i]));
        d.largest = std::max(d.largest, diff);
        sum += diff;
    }
    d.mean = double(sum) / double(a.size());
    return d;
}

// The same JPEG through both decoders differs only by the rounding of their inverse DCTs, chroma
// upsampling and colour conversions (each is accurate to about a level and the differences add
// up): at most 4 levels in any channel, under a quarter of a level on average. (At the last column
// of a picture of odd width with chroma halved across, the two fill the missing chroma sample
// differently; where the colour changes sharply there the difference is far larger, so the test
// picture changes smoothly at its edges.)
constexpr int kJpegLargest = 4;
constexpr double kJpegMean = 0.25;

// The offset of the first marker segment of the given kind (the first scan included), or 0.
size_t SegmentAt(const std::vector<uint8_t>& jpeg, uint8_t marker) {
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        if (jpeg[at + 1] == marker) return at;
        if (jpeg[at + 1] == 0xDA) break;
        at += 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    }
    return 0;
}

std::vector<uint8_t> WithoutSegment(std::vector<uint8_t> jpeg, uint8_t marker) {
    const size_t at = SegmentAt(jpeg, marker);
    if (at) jpeg.erase(jpeg.begin() + at, jpeg.begin() + at + 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]));
    return jpeg;
}

// Adobe's marker, with the given colour transform, straight after the start of the file.
std::vector<uint8_t> WithAdobeMarker(std::vector<uint8_t> jpeg, uint8_t transform) {
    const std::vector<uint8_t> adobe = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform};
    jpeg.insert(jpeg.begin() + 2, adobe.begin(), adobe.end());
    return jpeg;
}

// A baseline three-channel JPEG whose channels are named 'R', 'G', 'B' (in its frame and scan).
std::vector<uint8_t> WithRgbNames(std::vector<uint8_t> jpeg) {
    const size_t frame = SegmentAt(jpeg, 0xC0), scan = SegmentAt(jpeg, 0xDA);
    if (!frame || !scan || jpeg[frame + 9] != 3 || jpeg[scan + 4] != 3) return {};
    const uint8_t names[3] = {'R', 'G', 'B'};
    for (int k = 0; k < 3; ++k) jpeg[frame + 10 + 3 * k] = jpeg[scan + 5 + 2 * k] = names[k];
    return jpeg;
}

TEST(FastDecodeTest, JpegStaysWithinRoundingOfTheGeneralDecoder) {
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    test::TempDir dir;
    const std::string source = dir / "source.pam";
    ASSERT_TRUE(test::WriteBytes(source, SourcePam(131, 77)));
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Case> made = {
        {"420.jpg", {"-quality", "90", "-sampling-factor", "2x2"}},
        {"422.jpg", {"-quality", "90", "-sampling-factor", "2x1"}},
        {"444.jpg", {"-quality", "95", "-sampling-factor", "1x1"}},
        {"grey.jpg", {"-colorspace", "Gray", "-quality", "90"}},
        {"progressive.jpg", {"-quality", "85", "-interlace", "JPEG"}},
        {"progressive-grey.jpg", {"-colorspace", "Gray", "-interlace", "JPEG"}},
        {"ycck.jpg", {"-colorspace", "CMYK", "-quality", "95"}},  // ImageMagick stores CMYK as YCCK
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const Case& c : made) {
        const Converted jpeg = Convert(dir, source, c.args, c.name);
        ASSERT_TRUE(jpeg.ok);
        files.emplace_back(c.name, jpeg.bytes);
    }
    // The YCCK file's channels taken as plain inverted inks (Adobe's transform 0): what the
    // colours mean differs, but both decoders must read them the same way.
    std::vector<uint8_t> cmyk = files[6].second;
    const size_t adobe = SegmentAt(cmyk, 0xEE);
    ASSERT_GT(adobe, 0u);
    ASSERT_EQ(cmyk[adobe + 15], 2);
    cmyk[adobe + 15] = 0;
    files.emplace_back("cmyk", cmyk);
    // Three channels stored as RGB: named so, or marked by Adobe with transform 0 and no JFIF.
    const std::vector<uint8_t> named = WithRgbNames(WithoutSegment(files[2].second, 0xE0));
    ASSERT_FALSE(named.empty());
    files.emplace_back("rgb named", named);
    files.emplace_back("rgb by Adobe's marker", WithAdobeMarker(WithoutSegment(files[2].second, 0xE0), 0));
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const Converted jpeg{bytes, true};
        int width = 0, height = 0;
        const std::vector<uint8_t> expected = GeneralDecode(jpeg.bytes, width, height);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(width, 131);
        const std::optional<RgbaImage> fast = FastDecodeJpeg(jpeg.bytes.data(), jpeg.bytes.size());
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(fast->width, width);
        EXPECT_EQ(fast->height, height);
        const Difference d = Compare(expected, fast->pixels);
        EXPECT_LE(d.largest, kJpegLargest);
        EXPECT_LE(d.mean, kJpegMean);
        for (size_t i = 3; i < fast->pixels.size(); i += 4) ASSERT_EQ(fast->pixels[i], 255);
        const std::optional<RgbaImage> decoded = DecodePicture(jpeg.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->pixels, fast->pixels);
    }
}

// A grey baseline JPEG of blocks x 1 flat 8 x 8 blocks at the given levels, with a restart marker
// after every block. Each block's DC value is coded whole, as the restart resets the prediction:
// a decoder that missed the markers would add them up.
std::vector<uint8_t> FlatBlocksWithRestarts(const std::vector<uint8_t>& levels) {
    const uint8_t blocks = static_cast<uint8_t>(levels.size());
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};  // start, quantisation table 0
    jpeg.insert(jpeg.end(), 64, 1);
    jpeg.insert(jpeg.end(), {0xFF, 0xC0, 0, 11, 8, 0, 8, 0, uint8_t(8 * blocks), 1, 1, 0x11, 0});
    // DC table: the twelve sizes, each a 4-bit code; AC table: end of block only, the code "0".
    jpeg.insert(jpeg.end(), {0xFF, 0xC4, 0, 31, 0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (uint8_t k = 0; k < 12; ++k) jpeg.push_back(k);
    jpeg.insert(jpeg.end(), {0xFF, 0xC4, 0, 20, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    jpeg.insert(jpeg.end(), {0xFF, 0xDD, 0, 4, 0, 1});                  // restart every block
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0});  // the scan
    for (size_t b = 0; b < levels.size(); ++b) {
        const int dc = 8 * (int(levels[b]) - 128);  // a flat block's DC at quantiser 1
        int size = 0;
        while ((std::abs(dc) >> size) != 0) ++size;
        const unsigned extra = dc >= 0 ? unsigned(dc) : unsigned(dc - 1) & ((1u << size) - 1);
        // Code of the size, its bits, end of block; then ones up to the byte.
        uint64_t bits = (uint64_t(size) << (size + 1)) | (uint64_t(extra) << 1) | 0;
        int count = 4 + size + 1;
        while (count % 8) bits = (bits << 1) | 1, ++count;
        for (int shift = count - 8; shift >= 0; shift -= 8) {
            const uint8_t byte = static_cast<uint8_t>(bits >> shift);
            jpeg.push_back(byte);
            if (byte == 0xFF) jpeg.push_back(0);
        }
        if (b + 1 < levels.size()) jpeg.insert(jpeg.end(), {0xFF, uint8_t(0xD0 + b % 8)});
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

TEST(FastDecodeTest, RestartMarkersResetThePrediction) {
    const std::vector<uint8_t> levels = {200, 30, 128, 255, 0, 90, 91, 170, 10, 240, 128};
    const std::vector<uint8_t> jpeg = FlatBlocksWithRestarts(levels);
    int width = 0, height = 0;
    const std::vector<uint8_t> general = GeneralDecode(jpeg, width, height);
    const std::optional<RgbaImage> fast = FastDecodeJpeg(jpeg.data(), jpeg.size());
    ASSERT_FALSE(general.empty());
    ASSERT_TRUE(fast.has_value());
    ASSERT_EQ(fast->width, 8 * int(levels.size()));
    ASSERT_EQ(fast->height, 8);
    for (size_t b = 0; b < levels.size(); ++b) {
        SCOPED_TRACE(b);
        for (int x = int(8 * b); x < int(8 * b + 8); x += 7) {
            const test::Rgba8 p = test::PixelAt(*fast, x, 4);
            EXPECT_NEAR(p.r, levels[b], 1);
            EXPECT_EQ(p.g, p.r);
            EXPECT_NEAR(general[(4 * size_t(width) + x) * 4], levels[b], 1);
        }
    }
}

TEST(FastDecodeTest, RefusedPngsGetTheGeneralDecodersAnswerAndRefusedJpegsLibjpegs) {
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    test::TempDir dir;
    const std::string source = dir / "source.pam";
    ASSERT_TRUE(test::WriteBytes(source, SourcePam(64, 48)));
    const Converted jpeg = Convert(dir, source, {"-quality", "90"}, "p.jpg");
    const Converted progressive = Convert(dir, source, {"-interlace", "JPEG"}, "pp.jpg");
    const Converted cmyk = Convert(dir, source, {"-colorspace", "CMYK"}, "c.jpg");
    const Converted png = Convert(dir, source, {"-define", "png:color-type=6"}, "p.png");
    ASSERT_TRUE(jpeg.ok && progressive.ok && cmyk.ok && png.ok);

    enum class Fast { Refuses, Reads, Either };
    // What DecodePicture gives for a JPEG: a picture of the file's whole size, none, or either.
    enum class Picture { Whole, None, Either };
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        Fast fast;
        Picture picture = Picture::Either;
    };
    std::vector<Case> cases;
    cases.push_back({"jpeg cut at 3", std::vector<uint8_t>(jpeg.bytes.begin(), jpeg.bytes.begin() + 3), Fast::Refuses,
                     Picture::None});
    cases.push_back({"jpeg cut in its header", std::vector<uint8_t>(jpeg.bytes.begin(), jpeg.bytes.begin() + 200),
                     Fast::Refuses, Picture::None});
    // A cut picture shows what was decoded, the rest grey, as other viewers show it.
    for (size_t cut : {jpeg.bytes.size() / 2, jpeg.bytes.size() - 2}) {
        cases.push_back({"jpeg cut at " + std::to_string(cut),
                         std::vector<uint8_t>(jpeg.bytes.begin(), jpeg.bytes.begin() + cut), Fast::Refuses,
                         Picture::Whole});
    }
    cases.push_back(
        {"progressive jpeg cut in half",
         std::vector<uint8_t>(progressive.bytes.begin(), progressive.bytes.begin() + progressive.bytes.size() / 2),
         Fast::Refuses, Picture::Whole});
    // Four channels without Adobe's marker: the general decoder reads them as YCbCr and drops the
    // fourth, libjpeg-turbo as CMYK; the file is read as libjpeg-turbo reads it.
    ASSERT_GT(SegmentAt(cmyk.bytes, 0xEE), 0u);
    const std::vector<uint8_t> unmarked = WithoutSegment(cmyk.bytes, 0xEE);
    cases.push_back({"cmyk without Adobe's marker", unmarked, Fast::Refuses, Picture::Whole});
    // Channels named 'R', 'G', 'B' in a JFIF file: RGB to the general decoder, YCbCr to libjpeg-turbo.
    const Converted full = Convert(dir, source, {"-sampling-factor", "1x1"}, "f.jpg");
    const std::vector<uint8_t> namedJfif = WithRgbNames(full.bytes);
    ASSERT_FALSE(namedJfif.empty());
    ASSERT_GT(SegmentAt(namedJfif, 0xE0), 0u);
    cases.push_back({"rgb names in a JFIF file", namedJfif, Fast::Refuses, Picture::Whole});
    // Noise in the entropy-coded data.
    std::vector<uint8_t> noisyJpeg = jpeg.bytes;
    for (size_t i = jpeg.bytes.size() / 3; i < jpeg.bytes.size() - 2; i += 97) noisyJpeg[i] ^= 0x5A;
    cases.push_back({"jpeg with noise", noisyJpeg, Fast::Either});
    for (size_t cut : {size_t(8), size_t(40), png.bytes.size() / 2}) {
        cases.push_back({"png cut at " + std::to_string(cut),
                         std::vector<uint8_t>(png.bytes.begin(), png.bytes.begin() + cut), Fast::Refuses});
    }
    std::vector<uint8_t> badChecksum = png.bytes;
    badChecksum[29] ^= 0xFF;  // the header chunk's checksum: ignored by both
    cases.push_back({"png with a wrong checksum", badChecksum, Fast::Reads});
    std::vector<uint8_t> noisyPng = png.bytes;
    for (size_t i = 60; i < png.bytes.size() - 20; i += 53) noisyPng[i] ^= 0x21;
    cases.push_back({"png with noise", noisyPng, Fast::Either});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool isJpeg = c.bytes.size() > 1 && c.bytes[0] == 0xFF;
        const std::optional<RgbaImage> fast =
            isJpeg ? FastDecodeJpeg(c.bytes.data(), c.bytes.size()) : FastDecodePng(c.bytes.data(), c.bytes.size());
        int width = 0, height = 0;
        // The general decoder is not given damaged JPEGs even here: it can stop the test on them.
        const std::vector<uint8_t> general = isJpeg ? std::vector<uint8_t>{} : GeneralDecode(c.bytes, width, height);
        const std::optional<RgbaImage> decoded = DecodePicture(c.bytes);
        if (c.fast == Fast::Refuses) EXPECT_FALSE(fast.has_value());
        if (c.fast == Fast::Reads) {
            ASSERT_TRUE(fast.has_value());
            EXPECT_TRUE(std::equal(general.begin(), general.end(), fast->pixels.begin(), fast->pixels.end()));
        }
        if (fast) EXPECT_EQ(fast->pixels.size(), 4u * fast->width * fast->height);
        if (decoded) EXPECT_EQ(decoded->pixels.size(), 4u * decoded->width * decoded->height);
        if (isJpeg) {
            // A JPEG the faster decoder refuses is read as libjpeg-turbo reads it, never by the
            // general decoder.
            if (!fast) {
                const std::optional<RgbaImage> turbo = DecodeJpegAsLibjpegReadsIt(c.bytes.data(), c.bytes.size());
                ASSERT_EQ(decoded.has_value(), turbo.has_value());
                if (decoded)
                    EXPECT_TRUE(std::equal(turbo->pixels.begin(), turbo->pixels.end(), decoded->pixels.begin(),
                                           decoded->pixels.end()));
            }
            if (c.picture == Picture::None) EXPECT_FALSE(decoded.has_value());
            if (c.picture == Picture::Whole) {
                ASSERT_TRUE(decoded.has_value());
                EXPECT_EQ(decoded->width, 64);
                EXPECT_EQ(decoded->height, 48);
            }
        } else if (!fast) {
            // A PNG the faster decoder refuses gets the general decoder's answer (or its own
            // checks refuse it before either decoder).
            if (decoded)
                EXPECT_TRUE(std::equal(general.begin(), general.end(), decoded->pixels.begin(), decoded->pixels.end()));
        }
    }
}

// A PNG of 100 x 100 grey whose compressed data, once the rows are filled, goes on with `extraGiB`
// GiB of zeros: the rows, then one block of a MiB of zeros flushed whole and repeated.
std::vector<uint8_t> GreyBomb(int extraGiB) {
    std::vector<uint8_t> rows;
    for (int y = 0; y < 100; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), 100, static_cast<uint8_t>(y * 2));
    }
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<uint8_t> out(1 << 20), stream;
    auto run = [&](const uint8_t* in, size_t size, int flush) {
        std::vector<uint8_t> produced;
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            produced.insert(produced.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
        return produced;
    };
    stream = run(rows.data(), rows.size(), Z_FULL_FLUSH);
    const std::vector<uint8_t> zeros(1 << 20, 0);
    const std::vector<uint8_t> block = run(zeros.data(), zeros.size(), Z_FULL_FLUSH);
    for (int i = 0; i < extraGiB * 1024; ++i) stream.insert(stream.end(), block.begin(), block.end());
    const std::vector<uint8_t> end = run(nullptr, 0, Z_FINISH);
    stream.insert(stream.end(), end.begin(), end.end());
    deflateEnd(&z);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    test::AppendPngChunk(png, "IHDR", test::PngIhdr(100, 100, 8, 0));
    test::AppendPngChunk(png, "IDAT", stream);
    test::AppendPngChunk(png, "IEND", {});
    return png;
}

TEST(FastDecodeTest, PngDataPastItsRowsIsNotInflated) {
    // Four GiB of zeros would take seconds to inflate; the decoder stops once the rows are full.
    const std::vector<uint8_t> bomb = GreyBomb(4);
    ASSERT_LT(bomb.size(), 8u << 20);
    const auto start = std::chrono::steady_clock::now();
    const std::optional<RgbaImage> fast = FastDecodePng(bomb.data(), bomb.size());
    const std::optional<RgbaImage> decoded = DecodePicture(bomb);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    for (const std::optional<RgbaImage>& image : {fast, decoded}) {
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, 100);
        ASSERT_EQ(image->height, 100);
        EXPECT_EQ(test::PixelAt(*image, 99, 0), (test::Rgba8{0, 0, 0, 255}));
        EXPECT_EQ(test::PixelAt(*image, 0, 99), (test::Rgba8{198, 198, 198, 255}));
    }
}

TEST(FastDecodeTest, JpegHeaderSizeIsReadBeforeDecoding) {
    // Frame headers of 30000 x 20000 and a scan with no data, baseline and arithmetic-coded (which only
    // libjpeg-turbo's probe reads): sized before decoding, so the picture is refused as too large
    // without the 2.4 GB of pixels being asked for.
    for (uint8_t frame : {uint8_t(0xC0), uint8_t(0xC9)}) {
        SCOPED_TRACE(int(frame));
        const std::vector<uint8_t> header = {0xFF, 0xD8, 0xFF, frame, 0x00, 0x0B, 0x08, 0x4E, 0x20,
                                             0x75, 0x30, 0x01, 0x01,  0x11, 0x00, 0xFF, 0xDA, 0x00,
                                             0x08, 0x01, 0x01, 0x00,  0x00, 0x3F, 0x00, 0xFF, 0xD9};
        const std::optional<PixelSize> size = PictureSize(header);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, 30000);
        EXPECT_EQ(size->height, 20000);
        EXPECT_FALSE(FastDecodeJpeg(header.data(), header.size()).has_value());
        EXPECT_FALSE(DecodePicture(header).has_value());
        std::string error;
        EXPECT_EQ(MakeImageAsset(header, error), nullptr);
        EXPECT_EQ(error, kImageTooLargeMessage);
    }
}

}  // namespace
}  // namespace pinwall
