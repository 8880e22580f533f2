// Pictures carrying an EXIF orientation (JPEG APP1, PNG eXIf, the TIFF tag, a WebP's EXIF chunk)
// or an AVIF's rotation and mirroring decode upright, compared with the
// picture ImageMagick turns upright on its own; damaged EXIF structures are shown as stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/picture/exif_orientation.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "media/picture/picture_metadata.h"
#include "media/picture/picture_orientation.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

const char* kConvert = "/usr/bin/convert";
const char* kExiftool = "/usr/bin/exiftool";

// ImageMagick's names of the orientations 1..8.
const char* const kOrientNames[9] = {"",        "TopLeft",  "TopRight",    "BottomRight", "BottomLeft",
                                     "LeftTop", "RightTop", "RightBottom", "LeftBottom"};

// 40 x 24, four quadrants of distinct colours: red top left, green top right, blue bottom left,
// white bottom right.
RgbaImage Quadrants(int w = 40, int h = 24) {
    RgbaImage image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            const test::Rgba8 c = !bottom ? (right ? test::Rgba8{0, 255, 0} : test::Rgba8{255, 0, 0})
                                          : (right ? test::Rgba8{255, 255, 255} : test::Rgba8{0, 0, 255});
            image.pixels.append({c.r, c.g, c.b, c.a});
        }
    return image;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    return test::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

void RunTool(const char* exe, const std::vector<std::string>& args) {
    const test::ProgramResult result = test::RunProgram(exe, args);
    ASSERT_EQ(result.exitCode, 0) << exe << ": " << result.err;
}

// The stored picture turned upright by ImageMagick, as RGBA.
RgbaImage Upright(const test::TempDir& dir, const std::string& stored, int orientation) {
    const std::string out = dir / ("upright" + std::to_string(orientation) + ".png");
    RunTool(kConvert, {stored, "-orient", kOrientNames[orientation], "-auto-orient", out});
    std::optional<RgbaImage> image = DecodePicture(test::Bytes(test::ReadBytes(out)));
    return image ? std::move(*image) : RgbaImage{};
}

// The largest channel difference over the picture, or -1 when the sizes differ.
int Difference(const RgbaImage& a, const RgbaImage& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int most = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) most = std::max(most, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return most;
}

// The colour in the middle of each quadrant, where JPEG's losses stay small.
std::vector<test::Rgba8> QuadrantCentres(const RgbaImage& image) {
    const int w = image.width, h = image.height;
    return {test::PixelAt(image, w / 4, h / 4), test::PixelAt(image, 3 * w / 4, h / 4),
            test::PixelAt(image, w / 4, 3 * h / 4), test::PixelAt(image, 3 * w / 4, 3 * h / 4)};
}

bool ToolsPresent() { return access(kConvert, X_OK) == 0 && access(kExiftool, X_OK) == 0; }

TEST(PictureOrientationTest, EveryOrientationDecodesUprightAsImageMagickTurnsIt) {
    if (!ToolsPresent()) GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    test::TempDir dir;
    const std::string stored = dir / "stored.png";
    ASSERT_TRUE(Write(stored, EncodePng(Quadrants())));
    RunTool(kConvert, {stored, "-quality", "95", dir / "stored.jpg"});
    RunTool(kConvert, {stored, dir / "stored.tif"});
    RunTool(kConvert, {stored, "-define", "webp:lossless=true", dir / "stored.webp"});
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const RgbaImage expected = Upright(dir, stored, orientation);
        ASSERT_FALSE(expected.Empty());
        ASSERT_EQ(expected.width, orientation >= 5 ? 24 : 40);
        for (const char* ext : {".png", ".jpg", ".tif", ".webp"}) {
            SCOPED_TRACE(ext);
            const std::string tagged = dir / ("o" + std::to_string(orientation) + ext);
            RunTool("/bin/cp", {dir / (std::string("stored") + ext), tagged});
            RunTool(kExiftool,
                    {"-q", "-overwrite_original", "-n", "-Orientation=" + std::to_string(orientation), tagged});
            const std::vector<uint8_t> bytes = test::Bytes(test::ReadBytes(tagged));
            EXPECT_EQ(ReadPictureMetadata(bytes.data(), bytes.size()).orientation, orientation);
            std::optional<RgbaImage> decoded = DecodePicture(bytes);
            ASSERT_TRUE(decoded);
            ASSERT_EQ(decoded->width, expected.width);
            ASSERT_EQ(decoded->height, expected.height);
            if (std::string(ext) != ".jpg") {
                EXPECT_EQ(Difference(*decoded, expected), 0);
            } else {
                const auto got = QuadrantCentres(*decoded), want = QuadrantCentres(expected);
                for (size_t q = 0; q < 4; ++q) {
                    EXPECT_NEAR(got[q].r, want[q].r, 12) << "quadrant " << q;
                    EXPECT_NEAR(got[q].g, want[q].g, 12) << "quadrant " << q;
                    EXPECT_NEAR(got[q].b, want[q].b, 12) << "quadrant " << q;
                }
            }
            // The asset, and so the new item, takes the upright size; the file stays as it was.
            std::string error;
            const auto asset = MakeImageAsset(bytes, error);
            ASSERT_TRUE(asset) << error;
            EXPECT_EQ(asset->width, expected.width);
            EXPECT_EQ(asset->height, expected.height);
            EXPECT_EQ(asset->bytes, bytes);
            // The pixels as stored stay available for model textures.
            std::optional<RgbaImage> raw = DecodePictureAsStored(bytes.data(), bytes.size());
            ASSERT_TRUE(raw);
            EXPECT_EQ(raw->width, 40);
        }
    }
}

// An AVIF's rotation (quarter turns anticlockwise) and mirroring (0: top and bottom exchanged, 1:
// left and right) turn it as the EXIF orientation of the same turn does.
TEST(PictureOrientationTest, AvifRotationAndMirroringTurnItUpright) {
    if (!ToolsPresent() || access("/usr/bin/avifenc", X_OK) != 0) GTEST_SKIP() << "ImageMagick or avifenc is missing";
    test::TempDir dir;
    const std::string stored = dir / "stored.png";
    ASSERT_TRUE(Write(stored, EncodePng(Quadrants())));
    struct Case {
        int angle, mirror, orientation;  // mirror -1: none
    };
    for (const Case c :
         {Case{1, -1, 8}, Case{2, -1, 3}, Case{3, -1, 6}, Case{0, 0, 4}, Case{0, 1, 2}, Case{1, 0, 5}, Case{3, 0, 7}}) {
        SCOPED_TRACE("irot " + std::to_string(c.angle) + " imir " + std::to_string(c.mirror));
        const std::string avif = dir / "turned.avif";
        std::vector<std::string> args = {"-l", "--irot", std::to_string(c.angle)};
        if (c.mirror >= 0) args.insert(args.end(), {"--imir", std::to_string(c.mirror)});
        args.insert(args.end(), {stored, avif});
        RunTool("/usr/bin/avifenc", args);
        const std::vector<uint8_t> bytes = test::Bytes(test::ReadBytes(avif));
        const RgbaImage expected = Upright(dir, stored, c.orientation);
        const std::optional<RgbaImage> decoded = DecodePicture(bytes);
        ASSERT_TRUE(decoded);
        const std::optional<PixelSize> size = PictureSize(bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, expected.width);
        EXPECT_EQ(size->height, expected.height);
        ASSERT_EQ(decoded->width, expected.width);
        const auto got = QuadrantCentres(*decoded), want = QuadrantCentres(expected);
        for (size_t q = 0; q < 4; ++q) {
            EXPECT_NEAR(got[q].r, want[q].r, 8) << "quadrant " << q;
            EXPECT_NEAR(got[q].g, want[q].g, 8) << "quadrant " << q;
            EXPECT_NEAR(got[q].b, want[q].b, 8) << "quadrant " << q;
        }
    }
}

TEST(PictureOrientationTest, GreyPicturesKeepTheirOneByteFormAndTurnToo) {
    if (!ToolsPresent()) GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    test::TempDir dir;
    // Black left half, white right half, stored 40 x 24; orientation 6 puts the black half on top.
    const std::string stored = dir / "grey.png";
    RunTool(kConvert, {"-size", "20x24", "xc:black", "-size", "20x24", "xc:white", "+append", "-define",
                       "png:color-type=0", "-depth", "8", "-strip", stored});
    RunTool(kConvert, {stored, "-quality", "95", dir / "grey.jpg"});
    for (const char* ext : {".png", ".jpg"}) {
        SCOPED_TRACE(ext);
        const std::string tagged = dir / (std::string("grey") + ext);
        RunTool(kExiftool, {"-q", "-overwrite_original", "-n", "-Orientation=6", tagged});
        const std::vector<uint8_t> bytes = test::Bytes(test::ReadBytes(tagged));
        std::optional<GreyImage> grey = DecodeGreyPicture(bytes);
        ASSERT_TRUE(grey) << "the grey path reads it";
        ASSERT_EQ(grey->width, 24);
        ASSERT_EQ(grey->height, 40);
        EXPECT_LT(grey->pixels[5 * 24 + 12], 30) << "the black half on top";
        EXPECT_GT(grey->pixels[35 * 24 + 12], 225) << "the white half below";
    }
}

// A TIFF structure with one directory holding the given entries (tag, type, count, value).
std::vector<uint8_t> Tiff(bool little, std::vector<std::array<uint32_t, 4>> entries, uint32_t ifd = 8) {
    std::vector<uint8_t> t;
    auto u16 = [&](uint32_t v) {
        if (little)
            t.insert(t.end(), {uint8_t(v), uint8_t(v >> 8)});
        else
            t.insert(t.end(), {uint8_t(v >> 8), uint8_t(v)});
    };
    auto u32 = [&](uint32_t v) {
        if (little)
            t.insert(t.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        else
            t.insert(t.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    };
    t.insert(t.end(), little ? std::initializer_list<uint8_t>{'I', 'I'} : std::initializer_list<uint8_t>{'M', 'M'});
    u16(42);
    u32(ifd);
    u16(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) {
        u16(e[0]), u16(e[1]), u32(e[2]);
        if (e[1] == 3)
            u16(e[3]), u16(0);
        else
            u32(e[3]);
    }
    u32(0);
    return t;
}

TEST(ExifOrientationTest, ReadsBothByteOrdersAndShowsDamagedStructuresAsStored) {
    EXPECT_EQ(ReadExifOrientation(Tiff(true, {{0x0100, 3, 1, 640}, {0x0112, 3, 1, 6}}).data(), 38), 6);
    const auto big = Tiff(false, {{0x0112, 3, 1, 8}});
    EXPECT_EQ(ReadExifOrientation(big.data(), big.size()), 8);
    const auto wide = Tiff(false, {{0x0112, 4, 1, 3}});
    EXPECT_EQ(ReadExifOrientation(wide.data(), wide.size()), 3);
    struct Case {
        const char* what;
        std::vector<uint8_t> tiff;
    };
    std::vector<Case> cases = {
        {"a value past 8", Tiff(true, {{0x0112, 3, 1, 9}})},
        {"a value of 0", Tiff(true, {{0x0112, 3, 1, 0}})},
        {"no orientation tag", Tiff(true, {{0x0100, 3, 1, 6}})},
        {"a directory past the end", Tiff(true, {{0x0112, 3, 1, 6}}, 4000)},
        {"a directory inside the header", Tiff(true, {{0x0112, 3, 1, 6}}, 2)},
        {"a text value", Tiff(true, {{0x0112, 2, 1, 6}})},
        {"a wrong magic number",
         [] {
             auto t = Tiff(true, {{0x0112, 3, 1, 6}});
             t[2] = 43;
             return t;
         }()},
        {"entries cut short",
         [] {
             auto t = Tiff(true, {{0x0100, 3, 1, 1}, {0x0112, 3, 1, 6}});
             t.resize(24);
             return t;
         }()},
        {"a count claiming thousands of entries",
         [] {
             auto t = Tiff(true, {{0x0100, 3, 1, 1}});
             t[8] = 0xFF, t[9] = 0xFF;
             return t;
         }()},
        {"nothing", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadExifOrientation(c.tiff.data(), c.tiff.size()), 1) << c.what;
}

TEST(PictureMetadataTest, JpegProfileChunksJoinInOrderAndIncompleteOnesAreIgnored) {
    // A JPEG head by hand: start of image, three APP2 profile chunks (out of order), start of scan.
    auto app2 = [](int index, int count, const std::string& data) {
        std::vector<uint8_t> s = {0xFF, 0xE2};
        const size_t length = 2 + 12 + 2 + data.size();
        s.insert(s.end(), {uint8_t(length >> 8), uint8_t(length)});
        const char mark[] = "ICC_PROFILE";
        s.insert(s.end(), mark, mark + 12);
        s.insert(s.end(), {uint8_t(index), uint8_t(count)});
        s.insert(s.end(), data.begin(), data.end());
        return s;
    };
    auto jpeg = [&](const std::vector<std::vector<uint8_t>>& segments) {
        std::vector<uint8_t> f = {0xFF, 0xD8};
        for (const auto& s : segments) f.insert(f.end(), s.begin(), s.end());
        f.insert(f.end(), {0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9});
        return f;
    };
    const auto whole = jpeg({app2(2, 3, "BBB"), app2(1, 3, "AA"), app2(3, 3, "C")});
    const PictureMetadata m = ReadPictureMetadata(whole.data(), whole.size());
    EXPECT_EQ(std::string(m.icc.begin(), m.icc.end()), "AABBBC");
    EXPECT_EQ(m.orientation, 1);
    const auto missing = jpeg({app2(1, 3, "AA"), app2(3, 3, "C")});
    EXPECT_TRUE(ReadPictureMetadata(missing.data(), missing.size()).icc.empty());
    const auto twice = jpeg({app2(1, 2, "AA"), app2(1, 2, "AA"), app2(2, 2, "C")});
    EXPECT_TRUE(ReadPictureMetadata(twice.data(), twice.size()).icc.empty());
    const auto zero = jpeg({app2(0, 1, "AA")});
    EXPECT_TRUE(ReadPictureMetadata(zero.data(), zero.size()).icc.empty());
}

}  // namespace
}  // namespace pinwall
