#include "editing/rough_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pinwall {
namespace {

constexpr float kPi = 3.14159265358979f;

// A small deterministic wobble: the same sequence for every call.
struct Wobble {
    uint32_t state = 12345;
    float Next() {
        // Unsigned arithmetic wraps by definition, so the state can run on without overflow; the
        // returned value lies between -0.5 and 0.5.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f - 0.5f;
    }
};

// Points every `step` along the polyline through the corners, each pushed sideways a little.
std::vector<Vec2> Trace(const std::vector<Vec2>& corners, float step, float wobble, Wobble& w) {
    std::vector<Vec2> out;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const Vec2 a = corners[i], b = corners[i + 1];
        const float length = Length(b - a);
        const int n = std::max(1, static_cast<int>(length / step));
        // Each leg leaves out its end corner, since the next leg starts there; the last corner is
        // added after the loop, without wobble. corners must not be empty.
        for (int k = 0; k < n; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            out.push_back(a + (b - a) * t + Vec2{w.Next() * wobble, w.Next() * wobble});
        }
    }
    out.push_back(corners.back());
    return out;
}

std::vector<Vec2> Oval(Vec2 c, float rx, float ry, float startAngle, float sweep, float wobble, Wobble& w) {
    std::vector<Vec2> out;
    const int n = 90;
    for (int k = 0; k <= n; ++k) {
        const float t = startAngle + sweep * static_cast<float>(k) / n;
        // One draw scales both radii, so a point moves along the ray from the centre: a wobble of
        // 0.025 allows 1.25% either way.
        const float r = 1 + w.Next() * wobble;
        out.push_back({c.x + std::cos(t) * rx * r, c.y + std::sin(t) * ry * r});
    }
    return out;
}

}  // namespace

std::vector<std::vector<Vec2>> RoughStrokes(const std::string& name, Vec2 c, float size) {
    Wobble w;
    const float h = size * 0.5f, step = size / 60, jitter = size * 0.008f;
    if (name == "circle") return {Oval(c, h, h * 0.97f, -0.3f, 2 * kPi + 0.25f, 0.025f, w)};
    if (name == "ellipse") return {Oval(c, h, h * 0.55f, 0.2f, 2 * kPi - 0.35f, 0.02f, w)};
    if (name == "rectangle")
        return {Trace({{c.x - h, c.y - h * 0.6f},
                       {c.x + h, c.y - h * 0.62f},
                       {c.x + h * 1.02f, c.y + h * 0.6f},
                       {c.x - h * 0.98f, c.y + h * 0.61f},
                       {c.x - h, c.y - h * 0.55f}},
                      step, jitter, w)};
    if (name == "triangle")
        return {Trace(
            {{c.x, c.y - h}, {c.x + h, c.y + h * 0.8f}, {c.x - h, c.y + h * 0.82f}, {c.x + h * 0.03f, c.y - h * 0.96f}},
            step, jitter, w)};
    if (name == "rhombus")
        return {Trace({{c.x, c.y - h},
                       {c.x + h * 0.7f, c.y},
                       {c.x, c.y + h},
                       {c.x - h * 0.7f, c.y},
                       {c.x + h * 0.02f, c.y - h * 0.97f}},
                      step, jitter, w)};
    if (name == "check")
        return {Trace(
            {{c.x - h * 0.5f, c.y - h * 0.05f}, {c.x - h * 0.1f, c.y + h * 0.4f}, {c.x + h * 0.6f, c.y - h * 0.6f}},
            step, jitter * 0.5f, w)};
    if (name == "line") return {Trace({{c.x - h, c.y + h * 0.3f}, {c.x + h, c.y - h * 0.32f}}, step, jitter, w)};
    if (name == "bend")
        return {[&] {
            // Two straight legs joined by a round corner.
            std::vector<Vec2> p = Trace({{c.x - h, c.y - h}, {c.x - h, c.y + h * 0.5f}}, step, jitter * 0.3f, w);
            const Vec2 k{c.x - h * 0.5f, c.y + h * 0.5f};
            for (int i = 1; i < 12; ++i) {
                const float t = kPi - kPi * 0.5f * i / 12;
                p.push_back({k.x + std::cos(t) * h * 0.5f, k.y + std::sin(t) * h * 0.5f});
            }
            std::vector<Vec2> leg = Trace({{c.x - h * 0.5f, c.y + h}, {c.x + h, c.y + h}}, step, jitter * 0.3f, w);
            p.insert(p.end(), leg.begin(), leg.end());
            return p;
        }()};
    if (name == "cross")
        return {Trace({{c.x - h, c.y - h * 0.9f}, {c.x + h * 0.95f, c.y + h}}, step, jitter, w),
                Trace({{c.x + h, c.y - h}, {c.x - h * 0.9f, c.y + h * 0.92f}}, step, jitter, w)};
    if (name == "scribble") {
        std::vector<Vec2> p;
        for (int k = 0; k <= 80; ++k) {
            const float t = static_cast<float>(k) / 80;
            p.push_back({c.x - h + size * t, c.y + std::sin(t * 9 * kPi) * h * 0.4f * (0.3f + t)});
        }
        return {p};
    }
    return {};
}

}  // namespace pinwall
