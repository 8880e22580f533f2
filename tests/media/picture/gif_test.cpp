#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "media/picture/gif_decode.h"
#include "media/picture/gif_scan.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_fixtures.h"
#include "media/video/frame_index.h"

namespace pinwall {
namespace {

using test::Rgba8;

const Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

struct GifFrame {
    int x = 0, y = 0, width = 1, height = 1;
    std::vector<uint8_t> indices;  // into the four-colour table: red, green, blue, white
    int delayHundredths = -1;      // -1: the frame has no graphic control block
};

void Le16(std::vector<uint8_t>& out, int v) { out.insert(out.end(), {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)}); }

// Pixel indices as LZW codes with a minimum code size of 2, a clear code before every pixel so
// that the code width stays at 3 bits, and the end code; packed low bit first in sub-blocks.
void AppendImageData(std::vector<uint8_t>& out, const std::vector<uint8_t>& indices) {
    std::vector<int> codes;
    for (uint8_t index : indices) codes.insert(codes.end(), {4, index});
    codes.push_back(5);
    std::vector<uint8_t> packed;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= static_cast<uint32_t>(code) << count;
        count += 3;
        while (count >= 8) {
            packed.push_back(uint8_t(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) packed.push_back(uint8_t(bits & 0xFF));
    out.push_back(2);
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), packed.begin() + at, packed.begin() + at + n);
    }
    out.push_back(0);
}

void AppendFrame(std::vector<uint8_t>& gif, const GifFrame& frame) {
    if (frame.delayHundredths >= 0) {
        gif.insert(gif.end(), {0x21, 0xF9, 0x04, 0x00});
        Le16(gif, frame.delayHundredths);
        gif.insert(gif.end(), {0x00, 0x00});
    }
    gif.push_back(0x2C);
    Le16(gif, frame.x);
    Le16(gif, frame.y);
    Le16(gif, frame.width);
    Le16(gif, frame.height);
    gif.push_back(0x00);
    AppendImageData(gif, frame.indices);
}

std::vector<uint8_t> GifHeader(int width, int height) {
    std::vector<uint8_t> gif = test::Bytes("GIF89a");
    Le16(gif, width);
    Le16(gif, height);
    gif.insert(gif.end(), {0x81, 0x00, 0x00});  // global table of four colours
    gif.insert(gif.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    return gif;
}

std::vector<uint8_t> BuildGif(int width, int height, const std::vector<GifFrame>& frames) {
    std::vector<uint8_t> gif = GifHeader(width, height);
    for (const GifFrame& frame : frames) AppendFrame(gif, frame);
    gif.push_back(0x3B);
    return gif;
}

// A 2 x 1 animation whose later frames cover only part of the screen; the last frame has no
// control block.
std::vector<uint8_t> FourFrameGif() {
    return BuildGif(2, 1,
                    {
                        {0, 0, 2, 1, {0, 1}, 0},
                        {1, 0, 1, 1, {2}, 1},
                        {0, 0, 1, 1, {3}, 5},
                        {0, 0, 2, 1, {1, 0}, -1},
                    });
}

int StbFrameCount(const std::vector<uint8_t>& bytes) {
    int* delays = nullptr;
    int width = 0, height = 0, count = 0, channels = 0;
    stbi_uc* pixels = stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &width, &height,
                                                &count, &channels, 4);
    stbi_image_free(pixels);
    stbi_image_free(delays);
    return pixels ? count : 0;
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(DecodeGifTest, FramesAreComposedAtScreenSizeWithPlayableDelays) {
    const std::optional<GifAnimation> gif = DecodeGif(FourFrameGif());
    ASSERT_TRUE(gif.has_value());
    ASSERT_EQ(gif->frames.size(), 4u);
    const std::vector<std::vector<Rgba8>> expected = {{kRed, kGreen}, {kRed, kBlue}, {kWhite, kBlue}, {kGreen, kRed}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const RgbaImage& frame = gif->frames[i];
        ASSERT_EQ(frame.width, 2);
        ASSERT_EQ(frame.height, 1);
        EXPECT_EQ(test::PixelAt(frame, 0, 0), expected[i][0]);
        EXPECT_EQ(test::PixelAt(frame, 1, 0), expected[i][1]);
    }
    // 0 and 10 ms become 100; 50 ms stays; a frame without a control block gets 100, not the
    // delay of the frame before it.
    EXPECT_EQ(gif->delays, (std::vector<int32_t>{100, 100, 50, 100}));
}

TEST(DecodeGifTest, AnimatedAssetKeepsFirstFrameApartFromTheRest) {
    const std::vector<uint8_t> bytes = FourFrameGif();
    std::string error;
    const std::shared_ptr<ImageAsset> asset = MakeImageAsset(bytes, error);
    ASSERT_NE(asset, nullptr) << error;
    EXPECT_EQ(asset->width, 2);
    EXPECT_EQ(asset->height, 1);
    EXPECT_EQ(test::PixelAt(asset->decoded, 1, 0), kGreen);
    ASSERT_EQ(asset->frames.size(), 3u);
    EXPECT_EQ(test::PixelAt(asset->frames[0], 1, 0), kBlue);
    EXPECT_EQ(asset->delays.size(), 4u);
    EXPECT_EQ(asset->durationMs, 350);
    EXPECT_TRUE(asset->IsAnimated());
    EXPECT_FALSE(asset->opaque) << "an animation is never taken for an opaque still";
    EXPECT_EQ(asset->bytes, bytes);
}

TEST(DecodeGifTest, SingleFrameGifIsAStillPicture) {
    const std::vector<uint8_t> bytes = BuildGif(2, 1, {{0, 0, 2, 1, {2, 3}, 4}});
    EXPECT_FALSE(DecodeGif(bytes).has_value());
    std::string error;
    const std::shared_ptr<ImageAsset> asset = MakeImageAsset(bytes, error);
    ASSERT_NE(asset, nullptr) << error;
    EXPECT_EQ(test::PixelAt(asset->decoded, 0, 0), kBlue);
    EXPECT_EQ(test::PixelAt(asset->decoded, 1, 0), kWhite);
    EXPECT_TRUE(asset->frames.empty());
    EXPECT_TRUE(asset->delays.empty());
    EXPECT_FALSE(asset->IsAnimated());
}

TEST(DecodeGifTest, TooManyFramesForTheLimitGivesAStillPictureWithoutDecodingThemAll) {
    // 2048 x 2048 RGBA is 16 MiB a frame: 96 frames are far over the frame budget, and decoding
    // them all would take more than 1.5 GiB.
    std::vector<GifFrame> frames(96, GifFrame{0, 0, 1, 1, {1}, 10});
    frames[0].indices = {2};
    const std::vector<uint8_t> bytes = BuildGif(2048, 2048, frames);
    const std::optional<GifStructure> scanned = ScanGif(bytes.data(), bytes.size());
    ASSERT_TRUE(scanned.has_value());
    EXPECT_EQ(scanned->delays.size(), 96u);

    const long peakBefore = PeakResidentKiB();
    EXPECT_FALSE(DecodeGif(bytes).has_value());
    std::string error;
    const std::shared_ptr<ImageAsset> asset = MakeImageAsset(bytes, error);
    ASSERT_NE(asset, nullptr) << error;
    EXPECT_EQ(asset->width, 2048);
    EXPECT_EQ(asset->height, 2048);
    EXPECT_EQ(test::PixelAt(asset->decoded, 0, 0), kBlue);
    EXPECT_TRUE(asset->frames.empty());
    EXPECT_FALSE(asset->IsAnimated());
    EXPECT_LT(PeakResidentKiB() - peakBefore, 768L * 1024);

    // The same screen with two frames is within the limit and plays.
    const std::optional<GifAnimation> two = DecodeGif(BuildGif(2048, 2048, {frames[0], frames[1]}));
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->frames.size(), 2u);
    EXPECT_EQ(test::PixelAt(two->frames[1], 0, 0), kGreen);
}

TEST(DecodeGifTest, FrameBudgetsAreCountedFromTheBlocks) {
    struct Case {
        int side;
        int frames;
        bool plays;
    };
    // 1024 x 1024 is 4 MiB a frame: 64 frames fill the 256 MiB budget exactly.
    const Case cases[] = {{1024, 64, true}, {1024, 65, false}, {1, 1000, true}, {1, 1001, false}, {16384, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " px, " + std::to_string(c.frames) + " frames");
        const std::vector<uint8_t> bytes = BuildGif(
            c.side, c.side, std::vector<GifFrame>(static_cast<size_t>(c.frames), GifFrame{0, 0, 1, 1, {1}, 2}));
        EXPECT_EQ(GifTooLargeToPlay(bytes.data(), bytes.size()), !c.plays);
    }
    // A single frame is never "too large to play": it is a still picture anyway.
    const std::vector<uint8_t> one = BuildGif(16384, 16384, {GifFrame{0, 0, 1, 1, {1}, 2}});
    EXPECT_FALSE(GifTooLargeToPlay(one.data(), one.size()));
}

TEST(DecodeGifTest, TooManyFramesShowTheFirstAsAStillWithANotice) {
    std::vector<GifFrame> frames(kMaxGifFrames + 1, GifFrame{0, 0, 1, 1, {1}, 2});
    frames[0].indices = {3};
    std::string error, notice = "stale";
    std::shared_ptr<ImageAsset> asset = MakeImageAsset(BuildGif(1, 1, frames), error, &notice);
    ASSERT_NE(asset, nullptr) << error;
    EXPECT_FALSE(asset->IsAnimated());
    EXPECT_TRUE(asset->frames.empty());
    EXPECT_EQ(test::PixelAt(asset->decoded, 0, 0), kWhite);
    EXPECT_EQ(notice, kAnimationShownStillNotice);

    frames.resize(kMaxGifFrames);
    asset = MakeImageAsset(BuildGif(1, 1, frames), error, &notice);
    ASSERT_NE(asset, nullptr) << error;
    EXPECT_TRUE(asset->IsAnimated());
    EXPECT_EQ(asset->frames.size(), kMaxGifFrames - 1);
    EXPECT_EQ(notice, "");
}

TEST(GifScanTest, FollowsTheBlocksAsTheDecoderReadsThem) {
    // A control block of length 3 is skipped without its terminator, so the decoder reads the
    // next byte (0x2C) as an image descriptor; a comment extension has a chain of sub-blocks.
    std::vector<uint8_t> quirky = GifHeader(2, 1);
    AppendFrame(quirky, {0, 0, 2, 1, {0, 1}, 7});
    quirky.insert(quirky.end(), {0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x02, 'd', 'e', 0x00});
    quirky.insert(quirky.end(), {0x21, 0xF9, 0x03, 0x00, 0x00, 0x00});
    AppendFrame(quirky, {1, 0, 1, 1, {2}, -1});
    quirky.push_back(0x3B);

    const std::optional<GifStructure> scanned = ScanGif(quirky.data(), quirky.size());
    ASSERT_TRUE(scanned.has_value());
    EXPECT_EQ(scanned->width, 2);
    EXPECT_EQ(scanned->height, 1);
    EXPECT_EQ(scanned->delays, (std::vector<int32_t>{70, -1}));
    EXPECT_EQ(StbFrameCount(quirky), 2);

    // Cut anywhere, the scan never reads past the end and never counts fewer frames than the
    // decoder produces from the same bytes.
    for (const std::vector<uint8_t>& whole : {quirky, FourFrameGif()}) {
        for (size_t length = 0; length <= whole.size(); ++length) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
            const std::optional<GifStructure> part = ScanGif(cut.data(), cut.size());
            const size_t counted = part ? part->delays.size() : 0;
            EXPECT_GE(counted, static_cast<size_t>(StbFrameCount(cut))) << "length " << length;
        }
    }
}

TEST(GifScanTest, RejectsWhatIsNotAGif) {
    for (const std::string& text :
         {std::string(""), std::string("GIF89a"), std::string("GIF88a......."), std::string("PNG89a1234567890")}) {
        const std::vector<uint8_t> bytes = test::Bytes(text);
        EXPECT_FALSE(ScanGif(bytes.data(), bytes.size()).has_value()) << text;
        EXPECT_FALSE(DecodeGif(bytes).has_value()) << text;
    }
}

TEST(FrameIndexTest, WalksTheDelaysOfAPlayingAnimation) {
    const std::vector<int32_t> delays = {100, 100, 50, 100};
    struct Case {
        double seconds;
        int frame;
    };
    for (const Case c :
         {Case{0, 0}, Case{0.0999, 0}, Case{0.1001, 1}, Case{0.2001, 2}, Case{0.2499, 2}, Case{0.2501, 3},
          Case{0.3499, 3}, Case{0.3501, 0}, Case{0.4501, 1}, Case{35.0201, 0}, Case{-1.0, 0}}) {
        EXPECT_EQ(FrameIndexAt(delays, 350, 3, c.seconds), c.frame) << c.seconds;
    }
    // Not animated, or textures missing for some frames: the first frame.
    EXPECT_EQ(FrameIndexAt(delays, 350, 2, 0.15), 0);
    EXPECT_EQ(FrameIndexAt({100}, 100, 0, 0.15), 0);
    EXPECT_EQ(FrameIndexAt({0, 0}, 0, 1, 0.15), 0);
    // A duration beyond the sum of the delays holds the last frame rather than running off.
    EXPECT_EQ(FrameIndexAt({100, 100}, 500, 1, 0.45), 1);
}

}  // namespace
}  // namespace pinwall
