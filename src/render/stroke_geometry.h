// Anti-aliased line segments: the renderer's input and the vertices it streams to the GPU.
#pragma once

#include <vector>

#include "board/geometry.h"

namespace pinwall {

// One segment with round caps: ends a and b, radius = half the line width (window units).
struct StrokeSegment {
    Vec2 a, b;
    float radius = 1;
    Rgba colour;
};

// The stroke buffer's vertex: 44 bytes, framebuffer pixels.
struct StrokeVertex {
    float px, py;              // aPos
    float ax, ay, bx, by;      // aSeg
    float radius;              // aRadius
    float r, g, b, a;          // aColor
};
static_assert(sizeof(StrokeVertex) == 44);

// Six vertices (two triangles) per segment covering the segment, its caps and a rim for the
// anti-aliasing; scale turns window units into framebuffer pixels.
void BuildStrokeVertices(const std::vector<StrokeSegment>& segments, float scale, std::vector<StrokeVertex>& out);

}  // namespace pinwall
