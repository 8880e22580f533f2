// HEIC and other HEIF still pictures through libheif (the primary image, with its rotation and
// mirroring applied).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/picture/picture_decode.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

std::optional<PixelSize> HeifSize(const uint8_t* data, size_t size);
std::optional<RgbaImage> DecodeHeif(const uint8_t* data, size_t size);

// The primary image's embedded ICC profile, or empty (none, a colour description that is no ICC
// profile, one past kMaxIccProfileBytes, or a file libheif cannot read).
std::vector<uint8_t> HeifIccProfile(const uint8_t* data, size_t size);

}  // namespace pinwall
