// OpenEXR pictures through the OpenEXR library: the RGBA of the first part's data window, shown
// tone-mapped as Radiance HDR pictures are (hdr_tone_map.h). Every exception the library throws
// stays inside this module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/picture/picture_decode.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

std::optional<PixelSize> ExrSize(const uint8_t* data, size_t size);
std::optional<RgbaImage> DecodeExr(const uint8_t* data, size_t size);

}  // namespace pinwall
