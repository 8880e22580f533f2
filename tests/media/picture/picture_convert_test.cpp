// Pictures written by an independent encoder (ImageMagick), one per supported format.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "media/picture/gif_decode.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "media/picture/picture_kind.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

// Both tests probe this absolute path with access() before doing anything else, so a machine
// without the program reports a skip instead of a failure.
const char* kConvert = "/usr/bin/convert";

// Appends the output path as the last argument, and ImageMagick picks the format to write from the
// extension of name. A non-zero exit is only recorded by EXPECT_EQ and the read still goes ahead,
// so callers check the returned bytes before relying on them.
std::vector<uint8_t> Convert(const test::TempDir& dir, const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> all = args;
    all.push_back(dir / name);
    const test::ProgramResult result = test::RunProgram(kConvert, all);
    EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
    return test::Bytes(test::ReadBytes(dir / name));
}

TEST(PictureConvertTest, EveryFormatDecodes) {
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    test::TempDir dir;
    struct Case {
        std::string file;
        const char* kind;
        int tolerance;  // per channel; -1: only the hue is checked
        bool grey;
    };
    // Order matters for the two grey files: p.pgm has to come before p16.pgm, because the first
    // grey file sets greyLevel and the second is compared with it. The ppm, pnm and pgm files all
    // report the one kind ".pnm".
    const std::vector<Case> cases = {
        {"p.png", ".png", 0, false},  {"p16.png", ".png", 1, false}, {"p.jpg", ".jpg", 8, false},
        {"p.bmp", ".bmp", 0, false},  {"p.tga", ".tga", 0, false},   {"p.psd", ".psd", 0, false},
        {"p.hdr", ".hdr", -1, false}, {"p.ppm", ".pnm", 0, false},   {"p.pnm", ".pnm", 0, false},
        {"p.pgm", ".pnm", 0, true},   {"p.gif", ".gif", 0, false},   {"p16.ppm", ".pnm", 1, false},
        {"p16.pgm", ".pnm", 0, true},
    };
    int greyLevel = -1;  // from the 8-bit grey file, for the 16-bit one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // About (200, 40, 30); in 16 bits each channel's low byte differs from its high byte.
        std::vector<std::string> args = {"-size", "8x6", "xc:rgb(78.4%,15.7%,11.8%)"};
        // The option goes after the xc: image and, since Convert adds the file name last, directly
        // before the output it applies to.
        if (c.file.starts_with("p16.")) args.insert(args.end(), {"-depth", "16"});
        const std::vector<uint8_t> bytes = Convert(dir, args, c.file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(PictureKindOf(bytes), c.kind);
        const std::optional<PixelSize> size = PictureSize(bytes);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, 8);
        EXPECT_EQ(size->height, 6);

        std::string error;
        const std::shared_ptr<ImageAsset> asset = MakeImageAsset(bytes, error);
        ASSERT_NE(asset, nullptr) << error;
        ASSERT_EQ(asset->width, 8);
        ASSERT_EQ(asset->height, 6);
        EXPECT_FALSE(asset->IsAnimated());
        // The whole 8x6 picture is one colour, so a single inner pixel stands for all of them.
        const test::Rgba8 p = test::PixelAt(asset->decoded, 3, 2);
        EXPECT_EQ(p.a, 255);
        if (c.grey) {
            // The exact level depends on how ImageMagick weighs colour into grey, so only equal
            // channels and a plausible range are required here. The 8-bit and 16-bit files must
            // then agree to within 1.
            EXPECT_EQ(p.r, p.g);
            EXPECT_EQ(p.g, p.b);
            EXPECT_GT(p.r, 20);  // neither black nor white
            EXPECT_LT(p.r, 235);
            if (greyLevel < 0)
                greyLevel = p.r;
            else
                EXPECT_NEAR(p.r, greyLevel, 1);
        } else if (c.tolerance < 0) {
            EXPECT_GT(p.r, p.g);
            EXPECT_GT(p.r, p.b);
        } else {
            EXPECT_NEAR(p.r, 200, c.tolerance);
            EXPECT_NEAR(p.g, 40, c.tolerance);
            EXPECT_NEAR(p.b, 30, c.tolerance);
        }
    }
}

TEST(PictureConvertTest, AnimatedGifFramesAndDelays) {
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    test::TempDir dir;
    struct Case {
        const char* hundredths;
        int expectedMs;
    };
    // GIF delays count hundredths of a second, so 5 becomes 50 ms. Delays of 0 and 1 are both
    // expected to come out as 100 ms, not as 0 and 10.
    for (const Case c : {Case{"5", 50}, Case{"1", 100}, Case{"0", 100}}) {
        SCOPED_TRACE(c.hundredths);
        const std::vector<uint8_t> bytes =
            Convert(dir, {"-delay", c.hundredths, "-size", "4x3", "xc:red", "xc:blue", "xc:lime"},
                    std::string("anim") + c.hundredths + ".gif");
        const std::optional<GifAnimation> gif = DecodeGif(bytes);
        ASSERT_TRUE(gif.has_value());
        ASSERT_EQ(gif->frames.size(), 3u);
        // The parentheses matter: vector(3, 50) is three delays of 50, while braces would give the
        // two elements 3 and 50.
        EXPECT_EQ(gif->delays, (std::vector<int32_t>(3, c.expectedMs)));
        EXPECT_EQ(test::PixelAt(gif->frames[0], 2, 1), (test::Rgba8{255, 0, 0, 255}));
        EXPECT_EQ(test::PixelAt(gif->frames[1], 2, 1), (test::Rgba8{0, 0, 255, 255}));
        EXPECT_EQ(test::PixelAt(gif->frames[2], 2, 1), (test::Rgba8{0, 255, 0, 255}));
    }
}

}  // namespace
}  // namespace pinwall
