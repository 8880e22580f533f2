// The netpbm formats the picture decoder does not read itself: the plain (text) bitmap, grey and
// colour maps (P1, P2, P3) and the binary bitmap (P4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "media/picture/rgba_image.h"

namespace pinwall {

// True when the bytes start like one of these formats ("P1" to "P4").
bool IsPlainOrBitmapPnm(const uint8_t* data, size_t size);

// The size the header declares, when it can be read.
std::optional<std::pair<int, int>> PlainPnmSize(const uint8_t* data, size_t size);

// Decodes to RGBA (bitmaps: 1 is black). Samples are scaled from the file's maximum value to 0..255.
// Refuses a header whose pixels could not fit in the bytes present, a maximum value outside
// 1..65535 and a raster that ends early, before it allocates anything for the pixels.
std::optional<RgbaImage> DecodePlainPnm(const uint8_t* data, size_t size);

}  // namespace pinwall
