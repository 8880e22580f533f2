/*
 * Paints the icon pixel by pixel on the CPU, with no GPU or ImGui needed. For each pixel centre,
 * small coverage functions say how much of a shape lies there, from 0 to 1, which gives smooth
 * edges at any size. The pin is blended over a vertical gradient, and the rounded square goes into
 * alpha alone.
 */
#include "ui/app_icon.h"

#include <algorithm>
#include <cmath>

namespace pinwall {
namespace {

// Coverage 0..1 of a pixel centre by a rounded square of the given size and radius.
float RoundedSquare(float x, float y, float size, float r) {
    // d is the signed distance to the edge, negative inside. A pixel centre exactly on the edge
    // gets 0.5.
    const float h = size * 0.5f;
    const float qx = std::fabs(x - h) - (h - r), qy = std::fabs(y - h) - (h - r);
    const float d = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
                    std::min(std::max(qx, qy), 0.0f) - r;
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

float Disc(float x, float y, float cx, float cy, float r) {
    return std::clamp(r + 0.5f - std::hypot(x - cx, y - cy), 0.0f, 1.0f);
}

// Inside the needle: a triangle from the head down to the tip.
float Needle(float x, float y, float cx, float top, float halfWidth, float tip) {
    if (y < top || y > tip) return 0;
    // The half width shrinks evenly to zero at the tip. In an icon of 100 the needle runs from 52
    // to 82, so at 67 its half width is 3 of the initial 6.
    const float w = halfWidth * (tip - y) / (tip - top);
    return std::clamp(w + 0.5f - std::fabs(x - cx), 0.0f, 1.0f);
}

}  // namespace

RgbaImage MakeAppIcon(int size) {
    RgbaImage img;
    // A size of zero or less gives an empty image.
    if (size <= 0) return img;
    img.width = img.height = size;
    img.pixels.resize(static_cast<size_t>(size) * size * 4);
    const float s = static_cast<float>(size);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const float x = px + 0.5f, y = py + 0.5f;
            const float t = y / s;
            float r = 111 - 25 * t, g = 162 - 100 * t, b = 255 - 25 * t;
            const float cx = s * 0.5f, cy = s * 0.42f;
            const float head =
                std::max(Disc(x, y, cx, cy, s * 0.17f), Needle(x, y, cx, cy + s * 0.1f, s * 0.06f, s * 0.82f));
            const float hole = Disc(x, y, cx, cy, s * 0.07f);
            // The hole is taken out of the white, so the gradient shows through it.
            const float white = head * (1 - hole);
            r += (255 - r) * white;
            g += (255 - g) * white;
            b += (255 - b) * white;
            uint8_t* p = &img.pixels[(static_cast<size_t>(py) * size + px) * 4];
            p[0] = static_cast<uint8_t>(std::lround(r));
            p[1] = static_cast<uint8_t>(std::lround(g));
            p[2] = static_cast<uint8_t>(std::lround(b));
            // Colour is not multiplied by alpha, so the pixels are in straight alpha form.
            p[3] = static_cast<uint8_t>(std::lround(255 * RoundedSquare(x, y, s, s * 0.22f)));
        }
    }
    return img;
}

}  // namespace pinwall
