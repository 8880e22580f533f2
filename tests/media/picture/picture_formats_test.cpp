#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "import/file_types.h"
#include "import/loader.h"
#include "media/picture/exr_decode.h"
#include "media/picture/format_fixtures.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/optimise_picture.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "media/picture/picture_formats.h"
#include "media/picture/picture_kind.h"
#include "media/picture/tiff_decode.h"
#include "media/picture/webp_decode.h"
#include "media/video/frame_index.h"

namespace pinwall {
namespace {

using test::Rgba8;

int Distance(Rgba8 a, Rgba8 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

struct FormatCase {
    const char* name;
    const char* tool;  // the encoder the fixture needs, or empty
    std::function<std::vector<uint8_t>()> make;
    const char* kind;
    int width, height;
    Rgba8 colour;
    int tolerance;
};

const Rgba8 kOrange{230, 120, 40, 255};

std::vector<FormatCase> Formats() {
    const RgbaImage orange = test::SolidImage(24, 16, kOrange);
    return {
        {"webp", "cwebp", [=] { return test::WebpFile(orange); }, ".webp", 24, 16, kOrange, 0},
        {"tiff", "",
         [] {
             return test::TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false}, 24, 16, 230, 120, 40);
         },
         ".tif", 24, 16, kOrange, 0},
        {"avif", "avifenc", [=] { return test::AvifFile(orange); }, ".avif", 24, 16, kOrange, 3},
        {"heic", "heif-enc", [=] { return test::HeicFile(orange); }, ".heic", 24, 16, kOrange, 10},
        // 0.79, 0.18, 0.02 in linear light show as 230, 117, 43 through the .hdr mapping.
        {"exr", "", [] { return test::ExrFile(24, 16, 0.79f, 0.18f, 0.02f); }, ".exr", 24, 16, {230, 117, 43, 255}, 1},
        {"svg", "", [] { return test::SolidSvg("256", "160", "#e67828"); }, ".svg", 1024, 640, kOrange, 0},
    };
}

TEST(PictureFormatsTest, EachFormatIsRecognisedSizedAndDecodedToItsColour) {
    std::string missing;
    for (const FormatCase& c : Formats()) {
        SCOPED_TRACE(c.name);
        if (*c.tool && !test::HaveTool(c.tool)) {
            missing += std::string(" ") + c.tool;
            continue;
        }
        const std::vector<uint8_t> bytes = c.make();
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(PictureKindOf(bytes), c.kind);
        const std::optional<PixelSize> size = PictureSize(bytes);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
        const std::optional<RgbaImage> image = DecodePicture(bytes);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.height);
        for (auto [x, y] : {std::pair{0, 0}, {c.width / 2, c.height / 2}, {c.width - 1, c.height - 1}})
            EXPECT_LE(Distance(test::PixelAt(*image, x, y), c.colour), c.tolerance)
                << "at " << x << "," << y << ": " << int(test::PixelAt(*image, x, y).r) << " "
                << int(test::PixelAt(*image, x, y).g) << " " << int(test::PixelAt(*image, x, y).b);
        std::string error;
        const std::shared_ptr<ImageAsset> asset = MakeImageAsset(bytes, error);
        ASSERT_TRUE(asset) << error;
        EXPECT_EQ(asset->width, c.width);
        EXPECT_EQ(asset->height, c.height);
        EXPECT_EQ(asset->bytes, bytes);  // the board keeps the file as it came
        EXPECT_FALSE(asset->IsAnimated());
    }
    if (!missing.empty()) GTEST_SKIP() << "encoders missing (scripts/install-deps installs them):" << missing;
}

TEST(PictureFormatsTest, TheFileTypeTableAndDialogTakeTheNewExtensions) {
    const std::string pattern = LoadableFilesPattern();
    for (const char* ext : {".webp", ".tif", ".tiff", ".avif", ".heic", ".heif", ".exr", ".svg"}) {
        SCOPED_TRACE(ext);
        EXPECT_EQ(FileTypeOf(ext), FileType::Picture);
        EXPECT_NE(pattern.find(std::string("*") + ext + ";"), std::string::npos);
    }
}

TEST(PictureFormatsTest, TiffLayoutsAllShowTheirColour) {
    const std::vector<test::TiffLayout> layouts = {
        {"rgb 8", PHOTOMETRIC_RGB, 8, false},
        {"rgb 16", PHOTOMETRIC_RGB, 16, false},
        {"rgb 8 deflate", PHOTOMETRIC_RGB, 8, false, COMPRESSION_ADOBE_DEFLATE},
        {"rgb 8 lzw", PHOTOMETRIC_RGB, 8, false, COMPRESSION_LZW},
        {"grey 8", PHOTOMETRIC_MINISBLACK, 8, false},
        {"grey 16", PHOTOMETRIC_MINISBLACK, 16, false},
        {"cmyk 8", PHOTOMETRIC_SEPARATED, 8, false},
        {"palette 8", PHOTOMETRIC_PALETTE, 8, false},
        {"rgba 8", PHOTOMETRIC_RGB, 8, true},
        {"rgba 16", PHOTOMETRIC_RGB, 16, true},
        {"grey with alpha", PHOTOMETRIC_MINISBLACK, 8, true},
        {"rgba 8 premultiplied", PHOTOMETRIC_RGB, 8, true, COMPRESSION_NONE, true},
        {"grey with premultiplied alpha", PHOTOMETRIC_MINISBLACK, 8, true, COMPRESSION_NONE, true},
    };
    for (const test::TiffLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::vector<uint8_t> tiff = test::TiffFile(layout, 9, 7, 200, 90, 30, layout.alpha ? 128 : 255);
        ASSERT_FALSE(tiff.empty());
        const std::optional<RgbaImage> image = DecodePicture(tiff);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, 9);
        ASSERT_EQ(image->height, 7);
        const bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK;
        const Rgba8 expected = grey ? Rgba8{200, 200, 200, 255} : Rgba8{200, 90, 30, 255};
        Rgba8 got = test::PixelAt(*image, 4, 3);
        EXPECT_LE(Distance(got, {expected.r, expected.g, expected.b, uint8_t(layout.alpha ? 128 : 255)}), 2)
            << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
    }
}

TEST(PictureFormatsTest, BigTiffInEitherByteOrderIsATiff) {
    for (const char* mode : {"w8l", "w8b"}) {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> big =
            test::TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false}, 6, 4, 70, 80, 90, 255, 1, mode);
        ASSERT_GE(big.size(), 4u);
        EXPECT_EQ(PictureKindOf(big), ".tif");
        const std::optional<RgbaImage> image = DecodePicture(big);
        ASSERT_TRUE(image);
        EXPECT_EQ(test::PixelAt(*image, 5, 3), (Rgba8{70, 80, 90, 255}));
    }
}

TEST(PictureFormatsTest, AMultiPageTiffShowsItsFirstPageAndSaysHowManyThereAre) {
    const std::vector<uint8_t> tiff = test::TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false}, 5, 5, 10, 200, 10, 255, 3);
    EXPECT_EQ(TiffPageCount(tiff.data(), tiff.size()), 3);
    std::string error, notice;
    const std::shared_ptr<ImageAsset> asset = MakeImageAsset(tiff, error, &notice);
    ASSERT_TRUE(asset) << error;
    EXPECT_EQ(notice, "showing the first of 3 pages");
    std::string single;
    ASSERT_TRUE(MakeImageAsset(test::TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false}, 5, 5, 1, 2, 3), error, &single));
    EXPECT_EQ(single, "");
}

TEST(PictureFormatsTest, AnAnimatedWebpPlaysLikeAGif) {
    if (!test::HaveTool("img2webp")) GTEST_SKIP() << "img2webp (package webp) is missing";
    const std::vector<uint8_t> webp =
        test::AnimatedWebp({test::SolidImage(8, 6, {255, 0, 0, 255}), test::SolidImage(8, 6, {0, 0, 255, 255}),
                            test::SolidImage(8, 6, {0, 255, 0, 255})},
                           {80, 150, 10});
    ASSERT_FALSE(webp.empty());
    EXPECT_TRUE(IsAnimatedWebp(webp.data(), webp.size()));
    std::string error;
    const std::shared_ptr<ImageAsset> asset = MakeImageAsset(webp, error);
    ASSERT_TRUE(asset) << error;
    EXPECT_TRUE(asset->IsAnimated());
    ASSERT_EQ(asset->frames.size(), 2u);
    // A delay under 20 ms plays for 100 ms, as a GIF's does.
    EXPECT_EQ(asset->delays, (std::vector<int32_t>{80, 150, 100}));
    EXPECT_EQ(asset->durationMs, 330);
    EXPECT_EQ(test::PixelAt(asset->decoded, 3, 3), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(test::PixelAt(asset->frames[0], 3, 3), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(test::PixelAt(asset->frames[1], 3, 3), (Rgba8{0, 255, 0, 255}));
    // Played, the clock walks through the frames and round again.
    const size_t textures = asset->frames.size();
    EXPECT_EQ(FrameIndexAt(asset->delays, asset->durationMs, textures, 0.05), 0);
    EXPECT_EQ(FrameIndexAt(asset->delays, asset->durationMs, textures, 0.1), 1);
    EXPECT_EQ(FrameIndexAt(asset->delays, asset->durationMs, textures, 0.25), 2);
    EXPECT_EQ(FrameIndexAt(asset->delays, asset->durationMs, textures, 0.35), 0);
    // The still reading (thumbnails, export, colour picking) is the first frame.
    const std::optional<RgbaImage> still = DecodePicture(webp);
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->pixels, asset->decoded.pixels);
}

TEST(PictureFormatsTest, AnAnimatedWebpBeyondTheGifFrameBudgetIsAStillPictureWithTheNotice) {
    if (!test::HaveTool("img2webp")) GTEST_SKIP() << "img2webp (package webp) is missing";
    std::vector<RgbaImage> frames;
    std::vector<int> delays;
    for (size_t i = 0; i < kMaxGifFrames + 1; ++i) {
        frames.push_back(test::SolidImage(2, 2, i % 2 ? Rgba8{0, 0, 0, 255} : Rgba8{255, 255, 255, 255}));
        delays.push_back(40);
    }
    const std::vector<uint8_t> webp = test::AnimatedWebp(frames, delays);
    ASSERT_FALSE(webp.empty());
    EXPECT_TRUE(WebpTooLargeToPlay(webp.data(), webp.size()));
    std::string error, notice;
    const std::shared_ptr<ImageAsset> asset = MakeImageAsset(webp, error, &notice);
    ASSERT_TRUE(asset) << error;
    EXPECT_FALSE(asset->IsAnimated());
    EXPECT_EQ(notice, kAnimationShownStillNotice);
    EXPECT_EQ(test::PixelAt(asset->decoded, 0, 0), (Rgba8{255, 255, 255, 255}));
}

TEST(PictureFormatsTest, OpenExrIsShownExactlyAsTheSameLightInARadianceFile) {
    // Values every one of the two files holds exactly: a shared exponent with 8-bit mantissas, and
    // half floats.
    const float light[3] = {0.5f, 0.25f, 0.125f};
    std::vector<float> samples;
    for (int i = 0; i < 6; ++i) samples.insert(samples.end(), light, light + 3);
    std::vector<uint8_t> hdr;
    ASSERT_TRUE(stbi_write_hdr_to_func(test::AppendToVector, &hdr, 3, 2, 3, samples.data()));
    const std::optional<RgbaImage> fromHdr = DecodePicture(hdr);
    const std::optional<RgbaImage> fromExr = DecodePicture(test::ExrFile(3, 2, light[0], light[1], light[2]));
    ASSERT_TRUE(fromHdr && fromExr);
    EXPECT_EQ(fromExr->pixels, fromHdr->pixels);
    EXPECT_EQ(test::PixelAt(*fromExr, 1, 1), (Rgba8{186, 136, 99, 255}));
    // Light beyond white clips, as it does for .hdr; negative samples are black.
    const std::optional<RgbaImage> bright = DecodePicture(test::ExrFile(1, 1, 4.0f, -1.0f, 0.0f, 0.5f));
    ASSERT_TRUE(bright);
    EXPECT_EQ(test::PixelAt(*bright, 0, 0), (Rgba8{255, 0, 0, 128}));
}

TEST(PictureFormatsTest, AnSvgIsRenderedWithItsLongSideBetween1024And4096) {
    struct SizeCase {
        const char* name;
        std::vector<uint8_t> svg;
        int width, height;
    };
    const std::vector<SizeCase> cases = {
        {"small", test::SolidSvg("200", "100", "blue"), 1024, 512},
        {"in range", test::SolidSvg("2000", "1500", "blue"), 2000, 1500},
        {"large", test::SolidSvg("10000", "5000", "blue"), 4096, 2048},
        {"claims 100000 square", test::SolidSvg("100000", "100000", "blue"), 4096, 4096},
        {"physical units", test::SolidSvg("2in", "1in", "blue"), 1024, 512},
        {"view box only",
         test::SvgBytes(
             R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 60"><rect width="30" height="60"/></svg>)"),
         512, 1024},
        {"no size", test::SvgBytes(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)"),
         1024, 1024},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureKindOf(c.svg), ".svg");
        const std::optional<PixelSize> size = PictureSize(c.svg);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
    }
    // A transparent drawing stays transparent around its shapes.
    const std::optional<RgbaImage> image = DecodePicture(test::SvgBytes(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><circle cx="50" cy="50" r="20" fill="#00ff00"/></svg>)"));
    ASSERT_TRUE(image);
    EXPECT_EQ(test::PixelAt(*image, 512, 512), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(test::PixelAt(*image, 10, 10).a, 0);
}

TEST(PictureFormatsTest, AnSvgReachesNoOtherFile) {
    test::TempDir dir;
    ASSERT_TRUE(test::WritePng(dir / "red.png", test::SolidImage(4, 4, {255, 0, 0, 255})));
    for (const std::string& href : {"file://" + dir.path + "/red.png", dir.path + "/red.png", std::string("red.png")}) {
        SCOPED_TRACE(href);
        const std::vector<uint8_t> svg = test::SvgBytes(
            R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="64" height="64">)"
            R"(<rect width="64" height="64" fill="#0000ff"/><image width="64" height="64" xlink:href=")" +
            href + R"("/></svg>)");
        const std::optional<RgbaImage> image = DecodePicture(svg);
        ASSERT_TRUE(image);
        EXPECT_EQ(test::PixelAt(*image, 512, 512), (Rgba8{0, 0, 255, 255}));
    }
}

TEST(PictureFormatsTest, DamagedAndLyingFilesAreRefusedWithTheirMessage) {
    const RgbaImage picture = test::SolidImage(64, 48, {10, 20, 30, 255});
    struct DamageCase {
        const char* name;
        const char* tool;
        std::function<std::vector<uint8_t>()> make;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    };
    const auto cut = [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); };
    const auto tiff = [] {
        return test::TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false, COMPRESSION_ADOBE_DEFLATE}, 64, 48, 10, 20, 30);
    };
    const auto rawTiff = [] { return test::TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false}, 64, 48, 10, 20, 30); };
    const std::vector<DamageCase> cases = {
        {"webp cut", "cwebp", [&] { return test::WebpFile(picture); }, cut, kBrokenImageMessage},
        {"webp claiming 16384 square", "cwebp", [&] { return test::WebpFile(picture); },
         [](std::vector<uint8_t>& b) { test::PatchWebpSize(b, 16384, 16384); }, kBrokenImageMessage},
        {"tiff cut", "", rawTiff, cut, kBrokenImageMessage},
        {"tiff compressed cut", "", tiff, [](std::vector<uint8_t>& b) { b.resize(b.size() - 40); },
         kBrokenImageMessage},
        {"tiff claiming 100000 square", "", tiff,
         [](std::vector<uint8_t>& b) { test::PatchTiffTag(b, 256, 100000), test::PatchTiffTag(b, 257, 100000); },
         kImageTooLargeMessage},
        {"tiff claiming 16000 square in a few bytes", "", tiff,
         [](std::vector<uint8_t>& b) { test::PatchTiffTag(b, 256, 16000), test::PatchTiffTag(b, 257, 16000); },
         kBrokenImageMessage},
        {"avif cut", "avifenc", [&] { return test::AvifFile(picture); }, cut, kBrokenImageMessage},
        {"avif claiming 100000 square", "avifenc", [&] { return test::AvifFile(picture); },
         [](std::vector<uint8_t>& b) {
             test::PatchBox(b, "ispe", 4, {100000, 100000});
         },
         kBrokenImageMessage},
        {"avif claiming 16384 square", "avifenc", [&] { return test::AvifFile(picture); },
         [](std::vector<uint8_t>& b) {
             test::PatchBox(b, "ispe", 4, {16384, 16384});
         },
         kBrokenImageMessage},
        {"heic claiming 16384 square", "heif-enc", [&] { return test::HeicFile(picture); },
         [](std::vector<uint8_t>& b) {
             test::PatchBox(b, "ispe", 4, {16384, 16384});
         },
         kBrokenImageMessage},
        {"heic cut", "heif-enc", [&] { return test::HeicFile(picture); }, cut, kBrokenImageMessage},
        {"heic claiming 100000 square", "heif-enc", [&] { return test::HeicFile(picture); },
         [](std::vector<uint8_t>& b) {
             test::PatchBox(b, "ispe", 4, {100000, 100000});
         },
         kBrokenImageMessage},
        {"exr cut", "", [] { return test::ExrFile(64, 48, 0.5f, 0.5f, 0.5f); }, cut, kBrokenImageMessage},
        {"exr claiming 100000 square", "", [] { return test::ExrFile(64, 48, 0.5f, 0.5f, 0.5f); },
         [](std::vector<uint8_t>& b) { test::PatchExrWindow(b, 99999, 99999); }, kImageTooLargeMessage},
        // The library would size its line buffers from this before reading a sample.
        {"exr claiming a billion columns", "", [] { return test::ExrFile(64, 48, 0.5f, 0.5f, 0.5f); },
         [](std::vector<uint8_t>& b) { test::PatchExrWindow(b, 999999999, 0); }, kImageTooLargeMessage},
        {"exr with an attribute longer than the file", "", [] { return test::ExrFile(64, 48, 0.5f, 0.5f, 0.5f); },
         [](std::vector<uint8_t>& b) {
             const char name[] = "dataWindow\0box2i";
             auto at = std::search(b.begin(), b.end(), name, name + sizeof name);
             ASSERT_NE(at, b.end());
             at[sizeof name] = at[sizeof name + 1] = at[sizeof name + 2] = 0xFF, at[sizeof name + 3] = 0x7F;
         },
         kBrokenImageMessage},
        {"exr claiming 16000 square in a few bytes", "", [] { return test::ExrFile(64, 48, 0.5f, 0.5f, 0.5f); },
         [](std::vector<uint8_t>& b) { test::PatchExrWindow(b, 15999, 15999); }, kBrokenImageMessage},
        {"svg cut", "", [] { return test::SolidSvg("10", "10", "red"); }, cut, kBrokenImageMessage},
        {"svg not well formed", "",
         [] { return test::SvgBytes("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>"); },
         [](std::vector<uint8_t>&) {}, kBrokenImageMessage},
    };
    std::string missing;
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.tool && !test::HaveTool(c.tool)) {
            missing += std::string(" ") + c.tool;
            continue;
        }
        std::vector<uint8_t> bytes = c.make();
        ASSERT_FALSE(bytes.empty());
        c.damage(bytes);
        EXPECT_NE(PictureKindOf(bytes), "");
        std::string error;
        EXPECT_FALSE(MakeImageAsset(bytes, error));
        EXPECT_EQ(error, c.message);
        EXPECT_FALSE(DecodePicture(bytes).has_value());
    }
    if (!missing.empty()) GTEST_SKIP() << "encoders missing (scripts/install-deps installs them):" << missing;
}

}  // namespace
}  // namespace pinwall

namespace pinwall {
namespace {

TEST(PictureFormatsTest, OptimisationNeverTurnsAnSvgIntoPixels) {
    const std::vector<uint8_t> svg = test::SolidSvg("4000", "3000", "#102030");
    std::optional<RgbaImage> image = DecodePicture(svg);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 4000);
    std::vector<uint8_t> out;
    EXPECT_FALSE(OptimisePicture(svg, *image, 1000, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(image->width, 4000);
    // A TIFF of the same size is scaled down as any other picture.
    const std::vector<uint8_t> tiff = test::TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false}, 2000, 1500, 10, 20, 30);
    std::optional<RgbaImage> photo = DecodePicture(tiff);
    ASSERT_TRUE(photo);
    EXPECT_TRUE(OptimisePicture(tiff, *photo, 1000, out));
    EXPECT_EQ(photo->width, 1000);
}

}  // namespace
}  // namespace pinwall

namespace pinwall {
namespace {

// The loader takes each new extension as a picture; a TIFF of several pages says so beside it.
TEST(PictureFormatsTest, TheLoaderReadsEachExtensionAndNamesTheHiddenPages) {
    test::TempDir dir;
    const RgbaImage grey = test::SolidImage(20, 10, {90, 90, 90, 255});
    struct File {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* warning;
    };
    std::vector<File> files = {
        {"photo.tif", test::TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false}, 20, 10, 90, 90, 90, 255, 3),
         "photo.tif: showing the first of 3 pages"},
        {"single.TIFF", test::TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false}, 20, 10, 90, 90, 90), ""},
        {"light.exr", test::ExrFile(20, 10, 0.1f, 0.1f, 0.1f), ""},
        {"drawing.svg", test::SolidSvg("20", "10", "#5a5a5a"), ""},
    };
    if (test::HaveTool("cwebp")) files.push_back({"still.webp", test::WebpFile(grey), ""});
    if (test::HaveTool("avifenc")) files.push_back({"still.avif", test::AvifFile(grey), ""});
    if (test::HaveTool("heif-enc")) {
        files.push_back({"still.heic", test::HeicFile(grey), ""});
        files.push_back({"still.heif", test::HeicFile(grey), ""});
    }
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(test::WriteBytes(dir / f.name, std::string(f.bytes.begin(), f.bytes.end())));
        LoadJob job;
        job.path = dir / f.name;
        const LoadResult r = ProcessLoadJob(job, 0, {});
        EXPECT_EQ(r.kind, LoadKind::Item) << r.error;
        EXPECT_EQ(r.warning, f.warning);
        EXPECT_EQ(r.item.kind, ItemKind::Picture);
        ASSERT_TRUE(r.item.image);
        EXPECT_EQ(r.item.image->bytes, f.bytes);
    }
}

}  // namespace
}  // namespace pinwall
