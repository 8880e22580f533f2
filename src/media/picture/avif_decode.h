// AVIF still pictures through libavif (the primary image; 8 to 12 bits reduced to 8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/picture/picture_decode.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

std::optional<PixelSize> AvifSize(const uint8_t* data, size_t size);
std::optional<RgbaImage> DecodeAvif(const uint8_t* data, size_t size);

}  // namespace pinwall
