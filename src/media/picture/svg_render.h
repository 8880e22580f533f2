// SVG drawings rendered to pixels through librsvg and cairo. The document is read from memory with
// no base file or address, so references to other files or to the network resolve to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/picture/picture_decode.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

// The size the drawing is rendered at: its own size (its width and height, else its view box,
// else kSvgMinSide square) scaled so that the long side is within kSvgMinSide..kSvgMaxSide.
std::optional<PixelSize> SvgSize(const uint8_t* data, size_t size);

std::optional<RgbaImage> RenderSvg(const uint8_t* data, size_t size);

}  // namespace pinwall
