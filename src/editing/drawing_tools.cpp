#include "editing/drawing_tools.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "board/stroke_data.h"
#include "editing/shape_recognition.h"

namespace pinwall {
namespace {

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Shapes that keep the tool's arrow heads: open strokes.
bool KeepsArrows(int shape) {
    return shape == kShapeNone || shape == kShapeLine || shape == kShapeCheck || shape == kShapeBend;
}

}  // namespace

uint8_t ToolArrows(Tool tool, const PenSettings& pen) {
    if (tool == Tool::Arrow) return pen.arrowBoth ? 3 : 1;
    if (tool == Tool::Pen) return pen.penArrow ? 1 : 0;
    return 0;
}

Item* MakeDrawingItem(Board& board, UndoHistory* history, const std::vector<Vec2>& points, uint8_t arrows, Rgba colour,
                      float width, uint8_t style) {
    if (points.empty() || !std::isfinite(width) || width <= 0) return nullptr;
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (Vec2 p : points) {
        if (!Finite(p)) return nullptr;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    x0 -= width * 0.5f, y0 -= width * 0.5f, x1 += width * 0.5f, y1 += width * 0.5f;
    const float w = x1 - x0, h = y1 - y0;
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return nullptr;
    auto stroke = std::make_shared<StrokeData>();
    stroke->colour = colour;
    stroke->width = width;
    stroke->refWidth = w;
    stroke->refHeight = h;
    stroke->arrows = arrows;
    stroke->style = std::min<uint8_t>(style, 2);
    stroke->points.reserve(points.size());
    for (Vec2 p : points) stroke->points.push_back({(p.x - x0) / w, (p.y - y0) / h});
    Item item;
    item.kind = ItemKind::Drawing;
    item.name = arrows != 0 ? "Arrow" : "Drawing";
    item.x = x0, item.y = y0, item.w = w, item.h = h;
    item.strokes = std::move(stroke);
    if (history) PushUndo(*history, board);
    return board.Add(std::move(item));
}

Vec2 SnapStraightEnd(Vec2 a, Vec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) return b;
    constexpr float kStep = 3.14159265358979f / 12;
    // Rounds to steps of 15 degrees and keeps the length: an offset of (100, 20), at about 11.3
    // degrees, becomes about (98.5, 26.4).
    const float angle = std::round(std::atan2(dy, dx) / kStep) * kStep;
    return {a.x + std::cos(angle) * length, a.y + std::sin(angle) * length};
}

void BeginStroke(DrawingState& state, Tool tool, Vec2 boardPoint) {
    state.points.clear();
    state.erasedThisDrag = false;
    state.drag = StrokeDrag::None;
    if (!Finite(boardPoint)) return;
    switch (tool) {
        case Tool::Pen:
            state.drag = StrokeDrag::Pen;
            state.points.push_back(boardPoint);
            break;
        case Tool::Line:
        case Tool::Arrow:
            state.drag = StrokeDrag::Straight;
            // Both ends exist from the start, so ContinueStroke has only to replace the second.
            state.points = {boardPoint, boardPoint};
            break;
        case Tool::Eraser:
            state.drag = StrokeDrag::Erasing;
            state.points.push_back(boardPoint);
            break;
        default:
            break;
    }
}

void ContinueStroke(DrawingState& state, Vec2 boardPoint, float zoom, bool shift) {
    if (!Finite(boardPoint) || state.points.empty()) return;
    if (state.drag == StrokeDrag::Pen) {
        // Thinned by distance on screen: at zoom 2 a new point must lie more than 0.75 board units
        // from the last.
        if (Length(boardPoint - state.points.back()) * zoom > 1.5f) state.points.push_back(boardPoint);
    } else if (state.drag == StrokeDrag::Straight) {
        state.points.resize(2);
        state.points[1] = shift ? SnapStraightEnd(state.points[0], boardPoint) : boardPoint;
    }
}

namespace {

// The part of the segment a→b inside the rectangle (parameters t0 ≤ t1 along it); false when
// it misses.
bool ClipSegment(Vec2 a, Vec2 b, const Rect& r, double& t0, double& t1) {
    // Narrows the range axis by axis to where the segment is between the rectangle's sides. From
    // (0, 0) to (10, 0), a rectangle with x from 4 to 6 around y 0 leaves 0.4 to 0.6.
    t0 = 0, t1 = 1;
    const double d[2] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y};
    const double lo[2] = {r.x0, r.y0}, hi[2] = {r.x1, r.y1}, at[2] = {a.x, a.y};
    for (int axis = 0; axis < 2; ++axis) {
        // No movement on this axis: the segment is between the sides for its whole length or not
        // at all, and dividing would fail.
        if (d[axis] == 0) {
            if (at[axis] < lo[axis] || at[axis] > hi[axis]) return false;
            continue;
        }
        double u0 = (lo[axis] - at[axis]) / d[axis], u1 = (hi[axis] - at[axis]) / d[axis];
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0), t1 = std::min(t1, u1);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

int EraseDrawingsAt(Board& board, UndoHistory& history, DrawingState& state, Vec2 p, float tolerance) {
    if (!Finite(p) || !(tolerance > 0)) return 0;
    // The path since the last frame is swept, so a quick drag misses nothing it passed over: for
    // each drawing, the piece of the path that comes near its box, in steps of the tolerance.
    const Vec2 from = state.points.empty() ? p : state.points.back();
    // Ids are collected first and erased after the loop, because erasing would change the list
    // being walked.
    std::unordered_set<uint64_t> hit;
    for (const auto& it : board.items) {
        if (it->kind != ItemKind::Drawing || it->hidden) continue;
        const Rect b = ItemBounds(*it);
        const float reach = StrokeScale(*it) + tolerance;
        double t0 = 0, t1 = 0;
        if (!ClipSegment(from, p, {b.x0 - reach, b.y0 - reach, b.x1 + reach, b.y1 + reach}, t0, t1)) continue;
        const Vec2 a{static_cast<float>(from.x + (static_cast<double>(p.x) - from.x) * t0),
                     static_cast<float>(from.y + (static_cast<double>(p.y) - from.y) * t0)};
        const Vec2 e{static_cast<float>(from.x + (static_cast<double>(p.x) - from.x) * t1),
                     static_cast<float>(from.y + (static_cast<double>(p.y) - from.y) * t1)};
        // (Counted as a float first: a piece across a huge drawing is longer than an int counts.)
        const float ratio = Length(e - a) / tolerance;
        // A piece 50 long at tolerance 10 gets 5 steps, so 6 samples. The cap bounds the work, and
        // a NaN ratio takes it too.
        const int steps = ratio >= 0 && ratio < 4096 ? static_cast<int>(ratio) : 4096;
        for (int k = 0; k <= steps; ++k) {
            const float t = steps == 0 ? 1.0f : static_cast<float>(k) / static_cast<float>(steps);
            if (HitTest(*it, a + (e - a) * t, tolerance)) {
                hit.insert(it->id);
                break;
            }
        }
    }
    // Moved on even when nothing was hit, so the next sweep starts where this one ended.
    state.points = {p};
    if (hit.empty()) return 0;
    // One undo step covers the whole drag: it is saved before the first erasure, and later frames
    // add to it.
    if (!state.erasedThisDrag) PushUndo(history, board);
    state.erasedThisDrag = true;
    const int count = static_cast<int>(hit.size());
    board.EraseAll(std::move(hit));
    return count;
}

StrokeOutcome FinishStroke(Board& board, UndoHistory& history, DrawingState& state, Tool tool, const PenSettings& pen,
                           float zoom, bool alt, double now) {
    StrokeOutcome out;
    const StrokeDrag drag = state.drag;
    std::vector<Vec2> points = std::move(state.points);
    CancelStroke(state);
    if (!(zoom > 0) || !std::isfinite(zoom)) return out;
    const float width = pen.size / zoom;
    uint8_t arrows = ToolArrows(tool, pen);

    if (drag == StrokeDrag::Straight) {
        if (points.size() < 2 || Length(points[1] - points[0]) * zoom <= 4) return out;
        if (Item* made = MakeDrawingItem(board, &history, points, arrows, pen.colour, width, pen.style))
            out.itemId = made->id;
        return out;
    }
    if (drag != StrokeDrag::Pen || points.empty()) return out;

    const std::vector<Vec2> drawn = points;
    Rgba colour = pen.colour;
    if (pen.smartShapes && !alt) {
        std::vector<Vec2> clean;
        out.shape = RecogniseShape(points, zoom, clean);
        if (out.shape != kShapeNone && !clean.empty()) points = std::move(clean);
        if (!KeepsArrows(out.shape)) arrows = 0;
        if (out.shape == kShapeCheck) colour = kCheckColour;
    }
    Item* made = MakeDrawingItem(board, &history, points, arrows, colour, width, pen.style);
    if (!made) return out;
    out.itemId = made->id;

    // Two quick straight strokes that cross become a clean X, undone with the second stroke. A
    // stroke kept as drawn takes no part.
    if (!pen.smartShapes || alt) {
        state.cross = {};
        return out;
    }
    Vec2 armA, armB;
    const bool candidate = CrossArmOfStroke(out.shape, points, drawn, armA, armB);
    const Item* previous = state.cross.valid ? board.Find(state.cross.itemId) : nullptr;
    const bool previousExists = previous && previous->kind == ItemKind::Drawing;
    const float previousWidth = previousExists ? StrokeScale(*previous) : 0.0f;
    const CrossStep step = NextCrossStep(state.cross, previousExists, made->id, candidate, armA, armB, now);
    if (!step.makeCross) return out;
    const float crossWidth = std::max(width, previousWidth);
    board.EraseAll({step.partnerId, made->id});
    const Vec2* d = step.diagonals;
    Item* d1 = MakeDrawingItem(board, nullptr, {d[0], d[1]}, 0, kCrossColour, crossWidth, pen.style);
    Item* d2 = MakeDrawingItem(board, nullptr, {d[2], d[3]}, 0, kCrossColour, crossWidth, pen.style);
    out.cross = true;
    out.itemId = 0;
    out.crossIds[0] = d1 ? d1->id : 0;
    out.crossIds[1] = d2 ? d2->id : 0;
    return out;
}

void CancelStroke(DrawingState& state) {
    state.drag = StrokeDrag::None;
    state.points.clear();
    state.erasedThisDrag = false;
    state.modelId = 0;
}

}  // namespace pinwall
