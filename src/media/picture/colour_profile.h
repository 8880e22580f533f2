// Converting decoded pixels from the colour space of an embedded ICC profile to sRGB, the space
// the board is drawn in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "media/picture/rgba_image.h"

namespace pinwall {

enum class ColourConversion {
    Converted,    // the pixels are now sRGB
    AlreadySrgb,  // the profile describes sRGB: nothing to do
    Skipped,      // no profile, one that cannot be read, or one not for RGB pixels: left as decoded
};

// Whether an RGB matrix profile describes sRGB (its primaries and tone curves match sRGB's within
// what 8-bit pixels can show), read from its tags without building a transform.
bool IccProfileIsSrgb(std::span<const uint8_t> icc);

// Converts the pixels (alpha untouched) from the profile's colours to sRGB with the perceptual
// intent. An empty profile, a damaged one, an sRGB one and one whose colour space is not RGB (a
// grey or CMYK profile) leave the pixels as they are.
ColourConversion ConvertToSrgb(RgbaImage& image, std::span<const uint8_t> icc);

}  // namespace pinwall
