/*
 * Scales a picture by averaging, for each target pixel, the source rectangle beneath it. Spans
 * works out once per axis which source pixels each target column or row covers and by how much.
 * ResizeImage then multiplies a row overlap by a column overlap to get the area each source pixel
 * contributes.
 */
#include "media/picture/resize_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pinwall {

namespace {

// The source pixels one target pixel covers along one axis, with their overlap lengths.
struct Span {
    int first = 0;
    std::vector<double> overlap;
};

// Shrinking 5 pixels to 2 gives a scale of 2.5: target 0 covers pixels 0 to 2 with overlaps 1, 1
// and 0.5, and target 1 covers pixels 2 to 4 with 0.5, 1 and 1.
std::vector<Span> Spans(int sourceLength, int targetLength) {
    const double scale = static_cast<double>(sourceLength) / targetLength;
    std::vector<Span> spans(static_cast<size_t>(targetLength));
    for (int t = 0; t < targetLength; ++t) {
        const double start = t * scale, end = (t + 1) * scale;
        Span& span = spans[static_cast<size_t>(t)];
        span.first = std::clamp(static_cast<int>(std::floor(start)), 0, sourceLength - 1);
        // The clamps keep rounding errors in the scale from reaching outside the source, and last
        // is never below first, so each span has an entry.
        const int last = std::clamp(static_cast<int>(std::ceil(end)) - 1, span.first, sourceLength - 1);
        for (int i = span.first; i <= last; ++i)
            span.overlap.push_back(std::max(0.0, std::min(end, i + 1.0) - std::max(start, static_cast<double>(i))));
    }
    return spans;
}

// Rounds halves up, and clamps before the cast because converting an out-of-range double is
// undefined.
uint8_t ToByte(double value) { return static_cast<uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0)); }

}  // namespace

RgbaImage ResizeImage(const RgbaImage& source, int width, int height) {
    RgbaImage out;
    if (source.width <= 0 || source.height <= 0 ||
        source.pixels.size() != 4 * static_cast<size_t>(source.width) * static_cast<size_t>(source.height))
        return out;
    width = std::max(width, 1);
    height = std::max(height, 1);
    const double area = (static_cast<double>(source.width) / width) * (static_cast<double>(source.height) / height);
    const std::vector<Span> columns = Spans(source.width, width);
    const std::vector<Span> rows = Spans(source.height, height);
    out.width = width;
    out.height = height;
    out.pixels.resize(4 * static_cast<size_t>(width) * static_cast<size_t>(height));
    uint8_t* target = out.pixels.data();
    for (const Span& row : rows) {
        for (const Span& column : columns) {
            double weight = 0, red = 0, green = 0, blue = 0;
            for (size_t j = 0; j < row.overlap.size(); ++j) {
                const uint8_t* line =
                    source.pixels.data() + 4 * (static_cast<size_t>(row.first) + j) * static_cast<size_t>(source.width);
                for (size_t i = 0; i < column.overlap.size(); ++i) {
                    const uint8_t* p = line + 4 * (static_cast<size_t>(column.first) + i);
                    const double w = row.overlap[j] * column.overlap[i] * p[3];
                    weight += w;
                    red += w * p[0];
                    green += w * p[1];
                    blue += w * p[2];
                }
            }
            // A zero weight means the covered pixels are all fully transparent, leaving no colour
            // to average and nothing to divide by.
            if (weight > 0) {
                target[0] = ToByte(red / weight);
                target[1] = ToByte(green / weight);
                target[2] = ToByte(blue / weight);
            } else {
                target[0] = target[1] = target[2] = 0;
            }
            // The weight sums area times alpha, so dividing by the whole area gives the mean
            // alpha: half at 255 and half at 0 is 127.5, stored as 128.
            target[3] = ToByte(weight / area);
            target += 4;
        }
    }
    return out;
}

}  // namespace pinwall
