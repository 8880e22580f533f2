// Anti-aliased line segments: the renderer's input and the vertices it streams to the GPU, and
// the making of segments from a drawing's stroke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "board/camera.h"
#include "board/geometry.h"
#include "board/item.h"

namespace pinwall {

struct StrokeData;

// One segment with round caps: ends a and b, radius = half the line width (window units).
struct StrokeSegment {
    Vec2 a, b;
    float radius = 1;
    Rgba colour;
};

// The stroke buffer's vertex: 44 bytes, framebuffer pixels.
struct StrokeVertex {
    float px, py;          // aPos
    float ax, ay, bx, by;  // aSeg
    float radius;          // aRadius
    float r, g, b, a;      // aColor
};
static_assert(sizeof(StrokeVertex) == 44);

// Six vertices (two triangles) per segment covering the segment, its caps and a rim for the
// anti-aliasing, added to the end of out; scale turns window units into framebuffer pixels.
void AppendStrokeVertices(const std::vector<StrokeSegment>& segments, float scale, std::vector<StrokeVertex>& out);

// The part of the window that segments are made for: pieces wholly outside it are left out.
struct StrokeClip {
    float x0 = -1e30f, y0 = -1e30f, x1 = 1e30f, y1 = 1e30f;
};

// Appends the segments of a polyline in window units: solid (style 0) one segment per pair of
// points, dashed (1) dashes of max(5, 6r) with gaps of max(4, 4.5r) along the arc length, dotted
// (2) a dot every max(3, 3.4r); one point is a dot. Arrow heads (bit 0 at the last point, bit 1 at
// the first) have barbs of max(7, 6.8r) at ±0.48 rad. Pieces outside clip (grown by the radius)
// are left out without changing where the dashes and dots of the rest fall.
void BuildStrokeSegments(const std::vector<Vec2>& points, float radius, Rgba colour, uint8_t style, uint8_t arrows,
                         std::vector<StrokeSegment>& out, const StrokeClip& clip = {});

// The two barbs of one arrow head at tip, pointing away from base.
void AddArrowHead(Vec2 base, Vec2 tip, float radius, Rgba colour, std::vector<StrokeSegment>& out);

// The points of a polyline (each mapped by map first, when given) with every point within t (per
// axis) of the point kept before it dropped, and every stretch that only goes back and forth over
// the segment last kept (its ends within t of that segment's ends) drawn once: a scribble of a
// million zig-zags over the same few pixels keeps a few points a column of t. The first and the
// last point are always kept (the last in place of the one before it when that is too close).
void ThinStroke(const std::vector<Vec2>& in, float t, std::vector<Vec2>& out,
                const std::function<Vec2(Vec2)>& map = {});

// Thinned copies of a stroke's points, made once per StrokeData and used for every frame that
// shows it: level k drops every point within tolerances[k] (item-local units, per axis) of the
// point kept before it, the first and last point always kept. A level is only kept when it
// holds at most half the points of the finer one, so all levels together hold fewer points
// than the stroke itself.
struct StrokeDetail {
    std::vector<float> tolerances;          // ascending
    std::vector<std::vector<Vec2>> levels;  // same order; the stored points are level "none"
    size_t Bytes() const;
};
StrokeDetail BuildStrokeDetail(const std::vector<Vec2>& points);

// Per-frame scratch of AppendStrokeSegments, kept between frames so that drawing allocates
// nothing once warmed up.
struct StrokeScratch {
    std::vector<Vec2> window;
};

// A Drawing item's stroke as segments in window units for the camera: the level of detail that
// keeps the shape within half a window unit, points closer than that on screen merged, pieces
// off the camera's view left out, in the stored style with the stored arrow heads. detail may
// be null (the stored points are used). Items whose box is not finite and within the board's
// coordinate limit draw nothing.
void AppendStrokeSegments(const Item& drawing, const StrokeData& stroke, const StrokeDetail* detail,
                          const Camera& camera, StrokeScratch& scratch, std::vector<StrokeSegment>& out);

}  // namespace pinwall
