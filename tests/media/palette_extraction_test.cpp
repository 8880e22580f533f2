#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "media/palette_extraction.h"

namespace pinwall {
namespace {

struct Rgb8 {
    uint8_t r, g, b;
};

// An RGBA picture filled with one colour, opaque.
struct Picture {
    int w, h;
    std::vector<uint8_t> pixels;
    // The size_t cast comes first so that the whole product is computed in size_t, not int.
    Picture(int width, int height, Rgb8 c) : w(width), h(height), pixels(size_t(width) * height * 4) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Set(x, y, c);
    }
    // There is no bounds check: callers keep x in 0..w-1 and y in 0..h-1.
    void Set(int x, int y, Rgb8 c, uint8_t alpha = 255) {
        uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = alpha;
    }
    // x1 and y1 are exclusive, so Fill(0, 90, 10, 100, c) paints 10 x 10 = 100 pixels.
    void Fill(int x0, int y0, int x1, int y1, Rgb8 c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, c);
    }
    std::vector<Rgba> Extract(int k = 6) const { return ExtractMainColours(pixels, w, h, k); }
};

// The tolerance covers the colour channels only; alpha must be exactly 1, even where the sampled
// pixels were half opaque.
void ExpectColour(const Rgba& got, Rgb8 want, float tolerance) {
    EXPECT_NEAR(got.r, want.r / 255.0f, tolerance);
    EXPECT_NEAR(got.g, want.g / 255.0f, tolerance);
    EXPECT_NEAR(got.b, want.b / 255.0f, tolerance);
    EXPECT_EQ(got.a, 1.0f);
}

constexpr Rgb8 kSix[6] = {{200, 30, 40}, {20, 150, 60}, {30, 60, 210}, {240, 220, 40}, {250, 250, 250}, {15, 15, 20}};

TEST(SrgbToLabTest, KnownColours) {
    struct Case {
        float r, g, b, L, a, bb;
    } cases[] = {
        {1, 1, 1, 100, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {1, 0, 0, 53.24f, 80.09f, 67.20f},
        {0, 0, 1, 32.30f, 79.19f, -107.86f},
        {0.5f, 0.5f, 0.5f, 53.39f, 0, 0},
        {0.01f, 0.01f, 0.01f, 0.70f, 0, 0},  // the linear part of both curves
    };
    for (const Case& c : cases) {
        const Lab lab = SrgbToLab(c.r, c.g, c.b);
        EXPECT_NEAR(lab.L, c.L, 0.1f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(lab.a, c.a, 0.1f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(lab.b, c.bb, 0.1f) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(ExtractMainColoursTest, SixFlatBandsComeOutLargestFirst) {
    // Bands of different widths, so the order by member count is fixed.
    const int widths[6] = {30, 25, 20, 18, 15, 12};
    Picture pic(120, 100, {0, 0, 0});
    int x = 0;
    // The widths add up to 120, so the bands cover the whole black background and no seventh
    // colour is left.
    for (int i = 0; i < 6; ++i) {
        pic.Fill(x, 0, x + widths[i], 100, kSix[i]);
        x += widths[i];
    }
    const std::vector<Rgba> colours = pic.Extract();
    ASSERT_EQ(colours.size(), 6u);
    for (int i = 0; i < 6; ++i) ExpectColour(colours[i], kSix[i], 1e-4f);
}

TEST(ExtractMainColoursTest, NoisySixColoursAreFoundAndRunsRepeat) {
    // Six equal bands with a little deterministic noise: more samples than seeds, so the extra
    // clusters split a colour and the ΔE 8 rule has to drop the halves.
    Picture pic(300, 200, {0, 0, 0});
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const Rgb8 c = kSix[x / 50];
            // The remainder is 0 to 6, so n runs from -3 to 3. The extremes of kSix become 12 and
            // 253, so the clamp never cuts the noise short.
            const int n = int((x * 7 + y * 13) % 7) - 3;
            auto add = [&](uint8_t v) { return uint8_t(std::clamp(int(v) + n, 0, 255)); };
            pic.Set(x, y, {add(c.r), add(c.g), add(c.b)});
        }
    const std::vector<Rgba> colours = pic.Extract();
    ASSERT_EQ(colours.size(), 6u);
    // Equal bands leave the order open, so each colour is searched for. The 0.02 window is about 5
    // levels, wider than the noise; exactly one match rules out both a missing colour and a split
    // one.
    for (const Rgb8& want : kSix) {
        int matches = 0;
        for (const Rgba& got : colours)
            if (std::fabs(got.r - want.r / 255.0f) < 0.02f && std::fabs(got.g - want.g / 255.0f) < 0.02f &&
                std::fabs(got.b - want.b / 255.0f) < 0.02f)
                ++matches;
        EXPECT_EQ(matches, 1) << int(want.r) << "," << int(want.g) << "," << int(want.b);
    }
    EXPECT_EQ(pic.Extract(), colours);
}

TEST(ExtractMainColoursTest, SingleFlatColourGivesOne) {
    const Picture pic(64, 48, {90, 120, 30});
    const std::vector<Rgba> colours = pic.Extract();
    ASSERT_EQ(colours.size(), 1u);
    ExpectColour(colours[0], {90, 120, 30}, 1e-5f);
}

TEST(ExtractMainColoursTest, ClustersUnderOnePercentOfSamplesAreDropped) {
    // 100 × 100, every pixel sampled: 1 % of the samples stays, 0.5 % goes, even though only
    // three colours result.
    Picture pic(100, 100, {240, 240, 240});
    pic.Fill(0, 0, 100, 38, {20, 20, 160});
    pic.Fill(0, 90, 10, 100, {220, 30, 30});   // 100 pixels: 1 %
    pic.Fill(50, 90, 55, 100, {30, 200, 30});  // 50 pixels: 0.5 %
    const std::vector<Rgba> colours = pic.Extract();
    ASSERT_EQ(colours.size(), 3u);
    ExpectColour(colours[0], {240, 240, 240}, 1e-5f);
    ExpectColour(colours[1], {20, 20, 160}, 1e-5f);
    ExpectColour(colours[2], {220, 30, 30}, 1e-5f);
}

TEST(ExtractMainColoursTest, FewerColoursThanAskedWhenKIsSmall) {
    Picture pic(90, 60, {200, 30, 40});
    pic.Fill(30, 0, 60, 60, {20, 150, 60});
    pic.Fill(60, 0, 90, 40, {30, 60, 210});
    const std::vector<Rgba> colours = pic.Extract(2);
    ASSERT_EQ(colours.size(), 2u);
    ExpectColour(colours[0], {200, 30, 40}, 1e-5f);  // 2400 pixels, then 1800, then 1200
    ExpectColour(colours[1], {20, 150, 60}, 1e-5f);
}

TEST(ExtractMainColoursTest, SamplesOnlyTheStepGridAndHalfOpaquePixels) {
    // 400 × 300: step floor(sqrt(20)) = 4. Colours off the grid of every 4th column and row are
    // never seen; nor are pixels with alpha under 128.
    Picture pic(400, 300, {40, 90, 200});
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            if (x % 4 == 1) pic.Set(x, y, {250, 10, 10});
            if (y % 4 == 2) pic.Set(x, y, {10, 250, 10});
        }
    // Row 0 is on the grid, so only its alpha of 127 hides it. If counted, its 100 samples of 7500
    // would pass the 1 % limit and yield a third colour.
    for (int x = 0; x < 400; x += 4) pic.Set(x, 0, {250, 250, 0}, 127);
    for (int x = 0; x < 400; x += 4) pic.Set(x, 4, {0, 0, 0}, 128);
    const std::vector<Rgba> colours = pic.Extract();
    ASSERT_EQ(colours.size(), 2u);
    ExpectColour(colours[0], {40, 90, 200}, 1e-5f);
    ExpectColour(colours[1], {0, 0, 0}, 1e-5f);  // a whole sampled row: 100 of 7400 samples
}

TEST(ExtractMainColoursTest, NothingForBadSizesShortDataOrNoOpaquePixel) {
    Picture opaque(10, 10, {1, 2, 3});
    Picture clear(10, 10, {1, 2, 3});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) clear.Set(x, y, {1, 2, 3}, 127);
    const std::span<const uint8_t> all(opaque.pixels);
    // Each row spoils one thing. In the negative case, -10 x -10 is 100 again and matches the
    // data's length, so checking the product alone would let it through.
    struct Case {
        const char* what;
        std::span<const uint8_t> data;
        int w, h, k;
    } cases[] = {
        {"zero width", all, 0, 10, 6},
        {"zero height", all, 10, 0, 6},
        {"negative", all, -10, -10, 6},
        {"one byte short", all.first(all.size() - 1), 10, 10, 6},
        {"sizes whose product overflows 32 bits", all, 70000, 70000, 6},
        {"no colours asked", all, 10, 10, 0},
        {"all transparent", clear.pixels, 10, 10, 6},
        {"no data", {}, 10, 10, 6},
    };
    for (const Case& c : cases) EXPECT_TRUE(ExtractMainColours(c.data, c.w, c.h, c.k).empty()) << c.what;
    // The control: the same bytes with valid arguments give a colour, so the empty results above
    // come from what each case changed.
    EXPECT_EQ(ExtractMainColours(all, 10, 10, 6).size(), 1u);
}

}  // namespace
}  // namespace pinwall
