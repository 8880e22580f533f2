// Smart shapes: a freehand pen stroke that is recognisably a line, a circle, an ellipse, a
// triangle, a rectangle, a rhombus, a check mark or a bent line is replaced by a clean version,
// and two quick straight strokes that cross become a clean X. Everything here is a pure function
// of board-unit points; the caller makes and deletes the items.
#pragma once

#include <cstdint>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

// What the recogniser made of a stroke.
enum ShapeKind : int {
    kShapeNone = 0,       // the stroke stays as drawn
    kShapeLine = 1,       // 2 points
    kShapeEllipse = 2,    // 72 points and the first again
    kShapeCircle = 3,     // 72 points and the first again
    kShapeTriangle = 4,   // 3 points and the first again
    kShapeRectangle = 5,  // 4 points and the first again
    kShapeRhombus = 6,    // 4 points and the first again
    kShapeShape = 7,      // the simplified quadrilateral, closed
    kShapeCheck = 8,      // 3 points
    kShapeCross = 9,      // only ever made of two strokes (see NextCrossStep)
    kShapeBend = 10,      // the straightened and smoothed polyline
};

// "Line", "Ellipse", ... for a kind; empty for kShapeNone and for values that are no kind.
const char* ShapeKindName(int kind);

// The colours a check mark and an X are drawn in; every other shape keeps the pen colour.
inline constexpr Rgba kCheckColour{0.3f, 0.84f, 0.42f, 1.0f};
inline constexpr Rgba kCrossColour{1.0f, 0.33f, 0.3f, 1.0f};

// Recognises a pen stroke (board units) seen at `zoom` window units per board unit. Returns the
// shape kind and, for kinds other than kShapeNone, fills `out` with the clean points (board
// units); for kShapeNone `out` is left empty. Strokes of fewer than 6 points, smaller than 24
// window units on screen, or holding a coordinate that is not finite, and a zoom that is not a
// finite positive number, give kShapeNone. `out` may be `points` itself.
int RecogniseShape(const std::vector<Vec2>& points, float zoom, std::vector<Vec2>& out);

// Whether the stroke is straight enough to be one arm of an X: at least 2 points, no point
// farther than 0.12 of the chord from it, and a path shorter than 1.3 chords. `first` and
// `last` get its end points.
bool IsStraightStroke(const std::vector<Vec2>& points, Vec2& first, Vec2& last);

// Whether the segments a→b and c→d make an X: neither longer than three times the other,
// crossing at 30° or more, each crossed between 0.12 and 0.88 of its length. On success
// `diagonals` holds the clean X centred on the crossing: diagonals[0]→[1] and [2]→[3].
bool CrossOfTwoStrokes(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2 diagonals[4]);

// ---- The two-stroke X ---------------------------------------------------------------------

inline constexpr double kCrossWindow = 5.0;  // seconds between the two arms of an X

// The last pen stroke that could be the first arm of an X.
struct CrossMemory {
    uint64_t itemId = 0;  // its Drawing item
    Vec2 a, b;            // its arm
    double time = 0;      // when it was drawn, seconds
    bool valid = false;
};

// The arm a finished stroke offers for an X: the recognised line's two points when the
// recogniser made a line (`kind`, `recognised`), otherwise the drawn stroke's end points when it
// is straight enough (IsStraightStroke). False when the stroke is no candidate.
bool CrossArmOfStroke(int kind, const std::vector<Vec2>& recognised, const std::vector<Vec2>& drawn, Vec2& a, Vec2& b);

// What to do after a pen stroke.
struct CrossStep {
    bool makeCross = false;  // replace both strokes' items by the X's two diagonals
    uint64_t partnerId = 0;  // the remembered item to delete along with the new one
    Vec2 diagonals[4];       // diagonals[0]→[1] and [2]→[3], when makeCross
};

// Called after every pen stroke with the new stroke's item, whether it is a candidate and its
// arm (CrossArmOfStroke), the time in seconds and whether the remembered item still exists as a
// Drawing item. An X is made when the remembered arm was drawn less than 5 seconds ago and
// crosses the new one; the memory is then cleared. Otherwise the memory holds the new stroke
// when it is a candidate and nothing when it is not.
CrossStep NextCrossStep(CrossMemory& memory, bool rememberedItemExists, uint64_t newItemId, bool candidate, Vec2 a,
                        Vec2 b, double now);

// ---- Building blocks (exposed for their tests) ---------------------------------------------

// Sum of the segment lengths.
double PathLength(const std::vector<Vec2>& points);

// `n` points spread evenly along the path, the first and last kept; empty when the path has no
// length or n is 0.
std::vector<Vec2> Resample(const std::vector<Vec2>& points, int n);

// Ramer–Douglas–Peucker simplification with tolerance `epsilon` (distances to the segment):
// the indices of the kept points, ascending, the first and the last always among them.
std::vector<int> RDP(const std::vector<Vec2>& points, double epsilon);

// Largest distance of points[i..j] to the infinite line through a and b, divided by |b − a|;
// 1e9 when a and b are closer than 1e-6.
double Deviation(const std::vector<Vec2>& points, int i, int j, Vec2 a, Vec2 b);

// The angle at b between b→a and b→c, in degrees (0 when either leg has no length).
double VertexAngle(Vec2 a, Vec2 b, Vec2 c);

// φ rounded to the nearest multiple of `step` when it lies within `tolerance` of it, else φ.
double SnapAngle(double phi, double step, double tolerance);

}  // namespace pinwall
