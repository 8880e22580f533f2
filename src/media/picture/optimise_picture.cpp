#include "media/picture/optimise_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/picture/jpeg_encode.h"
#include "media/picture/picture_kind.h"
#include "media/picture/png_encode.h"
#include "media/picture/resize_image.h"

namespace pinwall {

namespace {

bool IsGif(const std::vector<uint8_t>& bytes) { return bytes.size() >= 7 && std::memcmp(bytes.data(), "GIF8", 4) == 0; }

// Reads as many pixels as width and height declare, so the buffer must hold at least that many.
bool FullyOpaque(const RgbaImage& image) {
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    const uint8_t* p = image.pixels.data();
    for (size_t i = 0; i < count; ++i)
        if (p[i * 4 + 3] != 255) return false;
    return true;
}

}  // namespace

bool OptimisePicture(const std::vector<uint8_t>& bytes, RgbaImage& image, int side, std::vector<uint8_t>& out) {
    out.clear();
    if (bytes.empty() || image.width <= 0 || image.height <= 0 || IsGif(bytes)) return false;
    // Pixels that do not match the size cannot be read safely.
    if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) return false;

    // A drawing is rendered from its shapes at whatever size it is shown: pixels would only lose it.
    if (PictureKindOf(bytes) == ".svg") return false;
    const int longSide = std::max(image.width, image.height);
    const bool scale = side > 0 && side < longSide;
    if (!scale) {
        const std::string kind = PictureKindOf(bytes);
        if (kind == ".jpg") return false;
        if (bytes.size() < kHeavyPictureBytes) return false;
        const double pixels = std::max(1.0, static_cast<double>(image.width) * static_cast<double>(image.height));
        if (kind == ".png" && static_cast<double>(bytes.size()) / pixels < kCompactPngBytesPerPixel) return false;
    }

    RgbaImage scaled;
    const RgbaImage* source = &image;
    if (scale) {
        const double f = static_cast<double>(side) / longSide;
        const int w = std::max(1, static_cast<int>(std::lround(image.width * f)));
        const int h = std::max(1, static_cast<int>(std::lround(image.height * f)));
        scaled = ResizeImage(image, w, h);
        if (scaled.Empty()) return false;
        source = &scaled;
    }

    out = FullyOpaque(*source) ? EncodeJpeg(*source, kOptimisedJpegQuality) : EncodePng(*source);
    if (out.empty()) return false;
    if (scale) {
        image = std::move(scaled);
        return true;
    }
    if (bytes.size() * 8 / 10 >= out.size()) return true;
    out.clear();
    return false;
}

}  // namespace pinwall
