/*
 * Works out how far a box must shift so that its edges or centre land on those of nearby items,
 * and which guide segments show the match. SnapCandidates collects the rectangles, SnapLines finds
 * the nearest match on one axis, and SnapBox joins both axes into one correction. GuidesFor
 * expects the box after that correction, because it reports lines that already coincide and moves
 * nothing. No state is kept between calls.
 */
#include "editing/snapping.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "board/camera.h"

namespace pinwall {

namespace {

// Touching edges count as meeting, and a NaN coordinate makes the test false.
bool Meets(const Rect& a, const Rect& b) { return a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0; }

}  // namespace

std::vector<float> VerticalLines(Rect box) { return {box.x0, (box.x0 + box.x1) * 0.5f, box.x1}; }
std::vector<float> HorizontalLines(Rect box) { return {box.y0, (box.y0 + box.y1) * 0.5f, box.y1}; }

std::vector<Rect> SnapCandidates(const Board& board, const std::vector<uint64_t>& excluded) {
    const std::unordered_set<uint64_t> skip(excluded.begin(), excluded.end());
    const Vec2 a = CameraToBoard(board.camera, {0, 0});
    const Vec2 b = CameraToBoard(board.camera, {board.camera.viewW, board.camera.viewH});
    Rect area{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // The width sets the margin on all four sides: a view of 1000 by 600 board units is searched
    // as 1500 by 1100.
    const float margin = area.Width() * 0.25f;
    area.x0 -= margin;
    area.y0 -= margin;
    area.x1 += margin;
    area.y1 += margin;
    std::vector<Rect> result;
    for (const auto& p : board.items) {
        const Item& item = *p;
        if (item.kind == ItemKind::Drawing || item.kind == ItemKind::Group || item.hidden) continue;
        if (skip.count(item.id)) continue;
        const Rect bounds = ItemBounds(item);
        if (Meets(bounds, area)) result.push_back(bounds);
    }
    return result;
}

AxisSnap SnapLines(const std::vector<Rect>& candidates, std::span<const float> lines, bool vertical, float threshold) {
    AxisSnap best;
    for (const Rect& c : candidates) {
        const std::vector<float> targets = vertical ? VerticalLines(c) : HorizontalLines(c);
        for (float line : lines) {
            for (float target : targets) {
                const float delta = target - line;
                const float distance = std::fabs(delta);
                // Negated so that a NaN distance is skipped too. A distance equal to the threshold
                // does not snap.
                if (!(distance < threshold)) continue;
                // On equal distances the match found first stays, so the order of the candidates
                // decides.
                if (best.snapped && distance >= best.distance) continue;
                best.snapped = true;
                best.delta = delta;
                best.distance = distance;
            }
        }
    }
    return best;
}

Vec2 SnapBox(const std::vector<Rect>& candidates, Rect box, float threshold) {
    // With a threshold of 7, a box whose left edge is at 103 beside a candidate edge at 100 gets x
    // = -3, if nothing lies closer. An axis without a match gets 0.
    const AxisSnap x = SnapLines(candidates, VerticalLines(box), true, threshold);
    const AxisSnap y = SnapLines(candidates, HorizontalLines(box), false, threshold);
    return {x.snapped ? x.delta : 0.0f, y.snapped ? y.delta : 0.0f};
}

std::vector<GuideLine> GuidesFor(const std::vector<Rect>& candidates, std::span<const float> xLines,
                                 std::span<const float> yLines, Rect box, float tolerance) {
    std::vector<GuideLine> guides;
    for (const Rect& c : candidates) {
        for (float x : xLines)
            for (float target : VerticalLines(c))
                if (std::fabs(target - x) < tolerance)
                    guides.push_back({target, std::min(c.y0, box.y0), target, std::max(c.y1, box.y1)});
        for (float y : yLines)
            for (float target : HorizontalLines(c))
                if (std::fabs(target - y) < tolerance)
                    guides.push_back({std::min(c.x0, box.x0), target, std::max(c.x1, box.x1), target});
    }
    return guides;
}

}  // namespace pinwall
