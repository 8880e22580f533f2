// TIFF pictures through libtiff, read from memory: the first page, in any of the sample layouts
// libtiff's RGBA reader takes (8 and 16 bits, RGB, grey, CMYK, palette, with alpha). libtiff's
// warnings and errors are kept silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/picture/picture_decode.h"
#include "media/picture/picture_metadata.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

// The first page's size; nothing when libtiff cannot open it.
std::optional<PixelSize> TiffSize(const uint8_t* data, size_t size);

// The number of pages (image directories); 0 when libtiff cannot open the file.
int TiffPageCount(const uint8_t* data, size_t size);

// The first page as RGBA, its rows in the order they are stored (its orientation tag is the
// caller's to apply, as an EXIF orientation is). Nothing when it cannot be read, or when its
// strips or tiles hold too few bytes for its size even at the strongest compression a TIFF can
// have.
std::optional<RgbaImage> DecodeTiff(const uint8_t* data, size_t size);

// The first page's orientation tag (1 to 8; 1 when absent or out of range) and its embedded ICC
// profile (empty when absent or past kMaxIccProfileBytes).
PictureMetadata ReadTiffMetadata(const uint8_t* data, size_t size);

}  // namespace pinwall
