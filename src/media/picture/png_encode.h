#pragma once

#include <cstdint>
#include <vector>

#include "media/picture/rgba_image.h"

namespace pinwall {

// Encodes tightly packed RGBA pixels (top row first) as PNG. Empty on failure.
std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height);
// The same for a picture; empty also when its pixel count does not match its size.
std::vector<uint8_t> EncodePng(const RgbaImage& image);

// A PNG made for speed over size (the lightest compression, one cheap filter): what another
// program waits for when it pastes a copied picture. Empty on failure.
std::vector<uint8_t> EncodePngQuickly(const RgbaImage& image);

}  // namespace pinwall
