// Photoshop files with 16 bits a sample in run-length (PackBits) coding: what Photoshop and
// ImageMagick write for 16-bit pictures. The general decoder reads their runs as 8-bit samples and
// shifts the colours, so these are read here: RGB(A), the high byte of each sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/picture/rgba_image.h"

namespace pinwall {

// An RGB Photoshop file of 16 bits a sample with run-length coded planes.
bool IsSixteenBitRlePsd(const uint8_t* data, size_t size);

// Its merged picture as RGBA (opaque without a fourth channel); nothing when the header, the row
// table or a plane's runs do not fit the bytes present.
std::optional<RgbaImage> DecodeSixteenBitRlePsd(const uint8_t* data, size_t size);

}  // namespace pinwall
