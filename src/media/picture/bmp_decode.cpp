#include "media/picture/bmp_decode.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include "media/picture/byte_order.h"

namespace pinwall {

namespace {

enum Compression : uint32_t { None = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, Jpeg = 4, Png = 5, AlphaBitFields = 6 };

struct BmpHeader {
    int64_t width = 0, height = 0;
    bool topDown = false;
    uint32_t dibSize = 0, bpp = 0, compression = 0;
    bool os2 = false;  // an OS/2 2.x header, whose codings 3 and 4 differ from Windows'
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t palette = 0, entries = 0, entryBytes = 4, pixels = 0;
};

std::optional<BmpHeader> ReadHeader(const uint8_t* data, size_t size) {
    if (!LooksLikeBmp(data, size) || size < 26) return std::nullopt;
    BmpHeader h;
    h.dibSize = Le32(data + 14);
    if (h.dibSize < 12 || h.dibSize > size - 14) return std::nullopt;
    uint32_t used = 0;
    size_t masksAfter = 0;
    if (h.dibSize == 12) {
        h.width = Le16(data + 18);
        h.height = Le16(data + 20);
        h.bpp = Le16(data + 24);
        h.entryBytes = 3;
    } else {
        if (h.dibSize < 16) return std::nullopt;
        h.width = static_cast<int32_t>(Le32(data + 18));
        h.height = static_cast<int32_t>(Le32(data + 22));
        h.bpp = Le16(data + 28);
        h.compression = h.dibSize >= 20 ? Le32(data + 30) : 0;
        used = h.dibSize >= 36 ? Le32(data + 46) : 0;
        const uint32_t d = h.dibSize;
        h.os2 = d != 40 && d != 52 && d != 56 && d != 108 && d != 124;
        if (!h.os2 && (h.compression == BitFields || h.compression == AlphaBitFields)) {
            // The masks follow a 40-byte header; the longer headers hold them.
            const size_t count = d == 40 ? (h.compression == AlphaBitFields ? 4 : 3) : (d >= 56 ? 4 : 3);
            if (d == 40) masksAfter = 4 * count;
            if (54 + 4 * count > size) return std::nullopt;
            for (size_t i = 0; i < count; ++i) h.masks[i] = Le32(data + 54 + 4 * i);
        }
    }
    if (h.height < 0) h.topDown = true, h.height = -h.height;
    h.palette = 14 + h.dibSize + masksAfter;
    if (h.palette > size) return std::nullopt;
    h.pixels = Le32(data + 10);
    if (h.bpp <= 8 && h.bpp > 0) {
        size_t entries = used > 0 && used < (1u << h.bpp) ? used : (1u << h.bpp);
        // The palette ends where the pixels start, when they start after it.
        if (h.pixels > h.palette) entries = std::min(entries, (h.pixels - h.palette) / h.entryBytes);
        h.entries = std::min(entries, (size - h.palette) / h.entryBytes);
    }
    if (h.pixels == 0) h.pixels = h.palette + h.entries * h.entryBytes;
    if (h.pixels > size) return std::nullopt;
    return h;
}

// "broken" for a kind no bitmap has, the reason for one not read, empty for one read.
std::string Unsupported(const BmpHeader& h) {
    const uint32_t c = h.compression;
    if (h.os2 && c == 3) return "Huffman-coded BMP is not supported";
    if (h.os2 && c == 4) return "24-bit run-length BMP is not supported";
    if (c == Jpeg) return "JPEG-compressed BMP is not supported";
    if (c == Png) return "PNG-compressed BMP is not supported";
    const uint32_t b = h.bpp;
    if (b != 1 && b != 2 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return b == 0 || b > 64 ? "broken" : std::to_string(b) + "-bit BMP is not supported";
    if (c > AlphaBitFields) return "broken";
    if ((c == Rle8 && b != 8) || (c == Rle4 && b != 4)) return "broken";
    if ((c == BitFields || c == AlphaBitFields) && b != 16 && b != 32) return "broken";
    return "";
}

bool Readable(const BmpHeader& h) {
    return Unsupported(h).empty() && h.width > 0 && h.height > 0 && h.width <= INT_MAX && h.height <= INT_MAX &&
           4ull * uint64_t(h.width) * uint64_t(h.height) <= uint64_t(INT_MAX);
}

// Walks a run-length stream, calling put(x, y, index) for each pixel it codes within the picture
// (y counted in stored row order). False when a code runs past the bytes; a stream that stops
// without its end mark ends there.
template <typename Put>
bool WalkRuns(const uint8_t* data, size_t size, const BmpHeader& h, Put&& put) {
    const bool four = h.compression == Rle4;
    const uint64_t w = uint64_t(h.width), height = uint64_t(h.height);
    uint64_t x = 0, y = 0;
    size_t at = h.pixels;
    while (at + 2 <= size && y < height) {
        const uint8_t n = data[at], v = data[at + 1];
        at += 2;
        if (n > 0) {
            for (uint32_t i = 0; i < n; ++i, ++x)
                if (x < w) put(x, y, four ? (i & 1u ? v & 15u : v >> 4) : v);
        } else if (v == 0) {
            x = 0, ++y;
        } else if (v == 1) {
            return true;
        } else if (v == 2) {
            if (at + 2 > size) return false;
            x += data[at], y += data[at + 1];
            at += 2;
        } else {
            const size_t bytes = four ? (v + 1u) / 2u : v;
            if (bytes > size - at) return false;
            for (uint32_t i = 0; i < v; ++i, ++x)
                if (x < w) put(x, y, four ? (i & 1u ? data[at + i / 2] & 15u : data[at + i / 2] >> 4) : data[at + i]);
            at += bytes + (bytes & 1u);
        }
    }
    return true;
}

// A stream that codes less than a 64th of its picture is taken for a damaged one: a real encoder
// codes every row, and the picture is not allocated for a few bytes that claim it.
bool RunsCover(const uint8_t* data, size_t size, const BmpHeader& h) {
    uint64_t coded = 0;
    if (!WalkRuns(data, size, h, [&](uint64_t, uint64_t, uint32_t) { ++coded; })) return false;
    return coded * 64 >= uint64_t(h.width) * uint64_t(h.height);
}

struct Channel {
    uint32_t mask = 0, shift = 0, bits = 0;
    explicit Channel(uint32_t m) : mask(m) {
        if (m) shift = uint32_t(std::countr_zero(m)), bits = uint32_t(std::popcount(m));
    }
    uint8_t Of(uint32_t px) const {
        if (!bits) return 0;
        const uint32_t v = (px & mask) >> shift;
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        return static_cast<uint8_t>(v * 255u / ((1u << bits) - 1u));
    }
};

}  // namespace

bool LooksLikeBmp(const uint8_t* data, size_t size) { return data && size >= 2 && data[0] == 'B' && data[1] == 'M'; }

std::optional<PixelSize> BmpSize(const uint8_t* data, size_t size) {
    const std::optional<BmpHeader> h = ReadHeader(data, size);
    if (!h || h->width <= 0 || h->height <= 0 || h->width > INT_MAX || h->height > INT_MAX) return std::nullopt;
    return PixelSize{static_cast<int>(h->width), static_cast<int>(h->height)};
}

std::string BmpUnsupportedReason(const uint8_t* data, size_t size) {
    const std::optional<BmpHeader> h = ReadHeader(data, size);
    if (!h) return "";
    const std::string reason = Unsupported(*h);
    return reason == "broken" ? "" : reason;
}

bool BmpRunsPresent(const uint8_t* data, size_t size) {
    const std::optional<BmpHeader> h = ReadHeader(data, size);
    if (!h || (h->compression != Rle8 && h->compression != Rle4) || !Readable(*h)) return true;
    return RunsCover(data, size, *h);
}

std::optional<RgbaImage> DecodeBmp(const uint8_t* data, size_t size) {
    const std::optional<BmpHeader> header = ReadHeader(data, size);
    if (!header || !Readable(*header)) return std::nullopt;
    const BmpHeader& h = *header;
    const size_t w = static_cast<size_t>(h.width), height = static_cast<size_t>(h.height);
    const bool runs = h.compression == Rle8 || h.compression == Rle4;
    const uint64_t rowBytes = (uint64_t(w) * h.bpp + 31) / 32 * 4;
    if (runs ? !RunsCover(data, size, h) : rowBytes * height > size - h.pixels) return std::nullopt;

    // The palette as RGBA; an index past its end is black.
    uint8_t palette[256][4] = {};
    for (size_t i = 0; i < 256; ++i) palette[i][3] = 255;
    for (size_t i = 0; i < h.entries; ++i) {
        const uint8_t* e = data + h.palette + i * h.entryBytes;
        palette[i][0] = e[2], palette[i][1] = e[1], palette[i][2] = e[0];
    }

    RgbaImage image;
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(height);
    image.pixels.resize(w * height * 4);
    uint8_t* out = image.pixels.data();
    auto row = [&](uint64_t stored) { return out + (h.topDown ? stored : height - 1 - stored) * w * 4; };
    if (runs) {
        std::memset(out, 0, w * height * 4);  // what the runs skip stays transparent
        WalkRuns(data, size, h,
                 [&](uint64_t x, uint64_t y, uint32_t index) { std::memcpy(row(y) + x * 4, palette[index], 4); });
        return image;
    }
    uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (h.compression == None || (!masks[0] && !masks[1] && !masks[2])) {
        if (h.bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
        if (h.bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000u;
    }
    const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
    uint8_t anyAlpha = 0;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* in = data + h.pixels + y * rowBytes;
        uint8_t* o = row(y);
        for (size_t x = 0; x < w; ++x, o += 4) {
            if (h.bpp <= 8) {
                const size_t bit = x * h.bpp;
                const uint32_t index = (in[bit / 8] >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1u);
                std::memcpy(o, palette[index], 4);
            } else if (h.bpp == 24) {
                o[0] = in[3 * x + 2], o[1] = in[3 * x + 1], o[2] = in[3 * x], o[3] = 255;
            } else {
                const uint32_t px = h.bpp == 16 ? Le16(in + 2 * x) : Le32(in + 4 * x);
                o[0] = r.Of(px), o[1] = g.Of(px), o[2] = b.Of(px);
                o[3] = a.bits ? a.Of(px) : 255;
                anyAlpha |= o[3];
            }
        }
    }
    // Many writers leave the fourth byte 0: a picture whose alpha is all 0 is shown opaque.
    if (h.bpp > 8 && anyAlpha == 0)
        for (size_t i = 0; i < w * height; ++i) out[4 * i + 3] = 255;
    return image;
}

}  // namespace pinwall
