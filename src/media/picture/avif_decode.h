// AVIF still pictures through libavif (the primary image; 8 to 12 bits reduced to 8), turned and
// mirrored as its rotation and mirroring properties say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/picture/picture_decode.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

// The size as shown: a quarter or three-quarter turn swaps the coded sides.
std::optional<PixelSize> AvifSize(const uint8_t* data, size_t size);
std::optional<RgbaImage> DecodeAvif(const uint8_t* data, size_t size);

// The embedded ICC profile, or empty (none, one past kMaxIccProfileBytes, or a file libavif cannot
// read).
std::vector<uint8_t> AvifIccProfile(const uint8_t* data, size_t size);

}  // namespace pinwall
