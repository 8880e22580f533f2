#include "media/picture/picture_features.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace pinwall {
namespace {

// Rows follow each other without padding, four bytes per pixel in the order R, G, B, A.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Calls pixel(x, y) once for each position, row by row. The casts to size_t come before the
// multiplications so the products are not computed in int.
Picture Make(int width, int height, const std::function<std::array<uint8_t, 4>(int, int)>& pixel) {
    Picture p{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto c = pixel(x, y);
            std::memcpy(&p.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4], c.data(), 4);
        }
    return p;
}

PictureFeatures Extract(const Picture& p) { return ExtractFeatures(p.width, p.height, p.rgba); }

Picture Flat(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return Make(w, h, [=](int, int) { return std::array<uint8_t, 4>{r, g, b, a}; });
}

// Dark on the left, bright on the right.
Picture Gradient(int w, int h) {
    return Make(w, h, [=](int x, int) {
        // Runs from 0 in the first column to 255 in the last; at width 256 the value equals x. The
        // width must be at least 2, or this divides by zero.
        const uint8_t v = uint8_t(255 * x / (w - 1));
        return std::array<uint8_t, 4>{v, v, v, 255};
    });
}

// Something with shapes and colours: a red disc on a blue-to-yellow diagonal ramp. scale makes
// a nearest-neighbour enlarged copy.
Picture Scene(int w, int h, int scale = 1) {
    return Make(w * scale, h * scale, [=](int sx, int sy) {
        // Integer division maps each scale x scale block to one source pixel: at scale 3, columns
        // 0 to 2 all read x = 0. For 300 x 200 the disc is centred at (105, 100) with radius 50.
        const int x = sx / scale, y = sy / scale;
        const double dx = x - w * 0.35, dy = y - h * 0.5;
        if (dx * dx + dy * dy < (h * 0.25) * (h * 0.25)) return std::array<uint8_t, 4>{220, 30, 30, 255};
        const uint8_t t = uint8_t(255 * (x + y) / (w + h));
        return std::array<uint8_t, 4>{t, t, uint8_t(255 - t), 255};
    });
}

// Adds in double so that rounding does not build up over many small floats.
float Sum(std::span<const float> v) {
    double s = 0;
    for (float f : v) s += f;
    return float(s);
}

TEST(Features, FlatPictureHasOneColourNoShapeAndNoEdges) {
    const PictureFeatures f = Extract(Flat(120, 80, 250, 10, 10));
    ASSERT_TRUE(f.valid);
    EXPECT_EQ(f.shapeBits, 0u);
    // Red 250 quantises to 3, green and blue to 0: bin (3 * 4 + 0) * 4 + 0.
    EXPECT_FLOAT_EQ(f.colours[48], 1.0f);
    EXPECT_FLOAT_EQ(Sum(f.colours), 1.0f);
    EXPECT_FLOAT_EQ(Sum(f.edges), 0.0f);
    // Every layout cell has the same colour, a strong positive a* for red.
    for (int c = 1; c < 16; ++c)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(f.layout[3 * c + k], f.layout[k]);
    EXPECT_GT(f.layout[1], 0.4f);
}

TEST(Features, HorizontalGradientRisesEverywhereWithHorizontalEdgesOnly) {
    const PictureFeatures f = Extract(Gradient(256, 64));
    ASSERT_TRUE(f.valid);
    // All 64 bits are set when brightness rises from left to right, whereas the flat picture
    // above, where nothing rises, gives 0.
    EXPECT_EQ(f.shapeBits, ~uint64_t(0));
    double norm = 0;
    for (int i = 0; i < 128; ++i) {
        // The 128 edge values come in groups of eight directions, and the sum of their squares
        // over the whole picture is scaled to 1.
        norm += double(f.edges[i]) * f.edges[i];
        if (i % 8 != 0) {
            EXPECT_EQ(f.edges[i], 0.0f) << i;  // all gradients point along x: bin 0
        }
    }
    EXPECT_NEAR(norm, 1.0, 1e-5);
    // Dark left column, bright right column in the layout.
    EXPECT_LT(f.layout[0], 0.2f);
    // Each layout cell takes three floats, lightness first, so index 9 is the lightness of cell 3,
    // the right end of the first row of four.
    EXPECT_GT(f.layout[3 * 3], 0.8f);
}

TEST(Features, ScoresOfIdenticalFlatAndScaledPictures) {
    // A flat picture has no edges: identical copies score shape, colours and layout only.
    const PictureFeatures flat = Extract(Flat(64, 64, 40, 160, 90));
    // The three parts add up to 0.65. The other 0.35 belongs to edges, which a flat picture cannot
    // earn even against itself.
    EXPECT_NEAR(Similarity(flat, flat), 0.2 + 0.2 + 0.25, 1e-6);
    // With edges an identical copy scores exactly 1.
    const PictureFeatures scene = Extract(Scene(300, 200));
    EXPECT_FLOAT_EQ(Similarity(scene, scene), 1.0f);
    const PictureFeatures scaled = Extract(Scene(300, 200, 3));
    EXPECT_GT(Similarity(scene, scaled), 0.9f);
    // Unrelated pictures score clearly lower, and the score is symmetric.
    const PictureFeatures gradient = Extract(Gradient(300, 200));
    EXPECT_LT(Similarity(scene, gradient), 0.75f);
    EXPECT_LT(Similarity(flat, gradient), 0.5f);
    EXPECT_FLOAT_EQ(Similarity(scene, gradient), Similarity(gradient, scene));
}

TEST(Features, TransparentPictureIsUniformGreyAndStillValid) {
    const PictureFeatures f = Extract(Flat(50, 50, 255, 0, 0, 0));
    ASSERT_TRUE(f.valid);
    // Colours are weighted by alpha, so fully clear red adds nothing to the histogram, while the
    // layout still sees the grey beneath it.
    EXPECT_FLOAT_EQ(Sum(f.colours), 0.0f);
    EXPECT_EQ(f.shapeBits, 0u);
    EXPECT_FLOAT_EQ(Sum(f.edges), 0.0f);
    // Middle grey: L* about 53.4, no chroma.
    EXPECT_NEAR(f.layout[0], 0.534f, 0.005f);
    EXPECT_NEAR(f.layout[1], 0.0f, 0.002f);
    EXPECT_NEAR(f.layout[2], 0.0f, 0.002f);
}

TEST(Features, HalfTransparentPixelsAreLaidOverGrey) {
    // White at alpha 128 over grey is about 0.75: bin (3 * 4 + 3) * 4 + 3, weighted by alpha.
    const PictureFeatures f = Extract(Flat(10, 10, 255, 255, 255, 128));
    // With grey at 0.5, white gives 0.502 + 0.498 * 0.5 = 0.751, and four levels put that in level
    // 3. The bin holds 1.0 rather than 0.5 because the histogram is divided by its total alpha
    // weight.
    EXPECT_FLOAT_EQ(f.colours[63], 1.0f);
    // Black at alpha 64 is about 0.37 over grey, where opaque black would fall in bin 0.
    const PictureFeatures black = Extract(Flat(10, 10, 0, 0, 0, 64));
    // Black leaves 0.749 * 0.5 = 0.37 of the grey, which is level 1 in each channel and so bin 21.
    EXPECT_FLOAT_EQ(black.colours[(1 * 4 + 1) * 4 + 1], 1.0f);
}

TEST(Features, TinyAndUnusablePictures) {
    const PictureFeatures one = Extract(Flat(1, 1, 0, 0, 255));
    ASSERT_TRUE(one.valid);  // every grid cell takes the one sample's colour
    for (int c = 1; c < 16; ++c) EXPECT_FLOAT_EQ(one.layout[3 * c + 2], one.layout[2]);
    EXPECT_LT(one.layout[2], -0.5f);  // blue: strongly negative b*

    const Picture p = Flat(4, 4, 1, 2, 3);
    EXPECT_FALSE(ExtractFeatures(0, 4, p.rgba).valid);
    EXPECT_FALSE(ExtractFeatures(4, -1, p.rgba).valid);
    EXPECT_FALSE(ExtractFeatures(4, 5, p.rgba).valid);              // buffer too short
    EXPECT_FALSE(ExtractFeatures(1 << 30, 1 << 30, p.rgba).valid);  // size product beyond 32 bits
    EXPECT_EQ(Similarity(PictureFeatures{}, Extract(p)), 0.0f);
}

TEST(Features, LargePictureIsSampledNotFullyRead) {
    // 1200 x 900 gives a step of 3; a one-pixel line on unsampled columns changes nothing.
    Picture plain = Gradient(1200, 900);
    Picture lined = plain;
    for (int y = 0; y < 900; ++y) {
        // Column 1 lies between the sampled columns 0 and 3, so the red line is never read.
        uint8_t* px = &lined.rgba[(size_t(y) * 1200 + 1) * 4];
        px[0] = 255, px[1] = 0, px[2] = 0;
    }
    const PictureFeatures a = Extract(plain), b = Extract(lined);
    EXPECT_EQ(EncodeFeatures(a), EncodeFeatures(b));
}

TEST(Features, BlockLayoutIsLittleEndianAtFixedOffsets) {
    PictureFeatures f;
    f.valid = true;
    f.shapeBits = 0x0102030405060708ull;
    f.colours[0] = 1.0f;
    f.layout[0] = -2.0f;
    f.edges[127] = 0.5f;
    const auto bytes = EncodeFeatures(f);
    // The offsets add up as 16 bytes for the flag, padding and shape bits, 64 colour floats up to
    // 272, 48 layout floats up to 464, and 128 edge floats up to 976.
    ASSERT_EQ(bytes.size(), 976u);
    EXPECT_EQ(bytes[0], 1);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(bytes[8], 0x08);
    EXPECT_EQ(bytes[15], 0x01);
    // 1.0f is 0x3F800000, written lowest byte first; -2.0f and 0.5f below are 0xC0000000 and
    // 0x3F000000.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 20)), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 272, bytes.begin() + 276)), (std::vector<uint8_t>{0, 0, 0, 0xC0}));
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 972, bytes.end())), (std::vector<uint8_t>{0, 0, 0, 0x3F}));

    PictureFeatures back;
    ASSERT_TRUE(DecodeFeatures(bytes, back));
    EXPECT_EQ(EncodeFeatures(back), bytes);
    const PictureFeatures scene = Extract(Scene(90, 60));
    ASSERT_TRUE(DecodeFeatures(EncodeFeatures(scene), back));
    EXPECT_FLOAT_EQ(Similarity(scene, back), 1.0f);
}

std::vector<uint8_t> Block(float fill, uint8_t valid = 1) {
    PictureFeatures f;
    f.valid = true;
    f.colours.fill(fill);
    auto bytes = EncodeFeatures(f);
    // The flag is overwritten after encoding, which lets a case carry a value other than 0 or 1.
    bytes[0] = valid;
    return {bytes.begin(), bytes.end()};
}

// The count is written as given and not taken from blocks, so a case can claim more blocks than it
// holds.
std::vector<uint8_t> FeatFile(uint32_t count, const std::vector<std::vector<uint8_t>>& blocks) {
    std::vector<uint8_t> out{uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    for (const auto& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST(FeatureFile, RoundTripAndDamage) {
    const std::vector<PictureFeatures> blocks = {Extract(Scene(60, 40)), Extract(Flat(5, 5, 9, 9, 9))};
    std::vector<PictureFeatures> read;
    const std::vector<uint8_t> file = SerializeFeatureFile(blocks);
    ASSERT_EQ(file.size(), 4 + 2 * 976u);
    ASSERT_TRUE(ParseFeatureFile(file, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(EncodeFeatures(read[1]), EncodeFeatures(blocks[1]));
    EXPECT_EQ(SerializeFeatureFile({}), (std::vector<uint8_t>{0, 0, 0, 0}));

    std::vector<uint8_t> nan = Block(0.1f);
    const uint32_t quietNan = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
    std::memcpy(&nan[464 + 8], &quietNan, 4);
    std::vector<uint8_t> inf = Block(0.1f);
    const uint32_t infinity = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
    std::memcpy(&inf[16], &infinity, 4);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        size_t blocks;
    };
    std::vector<uint8_t> truncated = FeatFile(2, {Block(0.1f), Block(0.2f)});
    truncated.pop_back();
    const Case cases[] = {
        {"empty", {}, false, 0},
        {"count cut short", {1, 0, 0}, false, 0},
        {"count zero", FeatFile(0, {}), true, 0},
        {"truncated last block", truncated, false, 0},
        {"count lies, huge", FeatFile(0xFFFFFFFFu, {Block(0.1f)}), false, 0},
        {"trailing bytes ignored",
         [] {
             auto f = FeatFile(1, {Block(0.1f)});
             f.resize(f.size() + 7, 0xAB);
             return f;
         }(),
         true, 1},
        {"NaN block skipped", FeatFile(3, {Block(0.1f), nan, Block(0.3f)}), true, 2},
        {"infinite block skipped", FeatFile(2, {inf, Block(0.3f)}), true, 1},
        {"bad valid byte skipped", FeatFile(2, {Block(0.1f, 7), Block(0.3f)}), true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseFeatureFile(c.bytes, read), c.ok) << c.name;
        EXPECT_EQ(read.size(), c.blocks) << c.name;
    }
}

TEST(FeatureFile, HostileFiniteValuesKeepTheScoreInRange) {
    PictureFeatures huge;
    huge.valid = true;
    // 3e38 is finite but close to the float maximum of about 3.4e38, so squaring or doubling it in
    // float gives infinity, and further arithmetic can then give NaN.
    huge.colours.fill(3e38f);
    huge.layout.fill(-3e38f);
    huge.edges.fill(3e38f);
    PictureFeatures negative = huge;
    negative.colours.fill(-3e38f);
    negative.edges.fill(-3e38f);
    for (const auto& [p, q] : {std::pair{huge, huge}, std::pair{huge, negative}, std::pair{negative, negative}}) {
        const float s = Similarity(p, q);
        // Written as two comparisons because both are false for NaN, so a NaN score fails here as
        // well.
        EXPECT_TRUE(s >= 0.0f && s <= 1.0f) << s;
    }
}

}  // namespace
}  // namespace pinwall
