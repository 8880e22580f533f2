#include "media/picture/exr_decode.h"

#include <ImfArray.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "media/picture/hdr_tone_map.h"
#include "media/picture/picture_formats.h"

namespace pinwall {

namespace {

// The file's bytes as the library's input stream; reading past the end throws, which the callers
// below catch.
class MemoryStream : public Imf::IStream {
public:
    MemoryStream(const uint8_t* data, size_t size) : Imf::IStream("memory"), data_(data), size_(size) {}
    bool read(char c[], int n) override {
        if (n < 0 || at_ > size_ || uint64_t(n) > size_ - at_) throw std::runtime_error("cut short");
        std::memcpy(c, data_ + at_, size_t(n));
        at_ += uint64_t(n);
        return at_ < size_;
    }
    uint64_t tellg() override { return at_; }
    void seekg(uint64_t pos) override { at_ = pos; }
    void clear() override {}

private:
    const uint8_t* data_;
    uint64_t size_;
    uint64_t at_ = 0;
};

bool WindowSize(const Imath::Box2i& window, int64_t& width, int64_t& height) {
    width = int64_t(window.max.x) - window.min.x + 1;
    height = int64_t(window.max.y) - window.min.y + 1;
    return width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX;
}

}  // namespace

std::optional<PixelSize> ExrSize(const uint8_t* data, size_t size) {
    if (!data || size < 8) return std::nullopt;
    try {
        MemoryStream stream(data, size);
        Imf::RgbaInputFile file(stream, 0);
        int64_t width = 0, height = 0;
        if (!WindowSize(file.dataWindow(), width, height)) return std::nullopt;
        return PixelSize{int(width), int(height)};
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<RgbaImage> DecodeExr(const uint8_t* data, size_t size) {
    if (!data || size < 8) return std::nullopt;
    try {
        MemoryStream stream(data, size);
        Imf::RgbaInputFile file(stream, 0);
        const Imath::Box2i window = file.dataWindow();
        int64_t width = 0, height = 0;
        if (!WindowSize(window, width, height) || !DecodableSize(width, height)) return std::nullopt;
        // Even its strongest compression (deflate, near 1032 : 1) cannot put the samples of one
        // half-float channel in fewer bytes than this: a header claiming more is refused here.
        if (uint64_t(size) * 1100 + 4096 < uint64_t(width) * uint64_t(height) * 2) return std::nullopt;
        RgbaImage image;
        image.width = int(width);
        image.height = int(height);
        image.pixels.resize(4 * size_t(width) * size_t(height));
        uint8_t* out = image.pixels.data();
        // Read in bands of rows, so that the half-float samples are never all held at once.
        const int64_t band = 64;
        Imf::Array2D<Imf::Rgba> samples(band, width);
        for (int64_t top = 0; top < height; top += band) {
            const int64_t rows = std::min(band, height - top);
            // Samples the file does not hold are left black and opaque.
            for (int64_t y = 0; y < rows; ++y)
                for (int64_t x = 0; x < width; ++x) samples[y][x] = Imf::Rgba(0.0f, 0.0f, 0.0f, 1.0f);
            const int64_t fileTop = window.min.y + top;
            file.setFrameBuffer(&samples[0][0] - window.min.x - fileTop * width, 1, size_t(width));
            file.readPixels(int(fileTop), int(fileTop + rows - 1));
            for (int64_t y = 0; y < rows; ++y)
                for (int64_t x = 0; x < width; ++x, out += 4) {
                    const Imf::Rgba& s = samples[y][x];
                    out[0] = ToneMapHdrColour(s.r);
                    out[1] = ToneMapHdrColour(s.g);
                    out[2] = ToneMapHdrColour(s.b);
                    out[3] = ToneMapHdrAlpha(s.a);
                }
        }
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace pinwall
