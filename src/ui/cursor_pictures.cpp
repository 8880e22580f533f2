/*
 * Paints pointer shapes pixel by pixel from distances instead of stored images, so they can be
 * made at any size. For each pixel centre the distance to the shape is worked out, zero or less
 * meaning inside: inside becomes white, the next 1.5 pixels black, and the rest stays transparent.
 * Shapes are joined by taking the smallest distance of their parts.
 */
#include "ui/cursor_pictures.h"

#include <algorithm>
#include <cmath>

namespace pinwall {
namespace {

struct P {
    float x, y;
};

float SegmentDistance(P p, P a, P b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Distance from p to a filled triangle (0 inside).
float TriangleDistance(P p, P a, P b, P c) {
    // The sign tells on which side of an edge q lies. A point is outside only when the signs are
    // mixed, so the corners may be given in either turning direction and points on an edge count
    // as inside.
    auto side = [](P p0, P p1, P q) { return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x); };
    const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return 0;
    return std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
}

// A shaft from a to b with an arrowhead at each end.
float DoubleArrowDistance(P p, P a, P b, float head) {
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    // The two ends must differ, as the length is a divisor. (ux, uy) points along the arrow and
    // (nx, ny) across it.
    const float ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    const P a2{a.x + ux * head, a.y + uy * head}, b2{b.x - ux * head, b.y - uy * head};
    // The shaft stops at the bases of the heads so that it does not blunt their tips. Subtracting
    // 0.9 turns the distance to a line into that to a bar 1.8 pixels wide.
    float d = SegmentDistance(p, a2, b2) - 0.9f;
    d = std::min(d, TriangleDistance(p, a, {a2.x + nx * head * 0.8f, a2.y + ny * head * 0.8f},
                                     {a2.x - nx * head * 0.8f, a2.y - ny * head * 0.8f}));
    d = std::min(d, TriangleDistance(p, b, {b2.x + nx * head * 0.8f, b2.y + ny * head * 0.8f},
                                     {b2.x - nx * head * 0.8f, b2.y - ny * head * 0.8f}));
    return d;
}

}  // namespace

CursorPicture DrawCursorPicture(CursorShape shape, int size) {
    CursorPicture pic;
    // Sizes below 8, zero and negative ones included, become 8, so the caller has to use the size
    // in the result and not the one it asked for.
    pic.size = std::max(8, size);
    pic.rgba.assign(static_cast<size_t>(pic.size) * pic.size * 4, 0);
    // Margin, head length and centre follow the size: at 24 pixels they are 3.6, 5.28 and 12.
    const float s = static_cast<float>(pic.size), m = s * 0.15f, head = s * 0.22f, c = s / 2;
    for (int y = 0; y < pic.size; ++y)
        for (int x = 0; x < pic.size; ++x) {
            const P p{x + 0.5f, y + 0.5f};
            // Starts far outside, so a shape value not handled below would leave the picture
            // transparent.
            float d = 1e9f;
            switch (shape) {
                case CursorShape::Move:
                    d = std::min(DoubleArrowDistance(p, {m, c}, {s - m, c}, head),
                                 DoubleArrowDistance(p, {c, m}, {c, s - m}, head));
                    break;
                case CursorShape::ResizeNWSE:
                    d = DoubleArrowDistance(p, {m, m}, {s - m, s - m}, head);
                    break;
                case CursorShape::ResizeNESW:
                    d = DoubleArrowDistance(p, {s - m, m}, {m, s - m}, head);
                    break;
                case CursorShape::NotAllowed: {
                    // The distance to a circle's line less 1.2 gives a ring 2.4 pixels thick; at
                    // size 24 its radius is 8.4.
                    const float r = s / 2 - m, ring = std::fabs(std::hypot(p.x - c, p.y - c) - r) - 1.2f;
                    // 0.7071 is the cosine of 45 degrees, which puts the ends of the diagonal bar
                    // on the circle: 5.94 from the centre each way at size 24.
                    const float k = r * 0.7071f;
                    d = std::min(ring, SegmentDistance(p, {c - k, c - k}, {c + k, c + k}) - 1.2f);
                    break;
                }
            }
            uint8_t* px = &pic.rgba[(static_cast<size_t>(y) * pic.size + x) * 4];
            if (d <= 0) {
                px[0] = px[1] = px[2] = 255;  // the shape
                px[3] = 255;
            } else if (d <= 1.5f) {
                px[0] = px[1] = px[2] = 0;  // its rim
                px[3] = 255;
            }
        }
    return pic;
}

}  // namespace pinwall
