#include "media/picture/picture_orientation.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace pinwall {

namespace {

// Mirrors each row in place.
template <size_t N>
void MirrorRows(uint8_t* p, size_t w, size_t h) {
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = p + y * w * N;
        for (size_t a = 0, b = w - 1; a < b; ++a, --b) {
            uint8_t t[N];
            std::memcpy(t, row + a * N, N);
            std::memcpy(row + a * N, row + b * N, N);
            std::memcpy(row + b * N, t, N);
        }
    }
}

// Swaps rows top for bottom in place.
template <size_t N>
void MirrorColumns(uint8_t* p, size_t w, size_t h) {
    uint8_t* line = static_cast<uint8_t*>(std::malloc(w * N));
    if (!line) {
        for (size_t x = 0; x < w; ++x)  // no room for a row: pixel by pixel
            for (size_t a = 0, b = h - 1; a < b; ++a, --b) {
                uint8_t t[N];
                std::memcpy(t, p + (a * w + x) * N, N);
                std::memcpy(p + (a * w + x) * N, p + (b * w + x) * N, N);
                std::memcpy(p + (b * w + x) * N, t, N);
            }
        return;
    }
    for (size_t a = 0, b = h - 1; a < b; ++a, --b) {
        std::memcpy(line, p + a * w * N, w * N);
        std::memcpy(p + a * w * N, p + b * w * N, w * N);
        std::memcpy(p + b * w * N, line, w * N);
    }
    std::free(line);
}

// The quarter turns and diagonal mirrors into a new block of h x w pixels. Output pixel (x, y)
// comes from the stored pixel the orientation names; the work goes in tiles so that both the
// reads and the writes stay in the cache.
template <size_t N>
void Transpose(const uint8_t* in, uint8_t* out, size_t w, size_t h, int orientation) {
    const size_t ow = h;  // output width
    constexpr size_t kTile = 32;
    for (size_t ty = 0; ty < w; ty += kTile)
        for (size_t tx = 0; tx < ow; tx += kTile)
            for (size_t y = ty; y < ty + kTile && y < w; ++y)
                for (size_t x = tx; x < tx + kTile && x < ow; ++x) {
                    size_t sx = 0, sy = 0;
                    switch (orientation) {
                        case 5:
                            sx = y, sy = x;
                            break;
                        case 6:
                            sx = y, sy = h - 1 - x;
                            break;
                        case 7:
                            sx = w - 1 - y, sy = h - 1 - x;
                            break;
                        default:
                            sx = w - 1 - y, sy = x;
                            break;  // 8
                    }
                    std::memcpy(out + (y * ow + x) * N, in + (sy * w + sx) * N, N);
                }
}

template <size_t N, typename Image>
bool Orient(Image& image, int orientation) {
    if (image.Empty() || image.height <= 0 || orientation <= 1 || orientation > 8) return true;
    const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
    if (image.pixels.size() < w * h * N) return true;
    uint8_t* p = image.pixels.data();
    switch (orientation) {
        case 2:
            MirrorRows<N>(p, w, h);
            return true;
        case 3:
            MirrorRows<N>(p, w, h), MirrorColumns<N>(p, w, h);
            return true;
        case 4:
            MirrorColumns<N>(p, w, h);
            return true;
        default:
            break;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(w * h * N));
    if (!block) return false;
    Transpose<N>(p, block, w, h, orientation);
    image.pixels = PixelBuffer::Adopt(block, w * h * N);
    image.width = static_cast<int>(h);
    image.height = static_cast<int>(w);
    return true;
}

}  // namespace

bool ApplyOrientation(RgbaImage& image, int exifOrientation) { return Orient<4>(image, exifOrientation); }
bool ApplyOrientation(GreyImage& image, int exifOrientation) { return Orient<1>(image, exifOrientation); }

}  // namespace pinwall
