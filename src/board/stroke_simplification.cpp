#include "board/stroke_simplification.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace pinwall {

namespace {

struct Point {
    double x, y;
};

// The squared distance from p to the segment ab.
double SquaredDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::fmin(1.0, std::fmax(0.0, t));
    const double ex = a.x + dx * t - p.x, ey = a.y + dy * t - p.y;
    return ex * ex + ey * ey;
}

// Passes over the points the simplification may make, on top of the first.
constexpr size_t kPasses = 32;

}  // namespace

void SimplifyStroke(std::vector<Vec2>& points, float w, float h, float tolerance) {
    const size_t n = points.size();
    if (n <= kSimplifyStrokesAbove || !(tolerance > 0)) return;
    const double sx = std::isfinite(w) ? std::fabs(w) : 0, sy = std::isfinite(h) ? std::fabs(h) : 0;
    auto at = [&](size_t i) { return Point{points[i].x * sx, points[i].y * sy}; };
    const double limit = double(tolerance) * tolerance;

    std::vector<uint8_t> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    std::vector<std::pair<size_t, size_t>> ranges{{0, n - 1}};
    size_t budget = kPasses * n + n;
    while (!ranges.empty()) {
        const auto [lo, hi] = ranges.back();
        ranges.pop_back();
        if (hi - lo < 2) continue;
        if (hi - lo - 1 > budget) {  // out of work: this piece stays as stored
            for (size_t i = lo + 1; i < hi; ++i) keep[i] = 1;
            continue;
        }
        budget -= hi - lo - 1;
        const Point a = at(lo), b = at(hi);
        double farthest = -1;
        size_t split = lo;
        for (size_t i = lo + 1; i < hi; ++i) {
            double d = SquaredDistance(at(i), a, b);
            if (!std::isfinite(d)) d = INFINITY;
            if (d > farthest) farthest = d, split = i;
        }
        if (farthest <= limit) continue;
        keep[split] = 1;
        ranges.push_back({lo, split});
        ranges.push_back({split, hi});
    }

    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) points[kept++] = points[i];
    points.resize(kept);
    points.shrink_to_fit();
}

}  // namespace pinwall
