#pragma once

#include <cstdint>
#include <vector>

#include "media/picture/rgba_image.h"

namespace pinwall {

// Baseline JPEG of the picture at quality 1..100 (alpha ignored). Empty on failure.
std::vector<uint8_t> EncodeJpeg(const RgbaImage& image, int quality);

}  // namespace pinwall
