// Targa pictures (.tga): colour-mapped, true-colour and grey, raw or run-length coded, in every
// row and column order. Read here because the general decoder skips a colour map's first entry
// index as bytes instead of subtracting it from each index, and reads every row left to right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "media/picture/rgba_image.h"

namespace pinwall {

// As 8-bit RGBA: 15- and 16-bit colours widened (the 16th bit is alpha when the descriptor says
// the pixels have one bit of it), 32-bit ones with their alpha unless every alpha is 0. Nothing
// when the header is of no Targa kind, or the colour map or the pixels do not fit the bytes
// present. The caller tells a Targa by its picture kind (it has no signature).
std::optional<RgbaImage> DecodeTga(const uint8_t* data, size_t size);

// Why a Targa of this kind cannot be shown ("12-bit Targa is not supported"), or empty.
std::string TgaUnsupportedReason(const uint8_t* data, size_t size);

}  // namespace pinwall
