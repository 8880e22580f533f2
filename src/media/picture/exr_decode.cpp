#include "media/picture/exr_decode.h"

#include <ImfArray.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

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

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What the headers say, read here before the library sees the file: the library sizes its buffers
// from attribute lengths, the data window, the channels and the tiles before it checks that the
// bytes are there, so a few bytes could make it ask for gigabytes.
struct HeaderFacts {
    int64_t width = 0, height = 0;
};

constexpr uint32_t kMultiPartFlag = 0x1000, kDeepDataFlag = 0x800;
constexpr int kMaxChannels = 64;
constexpr uint64_t kMaxTilePixels = uint64_t(1) << 24;

// Walks one header's attributes from at; false when one is cut short or beyond the limits.
bool WalkHeader(const uint8_t* data, size_t size, size_t& at, HeaderFacts& facts, bool first) {
    auto text = [&](std::string& out) {
        const void* end = std::memchr(data + at, 0, size - at);
        if (!end) return false;
        out.assign(reinterpret_cast<const char*>(data + at), static_cast<const uint8_t*>(end) - (data + at));
        at += out.size() + 1;
        return true;
    };
    bool window = false;
    while (at < size) {
        if (data[at] == 0) {  // the end of the header
            ++at;
            return !first || window;
        }
        std::string name, type;
        if (!text(name) || !text(type) || size - at < 4) return false;
        const uint64_t length = Le32(data + at);
        at += 4;
        if (length > size - at) return false;
        const uint8_t* value = data + at;
        if (name == "dataWindow") {
            if (type != "box2i" || length != 16) return false;
            const auto v = [&](int k) { return int64_t(int32_t(Le32(value + 4 * k))); };
            facts.width = v(2) - v(0) + 1;
            facts.height = v(3) - v(1) + 1;
            window = true;
        } else if (name == "channels") {
            int channels = 0;
            for (size_t c = 0; c < length && value[c] != 0; ++channels) {
                const void* end = std::memchr(value + c, 0, length - c);
                if (!end) return false;
                c = size_t(static_cast<const uint8_t*>(end) - value) + 1 + 16;
                if (c > length) return false;
            }
            if (channels > kMaxChannels) return false;
        } else if (name == "tiles") {
            if (length < 9) return false;
            const uint64_t x = Le32(value), y = Le32(value + 4);
            if (x == 0 || y == 0 || x * y > kMaxTilePixels) return false;
        }
        at += size_t(length);
    }
    return false;
}

std::optional<HeaderFacts> CheckHeaders(const uint8_t* data, size_t size) {
    if (!data || size < 8 || Le32(data) != 20000630u) return std::nullopt;
    const uint32_t version = Le32(data + 4);
    if (version & kDeepDataFlag) return std::nullopt;
    HeaderFacts facts;
    size_t at = 8;
    if (!WalkHeader(data, size, at, facts, true)) return std::nullopt;
    if (version & kMultiPartFlag) {
        HeaderFacts other;
        for (int part = 1; at < size && data[at] != 0; ++part)
            if (part > kMaxChannels || !WalkHeader(data, size, at, other, false)) return std::nullopt;
    }
    if (facts.width <= 0 || facts.height <= 0 || facts.width > INT32_MAX || facts.height > INT32_MAX)
        return std::nullopt;
    return facts;
}

bool WindowSize(const Imath::Box2i& window, int64_t& width, int64_t& height) {
    width = int64_t(window.max.x) - window.min.x + 1;
    height = int64_t(window.max.y) - window.min.y + 1;
    return width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX;
}

// The shown value of every half-float sample, worked out once: the samples have 65536 values.
struct ToneMaps {
    std::array<uint8_t, 65536> colour{}, alpha{};
};

const ToneMaps& HalfToneMaps() {
    static const ToneMaps maps = [] {
        ToneMaps m;
        for (uint32_t bits = 0; bits < 65536; ++bits) {
            half h;
            h.setBits(uint16_t(bits));
            m.colour[bits] = ToneMapHdrColour(float(h));
            m.alpha[bits] = ToneMapHdrAlpha(float(h));
        }
        return m;
    }();
    return maps;
}

}  // namespace

std::optional<PixelSize> ExrSize(const uint8_t* data, size_t size) {
    const std::optional<HeaderFacts> facts = CheckHeaders(data, size);
    if (!facts) return std::nullopt;
    return PixelSize{int(facts->width), int(facts->height)};
}

std::optional<RgbaImage> DecodeExr(const uint8_t* data, size_t size) {
    const std::optional<HeaderFacts> facts = CheckHeaders(data, size);
    if (!facts || !DecodableSize(facts->width, facts->height)) return std::nullopt;
    // Even its strongest compression (deflate, near 1032 : 1) cannot put the samples of one
    // half-float channel in fewer bytes than this: a header claiming more is refused here.
    if (uint64_t(size) * 1100 + 4096 < uint64_t(facts->width) * uint64_t(facts->height) * 2) return std::nullopt;
    try {
        MemoryStream stream(data, size);
        Imf::RgbaInputFile file(stream, 0);
        const Imath::Box2i window = file.dataWindow();
        int64_t width = 0, height = 0;
        if (!WindowSize(window, width, height) || width != facts->width || height != facts->height) return std::nullopt;
        RgbaImage image;
        image.width = int(width);
        image.height = int(height);
        image.pixels.resize(4 * size_t(width) * size_t(height));
        uint8_t* out = image.pixels.data();
        const ToneMaps& maps = HalfToneMaps();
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
                    out[0] = maps.colour[s.r.bits()];
                    out[1] = maps.colour[s.g.bits()];
                    out[2] = maps.colour[s.b.bits()];
                    out[3] = maps.alpha[s.a.bits()];
                }
        }
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace pinwall
