#pragma once

#include <cstdint>
#include <vector>

#include "media/rgba_image.h"

namespace vela {

// Baseline JPEG of the picture at quality 1..100 (alpha ignored). Empty on failure.
std::vector<uint8_t> EncodeJpeg(const RgbaImage& image, int quality);

}  // namespace vela
