#include "render/stroke_geometry.h"

#include <algorithm>
#include <cmath>

namespace pinwall {

void BuildStrokeVertices(const std::vector<StrokeSegment>& segments, float scale, std::vector<StrokeVertex>& out) {
    out.clear();
    out.reserve(segments.size() * 6);
    for (const StrokeSegment& s : segments) {
        const Vec2 a = s.a * scale, b = s.b * scale;
        const float r = std::max(0.5f, s.radius * scale);
        const float m = r + 1.5f;
        const Vec2 ab = b - a;
        const float len = Length(ab);
        const Vec2 dir = len > 1e-4f ? ab * (m / len) : Vec2{m, 0};
        const Vec2 n{-dir.y, dir.x};
        const Vec2 corners[4] = {a - dir - n, b + dir - n, b + dir + n, a - dir + n};
        for (int k : {0, 1, 2, 0, 2, 3}) {
            out.push_back({corners[k].x, corners[k].y, a.x, a.y, b.x, b.y, r, s.colour.r, s.colour.g, s.colour.b,
                           s.colour.a});
        }
    }
}

}  // namespace pinwall
