#include "render/stroke_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "board/board_limits.h"
#include "board/stroke_data.h"

namespace pinwall {

// Writes six vertices per segment, each repeating the whole segment, since the shader needs both
// ends at every fragment. A segment from (10, 10) to (20, 10) with radius 2 and scale 1 gives a
// box from (6.5, 6.5) to (23.5, 13.5).
void AppendStrokeVertices(const std::vector<StrokeSegment>& segments, float scale, std::vector<StrokeVertex>& out) {
    for (const StrokeSegment& s : segments) {
        const Vec2 a = s.a * scale, b = s.b * scale;
        const float r = std::max(0.5f, s.radius * scale);
        // The shader's coverage reaches zero at r + 0.5, so this margin leaves one more pixel and
        // the soft rim is not cut by the triangle edge.
        const float m = r + 1.5f;
        const Vec2 ab = b - a;
        const float len = Length(ab);
        // dir has length m, not 1, so it serves as the end extension and, turned, as the half
        // width. A segment of almost no length gets an arbitrary direction, which yields a square
        // around the dot.
        const Vec2 dir = len > 1e-4f ? ab * (m / len) : Vec2{m, 0};
        const Vec2 n{-dir.y, dir.x};
        const Vec2 corners[4] = {a - dir - n, b + dir - n, b + dir + n, a - dir + n};
        for (int k : {0, 1, 2, 0, 2, 3}) {
            out.push_back(
                {corners[k].x, corners[k].y, a.x, a.y, b.x, b.y, r, s.colour.r, s.colour.g, s.colour.b, s.colour.a});
        }
    }
}

namespace {

// The part [t0, t1] of the segment p + (q - p) t, t in 0..1, inside the rectangle; false when
// none of it is.
bool ClipSegment(Vec2 p, Vec2 q, const StrokeClip& c, double& t0, double& t1) {
    // Narrows the range one axis at a time. From (0, 0) to (100, 0) with the rectangle spanning x
    // 20 to 60, t0 becomes 0.2 and t1 0.6. Both are also written when the result is false, so use
    // them only on true.
    t0 = 0;
    t1 = 1;
    const double d[2] = {double(q.x) - p.x, double(q.y) - p.y};
    const double lo[2] = {double(c.x0) - p.x, double(c.y0) - p.y};
    const double hi[2] = {double(c.x1) - p.x, double(c.y1) - p.y};
    for (int axis = 0; axis < 2; ++axis) {
        // No movement on this axis: dividing would fail, and the segment is either within the
        // bounds for its whole length or outside them. A zero-length segment inside thus returns
        // true with 0 and 1.
        if (d[axis] == 0) {
            if (lo[axis] > 0 || hi[axis] < 0) return false;
            continue;
        }
        double a = lo[axis] / d[axis], b = hi[axis] / d[axis];
        // Moving towards lower coordinates meets the high bound first.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

Vec2 Lerp(Vec2 a, Vec2 b, double t) {
    return {static_cast<float>(a.x + (double(b.x) - a.x) * t), static_cast<float>(a.y + (double(b.y) - a.y) * t)};
}

// The point at arc length s from the first point (s from the last point, walking back, when
// fromEnd); the end point when the polyline is shorter.
Vec2 PointAlong(const std::vector<Vec2>& p, double s, bool fromEnd) {
    // p must not be empty. Walking back from the end of (0, 0), (10, 0), (10, 10) with s = 4 gives
    // (10, 6).
    const size_t n = p.size();
    auto at = [&](size_t i) { return fromEnd ? p[n - 1 - i] : p[i]; };
    if (s <= 0) return at(0);
    double run = 0;
    for (size_t i = 1; i < n; ++i) {
        const double len = Length(at(i) - at(i - 1));
        // run never exceeds s here, so this test can pass only when len is above zero, and the
        // division is sound even with repeated points.
        if (run + len > s) return Lerp(at(i - 1), at(i), (s - run) / len);
        run += len;
    }
    return at(n - 1);
}

bool Inside(Vec2 p, const StrokeClip& c) { return p.x >= c.x0 && p.x <= c.x1 && p.y >= c.y0 && p.y <= c.y1; }

}  // namespace

void AddArrowHead(Vec2 base, Vec2 tip, float radius, Rgba colour, std::vector<StrokeSegment>& out) {
    const Vec2 d0 = base - tip;
    const float len = Length(d0);
    if (len < 1e-4f) return;
    const Vec2 d = d0 * (1.0f / len);
    const float barb = std::max(7.0f, 6.8f * radius);
    for (float angle : {0.48f, -0.48f}) {
        const float c = std::cos(angle), s = std::sin(angle);
        const Vec2 turned{d.x * c - d.y * s, d.x * s + d.y * c};
        out.push_back({tip, tip + turned * barb, radius, colour});
    }
}

void BuildStrokeSegments(const std::vector<Vec2>& points, float r, Rgba colour, uint8_t style, uint8_t arrows,
                         std::vector<StrokeSegment>& out, const StrokeClip& clip) {
    if (points.empty()) return;
    // A stroke whose centre line is outside the view can still reach into it. Widening by more
    // than the radius and its soft rim also keeps the round caps made by clipping out of sight.
    const float grow = r + 2;
    const StrokeClip c{clip.x0 - grow, clip.y0 - grow, clip.x1 + grow, clip.y1 + grow};
    if (points.size() == 1) {
        if (Inside(points[0], c)) out.push_back({points[0], points[0], r, colour});
        return;
    }
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += Length(points[i] - points[i - 1]);

    if (style > 2) style = 0;
    if (style == 2 && total == 0) {  // a dotted stroke of length 0 is one dot
        if (Inside(points[0], c)) out.push_back({points[0], points[0], r, colour});
    } else {
        // Spacing grows with the radius but has a floor for thin strokes. At r = 2 dots are 6.8
        // apart, and dashes are 12 long with 9 between them.
        const double dot = std::max(3.0, 3.4 * r);
        const double dash = std::max(5.0, 6.0 * r), period = dash + std::max(4.0, 4.5 * r);
        double start = 0;  // arc length at points[i - 1]
        for (size_t i = 1; i < points.size(); ++i) {
            const Vec2 p = points[i - 1], q = points[i];
            const double len = Length(q - p);
            const double end = start + len;
            double t0, t1;
            // Just the visible range is walked below, so a long stroke zoomed far in does not
            // produce dashes or dots for its hidden part.
            if (ClipSegment(p, q, c, t0, t1)) {
                if (style == 0) {
                    out.push_back({Lerp(p, q, t0), Lerp(p, q, t1), r, colour});
                } else if (len > 0) {
                    // Arc lengths count from the start of the whole stroke, so the pattern runs on
                    // across corners and does not shift as the view moves.
                    const double lo = start + t0 * len, hi = start + t1 * len;
                    if (style == 2) {
                        // Dots at k * spacing in [start, end); the last segment also takes those up
                        // to 0.001 past the end, at the last point.
                        const bool last = i + 1 == points.size();
                        const double upper = last ? std::min(hi, end) : hi;
                        for (double k = std::ceil(lo / dot); k * dot <= upper; k += 1) {
                            const double s = k * dot;
                            // A dot exactly on a shared point belongs to the next segment,
                            // otherwise it would be drawn twice.
                            if (s >= end && !last) break;
                            const Vec2 at = Lerp(p, q, std::clamp((s - start) / len, 0.0, 1.0));
                            out.push_back({at, at, r, colour});
                        }
                        // t1 below 1 means the last point was clipped away, so no dot may be
                        // placed there.
                        if (last && t1 >= 1) {
                            const double k = std::ceil(end / dot);
                            if (k * dot > end && k * dot <= total + 0.001) out.push_back({q, q, r, colour});
                        }
                    } else {
                        // Rounding down starts with a dash that may have begun before lo. At r = 2
                        // the period is 21, so a segment covering 25 to 60 of a longer stroke gets
                        // 25 to 33 and 42 to 54.
                        for (double k = std::floor(lo / period); k * period <= hi && k * period < total; k += 1) {
                            const double a = std::max(lo, k * period);
                            const double b = std::min({hi, k * period + dash, total});
                            // Happens when lo falls in the gap after dash k.
                            if (b <= a) continue;
                            out.push_back({Lerp(p, q, (a - start) / len), Lerp(p, q, (b - start) / len), r, colour});
                        }
                    }
                }
            }
            // Must also advance for segments that were clipped out, or the later pattern would
            // slip.
            start = end;
        }
    }

    if (total > 0.001) {
        // The direction is taken from a point this far along the stroke, not from the nearest
        // segment, so a tiny hook at the end does not twist the head. At r = 2 that is 14, or 10
        // when the stroke is just 20 long.
        const double head = std::min(total / 2, std::max(8.0, 7.0 * double(r)));
        if (arrows & 1) AddArrowHead(PointAlong(points, head, true), points.back(), r, colour, out);
        if (arrows & 2) AddArrowHead(PointAlong(points, head, false), points.front(), r, colour, out);
    }
}

size_t StrokeDetail::Bytes() const {
    size_t bytes = tolerances.capacity() * sizeof(float) + levels.capacity() * sizeof(std::vector<Vec2>);
    for (const auto& level : levels) bytes += level.capacity() * sizeof(Vec2);
    return bytes;
}

void ThinStroke(const std::vector<Vec2>& in, float t, std::vector<Vec2>& out, const std::function<Vec2(Vec2)>& map) {
    out.clear();
    if (in.empty()) return;
    auto near = [t](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t; };
    auto at = [&](size_t i) { return map ? map(in[i]) : in[i]; };
    out.push_back(at(0));
    bool back = false;  // the pen has gone back over the last kept segment, to backAt
    Vec2 backAt{};
    for (size_t i = 1; i < in.size(); ++i) {
        const Vec2 p = at(i);
        if (back) {
            if (near(p, backAt)) continue;  // still there
            if (near(p, out.back())) {      // and forth again over the same segment
                back = false;
                continue;
            }
            out.push_back(backAt);
            back = false;
        }
        if (near(p, out.back())) continue;
        if (out.size() >= 2 && near(p, out[out.size() - 2])) {
            back = true;
            backAt = p;
            continue;
        }
        out.push_back(p);
    }
    if (back) out.push_back(backAt);
    if (in.size() > 1) {
        const Vec2 last = at(in.size() - 1);
        if (out.back().x != last.x || out.back().y != last.y) {
            if (out.size() > 1 && near(last, out.back()))
                out.back() = last;
            else
                out.push_back(last);
        }
    }
}

namespace {

void Thin(const std::vector<Vec2>& in, float t, std::vector<Vec2>& out) { ThinStroke(in, t, out, {}); }

// Strokes below this many points are drawn from their stored points alone.
constexpr size_t kDetailAbove = 1024;

}  // namespace

// Levels run from fine to coarse, with tolerances in step by index. Short strokes return an empty
// result, which makes the caller use the stored points.
StrokeDetail BuildStrokeDetail(const std::vector<Vec2>& points) {
    StrokeDetail detail;
    if (points.size() <= kDetailAbove) return detail;
    const std::vector<Vec2>* finer = &points;
    std::vector<Vec2> thinned;
    // From 1/16384 to 1/8 of the item's size.
    for (int k = 14; k >= 3; --k) {
        const float t = std::ldexp(1.0f, -k);
        Thin(*finer, t, thinned);
        // A level must at least halve the one before it: from 5000 points, 2600 are rejected and
        // 2500 kept. After a rejection, finer still names the last kept level.
        if (thinned.size() * 2 > finer->size()) continue;  // not worth keeping: try a coarser one
        thinned.shrink_to_fit();
        detail.tolerances.push_back(t);
        detail.levels.push_back(std::move(thinned));
        thinned = {};
        // push_back may have moved the levels, so the pointer has to be taken again after each
        // one.
        finer = &detail.levels.back();
        if (finer->size() <= 2) break;
    }
    return detail;
}

void AppendStrokeSegments(const Item& d, const StrokeData& sd, const StrokeDetail* detail, const Camera& cam,
                          StrokeScratch& scratch, std::vector<StrokeSegment>& out) {
    if (sd.points.empty()) return;
    // Nothing outside the board's range is trusted to survive the arithmetic below.
    if (!DrawableBox(d.x, d.y, d.w, d.h) || !std::isfinite(d.rotation) || !(cam.zoom > 0)) return;
    const float radius = std::max(0.5f, StrokeScale(d) * cam.zoom * 0.5f);
    if (!std::isfinite(radius) || radius > 1e6f) return;
    Rgba colour = sd.colour;
    colour.a *= d.opacity;

    // Window units per item-local unit, generously (rotation can put both sides on one axis).
    const float reach = 1.5f * std::max(std::fabs(d.w), std::fabs(d.h)) * cam.zoom;
    constexpr float kMerge = 0.5f;  // window units
    const std::vector<Vec2>* source = &sd.points;
    if (detail)
        for (size_t k = 0; k < detail->levels.size(); ++k)  // thinning errors add up over the levels
            if (2 * detail->tolerances[k] * reach <= kMerge) source = &detail->levels[k];

    const float cs = std::cos(d.rotation), sn = std::sin(d.rotation);
    const Vec2 centre = ItemCentre(d);
    auto toWindow = [&](Vec2 p) {
        const float u = d.flipX ? 1 - p.x : p.x, v = d.flipY ? 1 - p.y : p.y;
        const float dx = (u - 0.5f) * d.w, dy = (v - 0.5f) * d.h;
        return CameraToWindow(cam, centre + Vec2{cs * dx - sn * dy, sn * dx + cs * dy});
    };
    std::vector<Vec2>& window = scratch.window;
    ThinStroke(*source, kMerge, window, toWindow);
    const StrokeClip view{0, 0, cam.viewW, cam.viewH};
    BuildStrokeSegments(window, radius, colour, sd.style, sd.arrows, out, view);
}

}  // namespace pinwall
