// Snapping of moved and scaled items to the edges and centres of the items around them, and the
// guide lines that show where they snapped.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "board/board.h"

namespace pinwall {

// A guide segment in board units.
struct GuideLine {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline constexpr float kSnapDistance = 7.0f;    // window units, times the UI scale
inline constexpr float kGuideTolerance = 0.5f;  // window units

// The rotated bounds of the items something can snap to: every item that is not a Drawing, a
// Group, hidden or excluded, whose bounds meet the visible board area widened on every side by
// a quarter of its width.
std::vector<Rect> SnapCandidates(const Board& board, const std::vector<uint64_t>& excluded);

// The best match of some lines of one axis against the three lines (low edge, centre, high edge)
// of every candidate on that axis.
struct AxisSnap {
    bool snapped = false;
    float delta = 0;     // add to the lines to land on the candidate's line
    float distance = 0;  // |delta|
};

// vertical: the lines are x values compared with the candidates' left, centre and right;
// otherwise y values against top, centre and bottom. Only a difference below the threshold
// snaps; the smallest wins.
AxisSnap SnapLines(const std::vector<Rect>& candidates, std::span<const float> lines, bool vertical, float threshold);

// The correction that snaps a moving box, each axis on its own.
Vec2 SnapBox(const std::vector<Rect>& candidates, Rect box, float threshold);

// A guide for every pair of a given line and a candidate line closer than the tolerance, along
// that line and spanning both the candidate and the box on the other axis.
std::vector<GuideLine> GuidesFor(const std::vector<Rect>& candidates, std::span<const float> xLines,
                                 std::span<const float> yLines, Rect box, float tolerance);

// The three vertical (x) and horizontal (y) lines of a box.
std::vector<float> VerticalLines(Rect box);
std::vector<float> HorizontalLines(Rect box);

}  // namespace pinwall
