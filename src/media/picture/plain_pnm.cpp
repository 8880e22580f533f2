/*
 * Parses the header once for both the size query and the decoder. The decoder weighs the declared
 * size against the bytes present and the output limit before it allocates. It then unpacks the
 * bits of a P4 raster directly, or goes on reading numbers with the same Cursor that read the
 * header, so comments and white space are handled alike in both.
 */
#include "media/picture/plain_pnm.h"

#include <algorithm>

namespace pinwall {
namespace {

// Reads forward over bytes it does not own; p is compared with end before each read.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;

    bool Space(uint8_t c) const { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    // Skips white space and comments (from '#' to the end of the line).
    void Skip() {
        while (p < end) {
            // The line break that ends a comment is left for the next round, which skips it as
            // white space.
            if (*p == '#') {
                while (p < end && *p != '\n' && *p != '\r') ++p;
            } else if (Space(*p)) {
                ++p;
            } else {
                break;
            }
        }
    }
    // A decimal number of at most `digits` digits (one digit for the bits of a plain bitmap).
    bool Number(uint32_t& out, int digits = 9) {
        Skip();
        if (p >= end || *p < '0' || *p > '9') return false;
        // Nine digits give at most 999999999, which fits the 32-bit result.
        uint64_t v = 0;
        int n = 0;
        while (p < end && *p >= '0' && *p <= '9' && n < digits) v = v * 10 + (*p++ - '0'), ++n;
        // Without this a tenth digit would be taken as the start of the next number. With a limit
        // of one digit n never reaches 9, so "0110" reads as four samples.
        if (n == 9 && p < end && *p >= '0' && *p <= '9') return false;  // too long for a size
        out = static_cast<uint32_t>(v);
        return true;
    }
};

struct Header {
    int kind = 0;  // 1..4
    uint32_t width = 0, height = 0, maxValue = 1;
    const uint8_t* raster = nullptr;  // first byte after the header
};

std::optional<Header> ReadHeader(const uint8_t* data, size_t size) {
    if (!IsPlainOrBitmapPnm(data, size)) return std::nullopt;
    Header h;
    h.kind = data[1] - '0';
    Cursor c{data + 2, data + size};
    if (!c.Number(h.width) || !c.Number(h.height) || h.width == 0 || h.height == 0) return std::nullopt;
    // Bitmaps have no maximum value in their header; theirs stays 1.
    if (h.kind == 2 || h.kind == 3) {
        if (!c.Number(h.maxValue) || h.maxValue < 1 || h.maxValue > 65535) return std::nullopt;
    }
    if (h.kind == 4) {
        // Exactly one white-space byte separates the header from the binary raster.
        if (c.p >= c.end || !c.Space(*c.p)) return std::nullopt;
        // Skip would be wrong here, as the first raster bytes may happen to equal white space or
        // '#'.
        ++c.p;
    }
    h.raster = c.p;
    return h;
}

}  // namespace

bool IsPlainOrBitmapPnm(const uint8_t* data, size_t size) {
    return data && size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '4';
}

std::optional<std::pair<int, int>> PlainPnmSize(const uint8_t* data, size_t size) {
    const std::optional<Header> h = ReadHeader(data, size);
    if (!h || h->width > INT32_MAX || h->height > INT32_MAX) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(h->width), static_cast<int>(h->height)};
}

std::optional<RgbaImage> DecodePlainPnm(const uint8_t* data, size_t size) {
    const std::optional<Header> h = ReadHeader(data, size);
    if (!h) return std::nullopt;
    // Each side has at most nine digits, so the product stays below 10^18 and the later
    // multiplications fit in 64 bits.
    const uint64_t pixels = uint64_t(h->width) * h->height;
    const uint64_t left = static_cast<uint64_t>(data + size - h->raster);
    const int channels = h->kind == 3 ? 3 : 1;
    // Every text sample takes at least one byte; a binary bitmap row takes (width + 7) / 8 bytes.
    const uint64_t needed = h->kind == 4 ? uint64_t(h->height) * ((h->width + 7) / 8) : pixels * channels;
    if (needed > left || pixels * 4 > uint64_t(INT32_MAX)) return std::nullopt;

    RgbaImage image;
    image.width = static_cast<int>(h->width);
    image.height = static_cast<int>(h->height);
    image.pixels.resize(pixels * 4);
    uint8_t* out = image.pixels.data();
    if (h->kind == 4) {
        const size_t rowBytes = (h->width + 7) / 8;
        for (uint32_t y = 0; y < h->height; ++y)
            for (uint32_t x = 0; x < h->width; ++x) {
                // The leftmost pixel is the top bit of its byte, and each row starts on a new
                // byte. In a row 10 wide, which takes 2 bytes, x = 9 is bit 6 of the second.
                const bool black = (h->raster[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
                uint8_t* px = out + (uint64_t(y) * h->width + x) * 4;
                px[0] = px[1] = px[2] = black ? 0 : 255;
                px[3] = 255;
            }
        return image;
    }
    Cursor c{h->raster, data + size};
    for (uint64_t i = 0; i < pixels; ++i) {
        uint8_t* px = out + i * 4;
        uint32_t v[3] = {0, 0, 0};
        for (int k = 0; k < channels; ++k)
            if (!c.Number(v[k], h->kind == 1 ? 1 : 9)) return std::nullopt;  // the raster ends early
        if (h->kind == 1) {
            px[0] = px[1] = px[2] = v[0] ? 0 : 255;
        } else {
            for (int k = 0; k < 3; ++k) {
                // Samples above the declared maximum count as the maximum; otherwise the result
                // could pass 255 and wrap in the byte.
                const uint32_t sample = std::min(v[channels == 3 ? k : 0], h->maxValue);
                // Adding half the maximum rounds to nearest: sample 1 of 4 gives (255 + 2) / 4 =
                // 64. At 65535 the product is still far below 2^32.
                px[k] = static_cast<uint8_t>((sample * 255u + h->maxValue / 2) / h->maxValue);
            }
        }
        px[3] = 255;
    }
    return image;
}

}  // namespace pinwall
