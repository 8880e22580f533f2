// A drawing's points cut down, as a board is read, to those that change what can be seen.
#pragma once

#include <cstddef>
#include <vector>

#include "board/camera.h"
#include "board/geometry.h"

namespace pinwall {

// How far, in board units, a simplified stroke may stray from the stored one: a quarter of a
// window unit at the largest zoom, less than a pixel on any screen.
inline constexpr float kStrokeTolerance = 0.25f / kMaxZoom;
// Strokes of at most this many points are kept as stored: the pen's own spacing already keeps
// them to what shows, and a board read and saved again keeps its bytes.
inline constexpr size_t kSimplifyStrokesAbove = 1024;

// Past kSimplifyStrokesAbove points, drops the points of a polyline (fractions of an item of width w and height h) that
// lie within tolerance board units of the segment between the points kept around them (Douglas-Peucker), so a million
// points along a line become its two ends while every kept point is one of the stored ones and every dropped one stays
// within tolerance of the new line. The work is held to some 32 passes over the points: the pieces it does not reach
// keep all their points.
void SimplifyStroke(std::vector<Vec2>& points, float w, float h, float tolerance = kStrokeTolerance);

}  // namespace pinwall
