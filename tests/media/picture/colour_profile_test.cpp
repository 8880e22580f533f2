// Pictures with an embedded colour profile show in sRGB: an Adobe RGB JPEG (its profile split over
// several APP2 segments), PNG (iCCP), TIFF, WebP, Photoshop, AVIF and HEIC against the conversion worked out by hand,
// sRGB profiles and pictures without one left as decoded.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "media/picture/colour_profile.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "media/picture/picture_metadata.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

const char* kConvert = "/usr/bin/convert";

// Adobe RGB (1998): its primaries, D65 white and a pure 563/256 power curve. With padding, a
// copyright text long enough that a JPEG must split the profile over two segments.
std::vector<uint8_t> AdobeRgbProfile(size_t padding = 0) {
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (padding) {
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        const std::string long_text(padding, 'x');
        cmsMLUsetASCII(text, "en", "US", long_text.c_str());
        cmsWriteTag(profile, cmsSigCopyrightTag, text);
        cmsMLUfree(text);
    }
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

std::vector<uint8_t> SrgbProfile() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// An Adobe RGB colour in sRGB, by hand: undo the curve, the linear Adobe-to-sRGB matrix (both
// white points D65), clip, the sRGB curve.
std::array<double, 3> AdobeToSrgb(int r, int g, int b) {
    const double lin[3] = {std::pow(r / 255.0, 563.0 / 256), std::pow(g / 255.0, 563.0 / 256),
                           std::pow(b / 255.0, 563.0 / 256)};
    const double m[3][3] = {{1.39835574, -0.39835574, 0}, {0, 1, 0}, {0, -0.04292898, 1.04292898}};
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        double v = m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2];
        v = std::clamp(v, 0.0, 1.0);
        out[i] = 255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
    }
    return out;
}

std::vector<uint8_t> ProfiledPicture(const test::TempDir& dir, const std::vector<uint8_t>& profile,
                                     const std::string& name) {
    // A flat picture of the mid colour beside a flat pure red (ImageMagick embeds the profile
    // without touching the pixels: the picture had none).
    const std::string icc = dir / (name + ".icc");
    EXPECT_TRUE(test::WriteBytes(icc, std::string(profile.begin(), profile.end())));
    const test::ProgramResult made =
        test::RunProgram(kConvert, {"-size", "16x16", "xc:rgb(100,150,50)", "-size", "16x16", "xc:rgb(255,0,0)",
                                    "+append", "-quality", "98", "-profile", icc, dir / name});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return test::Bytes(test::ReadBytes(dir / name));
}

TEST(ColourProfileTest, AdobeRgbPicturesShowInSrgb) {
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    test::TempDir dir;
    const std::vector<uint8_t> big = AdobeRgbProfile(70000);
    ASSERT_GT(big.size(), 65519u) << "the profile needs two segments";
    struct Case {
        std::string name;
        std::vector<uint8_t> profile;
    };
    std::vector<Case> cases = {{"adobe.jpg", big},
                               {"adobe.png", AdobeRgbProfile()},
                               {"adobe.tif", AdobeRgbProfile()},
                               {"adobe.webp", AdobeRgbProfile()},
                               {"adobe.psd", AdobeRgbProfile()}};
    // AVIF and HEIC take the profile of the PNG they are made from.
    if (access("/usr/bin/avifenc", X_OK) == 0) cases.push_back({"adobe.avif", AdobeRgbProfile()});
    if (access("/usr/bin/heif-enc", X_OK) == 0) cases.push_back({"adobe.heic", AdobeRgbProfile()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        if (c.name.ends_with(".avif") || c.name.ends_with(".heic")) {
            // In true colour: heif-enc misreads a palette PNG's colours.
            ProfiledPicture(dir, c.profile, "palette.png");
            ASSERT_EQ(test::RunProgram(kConvert, {dir / "palette.png", "PNG24:" + dir / "source.png"}).exitCode, 0);
            const bool avif = c.name.ends_with(".avif");
            const test::ProgramResult made =
                avif ? test::RunProgram("/usr/bin/avifenc", {"-l", dir / "source.png", dir / c.name})
                     : test::RunProgram("/usr/bin/heif-enc", {"-q", "95", "-o", dir / c.name, dir / "source.png"});
            ASSERT_EQ(made.exitCode, 0) << made.err;
            bytes = test::Bytes(test::ReadBytes(dir / c.name));
        } else {
            bytes = ProfiledPicture(dir, c.profile, c.name);
        }
        ASSERT_EQ(ReadPictureMetadata(bytes.data(), bytes.size()).icc, c.profile);
        const std::optional<RgbaImage> stored = DecodePictureAsStored(bytes.data(), bytes.size());
        const std::optional<RgbaImage> shown = DecodePicture(bytes);
        ASSERT_TRUE(stored && shown);
        ASSERT_EQ(shown->width, 32);
        for (int x : {8, 24}) {
            const test::Rgba8 in = test::PixelAt(*stored, x, 8), out = test::PixelAt(*shown, x, 8);
            const auto want = AdobeToSrgb(in.r, in.g, in.b);
            EXPECT_NEAR(out.r, want[0], 3) << x;
            EXPECT_NEAR(out.g, want[1], 3) << x;
            EXPECT_NEAR(out.b, want[2], 3) << x;
            EXPECT_EQ(out.a, 255);
        }
        // The mid colour's red visibly drops: Adobe RGB's greens reach further.
        EXPECT_GT(test::PixelAt(*stored, 8, 8).r - test::PixelAt(*shown, 8, 8).r, 20);
        // The similarity features and colour picking read the asset's decoded pixels.
        std::string error;
        const auto asset = MakeImageAsset(bytes, error);
        ASSERT_TRUE(asset) << error;
        ASSERT_FALSE(asset->decoded.Empty());
        EXPECT_EQ(test::PixelAt(asset->decoded, 8, 8), test::PixelAt(*shown, 8, 8));
        EXPECT_EQ(asset->bytes, bytes);
    }
}

TEST(ColourProfileTest, SrgbProfilesAndPicturesWithoutOneStayAsDecoded) {
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    test::TempDir dir;
    EXPECT_TRUE(IccProfileIsSrgb(SrgbProfile()));
    EXPECT_FALSE(IccProfileIsSrgb(AdobeRgbProfile()));
    for (const char* name : {"srgb.jpg", "srgb.png"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ProfiledPicture(dir, SrgbProfile(), name);
        ASSERT_FALSE(ReadPictureMetadata(bytes.data(), bytes.size()).icc.empty());
        const auto stored = DecodePictureAsStored(bytes.data(), bytes.size());
        const auto shown = DecodePicture(bytes);
        ASSERT_TRUE(stored && shown);
        EXPECT_EQ(stored->pixels, shown->pixels);
    }
    RgbaImage image = test::SolidImage(2, 2, {100, 150, 50, 255});
    EXPECT_EQ(ConvertToSrgb(image, SrgbProfile()), ColourConversion::AlreadySrgb);
    EXPECT_EQ(ConvertToSrgb(image, {}), ColourConversion::Skipped);
    const std::vector<uint8_t> junk(300, 7);
    EXPECT_EQ(ConvertToSrgb(image, junk), ColourConversion::Skipped);
    // A grey profile is for one channel: colour pixels are left alone.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    std::vector<uint8_t> greyBytes(size);
    cmsSaveProfileToMem(grey, greyBytes.data(), &size);
    cmsCloseProfile(grey);
    EXPECT_EQ(ConvertToSrgb(image, greyBytes), ColourConversion::Skipped);
    EXPECT_EQ(test::PixelAt(image, 1, 1), (test::Rgba8{100, 150, 50, 255}));
    // Alpha is carried over untouched.
    RgbaImage seeThrough = test::SolidImage(1, 1, {100, 150, 50, 77});
    EXPECT_EQ(ConvertToSrgb(seeThrough, AdobeRgbProfile()), ColourConversion::Converted);
    EXPECT_EQ(seeThrough.pixels[3], 77);
}

}  // namespace
}  // namespace pinwall
