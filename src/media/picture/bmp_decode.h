// Windows and OS/2 bitmaps (.bmp), read here in all their forms: the OS/2 1.x header with its
// 3-byte palette entries and the OS/2 2.x header, the Windows headers of 40, 52, 56, 108 and 124
// bytes, 1, 2, 4 and 8 bits of palette index, 16, 24 and 32 bits of colour with or without bit
// masks, and run-length coding of 8 and 4 bits (pixels the runs skip are transparent), bottom-up
// or top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "media/picture/picture_decode.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

bool LooksLikeBmp(const uint8_t* data, size_t size);

// The size the header declares, when the header can be read.
std::optional<PixelSize> BmpSize(const uint8_t* data, size_t size);

// As 8-bit RGBA. Nothing when the headers, the palette or the pixel rows do not fit the bytes
// present, a run-length stream overruns its picture or codes too little of it to be one, or the
// kind is one named by BmpUnsupportedReason.
std::optional<RgbaImage> DecodeBmp(const uint8_t* data, size_t size);

// Why a bitmap of this kind cannot be shown ("JPEG-compressed BMP is not supported"), or empty.
std::string BmpUnsupportedReason(const uint8_t* data, size_t size);

// For a run-length coded bitmap: whether its stream codes enough of the picture to be read (see
// DecodeBmp); true for every other file.
bool BmpRunsPresent(const uint8_t* data, size_t size);

}  // namespace pinwall
