#pragma once

#include <cstdint>

#include "media/picture/pixel_buffer.h"

namespace pinwall {

// 8-bit RGBA pixels, straight alpha, rows top first. An empty image has width 0.
struct RgbaImage {
    int width = 0, height = 0;
    PixelBuffer pixels;
    bool Empty() const { return width <= 0; }
};

// 8-bit grey pixels, one byte each, rows top first: a grey picture without transparency kept at a
// quarter of its RGBA size until it is on the graphics card.
struct GreyImage {
    int width = 0, height = 0;
    PixelBuffer pixels;
    bool Empty() const { return width <= 0; }
};

}  // namespace pinwall
