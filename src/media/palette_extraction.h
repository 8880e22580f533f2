// The main colours of a picture: k-means in CIE L*a*b* with a fixed seed, so the same pixels
// always give the same colours in the same order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

// sRGB (0..1 per channel) to CIE L*a*b* under the D65 white point.
struct Lab {
    float L = 0, a = 0, b = 0;
};
Lab SrgbToLab(float r, float g, float b);

// The main colours of an RGBA picture (8 bits per channel, rows of width × 4 bytes): samples every
// step-th pixel of every step-th row with alpha ≥ 128 (step = max(1, floor(sqrt(w × h / 6000)))),
// seeds k + 2 clusters by k-means++ from MT19937 seeded with 1234567, refines them in 16 rounds,
// and returns up to k mean colours (alpha 1), largest cluster first, skipping clusters under 0.8 %
// of the samples and those within ΔE 8 of one already chosen. Empty for no opaque pixel or pixel
// data shorter than width × height × 4.
std::vector<Rgba> ExtractMainColours(std::span<const uint8_t> rgba, int width, int height, int k);

}  // namespace pinwall
