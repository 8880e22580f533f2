// Making a heavy picture lighter: scaling it down to a largest side and re-encoding it as JPEG
// (or PNG when it has transparency), kept only when it is worth it.
#pragma once

#include <cstdint>
#include <vector>

#include "media/picture/rgba_image.h"

namespace pinwall {

// Files of at least this many bytes are heavy enough to re-encode without scaling.
inline constexpr size_t kHeavyPictureBytes = 1572864;
// A PNG with fewer bytes per pixel is already compact.
inline constexpr double kCompactPngBytesPerPixel = 1.2;
inline constexpr int kOptimisedJpegQuality = 92;

// bytes is the encoded file, image its decoded pixels; side is the largest side allowed (0 or
// less: never scale). True when out holds a re-encoding that should replace the file: always
// when the picture was scaled, otherwise only when out is at most 80 % of bytes. GIFs, SVGs, JPEGs that
// need no scaling, files under 1.5 MiB that need no scaling and compact PNGs give false.
// When the result is true and the picture was scaled, image becomes the scaled pixels; on false
// image is left as it was, so it always matches the bytes that are kept.
bool OptimisePicture(const std::vector<uint8_t>& bytes, RgbaImage& image, int side, std::vector<uint8_t>& out);

}  // namespace pinwall
