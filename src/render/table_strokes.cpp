/*
 * Turns a table into plain line segments appended to the caller's list: first the closed outline,
 * then the column lines, then the row lines. Points are worked out unrotated about the table's
 * centre in window units, and one local function turns and shifts each of them, so rotation is
 * handled in a single place.
 */
#include "render/table_strokes.h"

#include <algorithm>
#include <cmath>

#include "render/board_background.h"

namespace pinwall {
namespace {

// Adds the line a-b, cut into dashes of length d with gaps of 0.8 d when d > 0.
void AddLine(Vec2 a, Vec2 b, float radius, Rgba c, float dash, std::vector<StrokeSegment>& out) {
    if (dash <= 0) {
        out.push_back({a, b, radius, c});
        return;
    }
    const float len = Length(b - a);
    // A line without length has no direction, so it is left before the division below.
    if (len <= 0) return;
    const Vec2 dir = (b - a) * (1.0f / len);
    // One step is a dash plus its gap, and the last dash is cut at the end of the line. A length
    // of 30 with a dash of 10 gives 0 to 10 and 18 to 28.
    for (float t = 0; t < len; t += dash * 1.8f)
        out.push_back({a + dir * t, a + dir * std::min(len, t + dash), radius, c});
}

}  // namespace

void AppendTableSegments(const Item& t, const Camera& cam, float s, float alpha, std::vector<StrokeSegment>& out) {
    const float z = cam.zoom;
    // The floor of 0.5 keeps a line at least one window unit wide when zoomed far out.
    const float r = std::max(0.5f, z * t.lineWidth * 0.5f);
    Rgba c = t.lineColour;
    c.a *= t.opacity * alpha;
    const Vec2 centre = CameraToWindow(cam, ItemCentre(t));
    const float hw = t.w * z * 0.5f, hh = t.h * z * 0.5f;
    const float cs = std::cos(t.rotation), sn = std::sin(t.rotation);
    auto place = [&](Vec2 local) {  // local: offset from the centre in window units, unrotated
        return Vec2{centre.x + local.x * cs - local.y * sn, centre.y + local.x * sn + local.y * cs};
    };

    // Outline: corner arcs from the top-right corner, clockwise.
    const float q = std::max(0.0f, std::min({hw, hh, z * t.cornerRadius}));
    const int steps = q <= 1 ? 1 : 8;
    const float pi = 3.14159265358979f;
    const Vec2 corners[4] = {{hw - q, -hh + q}, {hw - q, hh - q}, {-hw + q, hh - q}, {-hw + q, -hh + q}};
    const float startAngles[4] = {-pi / 2, 0, pi / 2, pi};
    std::vector<Vec2> loop;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= steps; ++i) {
            // With y pointing down, a growing angle runs clockwise. Both ends of each arc are
            // included, so the straight sides arise from joining one arc's last point to the next
            // arc's first.
            const float a = startAngles[k] + (pi / 2) * static_cast<float>(i) / steps;
            loop.push_back(place({corners[k].x + q * std::cos(a), corners[k].y + q * std::sin(a)}));
        }
    for (size_t i = 0; i < loop.size(); ++i) out.push_back({loop[i], loop[(i + 1) % loop.size()], r, c});

    // Inner lines.
    const float dash = t.dashedInner ? std::max(4 * s, 3.5f * z * t.lineWidth) : 0.0f;
    for (float col : t.columns) {
        const float x = (col - 0.5f) * 2 * hw;
        AddLine(place({x, -hh}), place({x, hh}), r, c, dash, out);
    }
    for (float row : t.rows) {
        const float y = (row - 0.5f) * 2 * hh;
        AddLine(place({-hw, y}), place({hw, y}), r, c, dash, out);
    }
}

}  // namespace pinwall
