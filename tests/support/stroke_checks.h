// Test support: how far a simplified stroke strays from the stored one.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/geometry.h"

namespace pinwall::test {

// The largest distance, in board units on an item of w x h, from a stored point to the
// simplified polyline. The stored points are walked in order alongside the polyline's segments
// (each stored point is measured against the segment it falls in; reaching, within 1e-4 board
// units, the segment's end moves on to the next), so the walk is linear; the simplified points
// must be stored points, in order.
inline double FarthestFromPolyline(const std::vector<Vec2>& stored, const std::vector<Vec2>& simple, float w, float h) {
    if (simple.empty()) return stored.empty() ? 0 : INFINITY;
    auto distance = [&](Vec2 p, Vec2 a, Vec2 b) {
        const double px = p.x * w, py = p.y * h, ax = a.x * w, ay = a.y * h, bx = b.x * w, by = b.y * h;
        const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        const double t = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
        return std::hypot(ax + dx * t - px, ay + dy * t - py);
    };
    double farthest = 0;
    size_t segment = 0;  // simple[segment] .. simple[segment + 1]
    for (const Vec2& p : stored) {
        const Vec2 a = simple[segment], b = simple[std::min(segment + 1, simple.size() - 1)];
        farthest = std::max(farthest, distance(p, a, b));
        if (segment + 1 < simple.size() && std::fabs(p.x - b.x) * w + std::fabs(p.y - b.y) * h < 1e-4) ++segment;
    }
    return farthest;
}

// Whether every point of simple is a point of stored, in the same order.
inline bool IsOrderedSubset(const std::vector<Vec2>& simple, const std::vector<Vec2>& stored) {
    size_t k = 0;
    for (const Vec2& p : stored)
        if (k < simple.size() && p.x == simple[k].x && p.y == simple[k].y) ++k;
    return k == simple.size();
}

}  // namespace pinwall::test
