// The picture formats read by their own libraries besides the common ones: WebP (still and
// animated), TIFF, AVIF, HEIC/HEIF, OpenEXR and SVG. Each is recognised by its first bytes, sized
// from its header before anything is decoded, and decoded to 8-bit RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/picture/picture_decode.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

enum class PictureFormat { None, Webp, Tiff, Avif, Heif, Exr, Svg };

// The format the first bytes announce; None for every other file.
PictureFormat PictureFormatOf(const uint8_t* data, size_t size);

// The extension a file of the format is saved under (".webp"), or empty for None.
const char* PictureFormatExtension(PictureFormat format);

// The pixel size the picture will decode to, from its header alone (an SVG's size as it is
// rendered, below). Nothing when the header cannot be read.
std::optional<PixelSize> PictureFormatSize(PictureFormat format, const uint8_t* data, size_t size);

// The first frame (or page, or top-level image) as 8-bit RGBA. Nothing when the library cannot
// read it, when a side exceeds kPictureFormatMaxSide, when the file holds too few bytes for what
// its header declares, or when the RGBA pixels would not fit in 2^31 - 1 bytes.
std::optional<RgbaImage> DecodePictureFormat(PictureFormat format, const uint8_t* data, size_t size);

// The largest side decoded (the board's own limit); a bigger header is refused before decoding.
inline constexpr int kPictureFormatMaxSide = 16384;

// An SVG is rendered at its own size scaled so that its long side is at least kSvgMinSide and at
// most kSvgMaxSide pixels.
inline constexpr int kSvgMinSide = 1024;
inline constexpr int kSvgMaxSide = 4096;

// True when the side lengths are positive, within kPictureFormatMaxSide, and their RGBA pixels fit
// in 2^31 - 1 bytes.
bool DecodableSize(int64_t width, int64_t height);

}  // namespace pinwall
