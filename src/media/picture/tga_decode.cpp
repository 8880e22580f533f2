#include "media/picture/tga_decode.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "media/picture/byte_order.h"

namespace pinwall {

namespace {

struct TgaHeader {
    uint32_t type = 0, mapFirst = 0, mapLength = 0, mapBits = 0, width = 0, height = 0, bpp = 0, descriptor = 0;
    bool mapped = false, grey = false, runs = false;
    size_t map = 0, pixels = 0;
};

std::optional<TgaHeader> ReadHeader(const uint8_t* data, size_t size) {
    if (!data || size < 18) return std::nullopt;
    TgaHeader h;
    h.type = data[2];
    h.mapFirst = Le16(data + 3), h.mapLength = Le16(data + 5), h.mapBits = data[7];
    h.width = Le16(data + 12), h.height = Le16(data + 14), h.bpp = data[16], h.descriptor = data[17];
    const uint32_t base = h.type & 7u;
    if (base < 1 || base > 3 || (h.type & ~8u) != base) return std::nullopt;
    h.mapped = base == 1, h.grey = base == 3, h.runs = (h.type & 8u) != 0;
    const uint64_t mapBytes = data[1] ? uint64_t(h.mapLength) * ((h.mapBits + 7u) / 8u) : 0;
    h.map = 18u + data[0];
    if (h.map + mapBytes > size) return std::nullopt;
    h.pixels = static_cast<size_t>(h.map + mapBytes);
    if (!data[1]) h.mapLength = 0;
    return h;
}

std::string Unsupported(const TgaHeader& h) {
    const uint32_t b = h.bpp;
    if (h.mapped) {
        if (b != 8 && b != 16) return std::to_string(b) + "-bit colour-mapped Targa is not supported";
        const uint32_t m = h.mapBits;
        if (m != 15 && m != 16 && m != 24 && m != 32)
            return std::to_string(m) + "-bit Targa colour map is not supported";
    } else if (h.grey) {
        if (b != 8 && b != 16) return std::to_string(b) + "-bit grey Targa is not supported";
    } else if (b != 15 && b != 16 && b != 24 && b != 32) {
        return std::to_string(b) + "-bit Targa is not supported";
    }
    return "";
}

// A 15- or 16-bit colour, 5 bits each of red, green and blue, the top bit alpha.
void Widen16(uint32_t v, bool alphaBit, uint8_t* o) {
    o[0] = static_cast<uint8_t>(((v >> 10) & 31u) * 255u / 31u);
    o[1] = static_cast<uint8_t>(((v >> 5) & 31u) * 255u / 31u);
    o[2] = static_cast<uint8_t>((v & 31u) * 255u / 31u);
    o[3] = alphaBit ? ((v & 0x8000u) ? 255 : 0) : 255;
}

}  // namespace

std::string TgaUnsupportedReason(const uint8_t* data, size_t size) {
    const std::optional<TgaHeader> h = ReadHeader(data, size);
    return h ? Unsupported(*h) : "";
}

std::optional<RgbaImage> DecodeTga(const uint8_t* data, size_t size) {
    const std::optional<TgaHeader> header = ReadHeader(data, size);
    if (!header || !Unsupported(*header).empty()) return std::nullopt;
    const TgaHeader& h = *header;
    if (h.width == 0 || h.height == 0) return std::nullopt;
    const size_t w = h.width, height = h.height, count = w * height;
    const bool alphaBit = (h.descriptor & 15u) == 1;

    // The colour map as RGBA; an index outside it is black. Other kinds skip their map.
    std::vector<uint8_t> map(h.mapped ? size_t(h.mapLength) * 4 : 0);
    const size_t entryBytes = (h.mapBits + 7u) / 8u;
    for (size_t i = 0; i < map.size() / 4; ++i) {
        const uint8_t* e = data + h.map + i * entryBytes;
        uint8_t* m = &map[i * 4];
        if (entryBytes == 2)
            Widen16(Le16(e), alphaBit, m);
        else
            m[0] = e[2], m[1] = e[1], m[2] = e[0], m[3] = entryBytes == 4 ? e[3] : 255;
    }
    if (h.mapped && map.empty()) return std::nullopt;

    const size_t pixelBytes = (h.bpp + 7u) / 8u;
    const size_t present = size - h.pixels;
    if (!h.runs && count * pixelBytes > present) return std::nullopt;
    if (h.runs && (count + 127) / 128 * (1 + pixelBytes) > present) return std::nullopt;

    auto colour = [&](const uint8_t* p, uint8_t* o) {
        if (h.mapped) {
            const uint32_t index = pixelBytes == 2 ? Le16(p) : p[0];
            if (index >= h.mapFirst && index - h.mapFirst < h.mapLength)
                std::memcpy(o, &map[(index - h.mapFirst) * 4], 4);
            else
                o[0] = o[1] = o[2] = 0, o[3] = 255;
        } else if (h.grey) {
            o[0] = o[1] = o[2] = p[0];
            o[3] = pixelBytes == 2 ? p[1] : 255;
        } else if (pixelBytes == 2) {
            Widen16(Le16(p), alphaBit, o);
        } else {
            o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = pixelBytes == 4 ? p[3] : 255;
        }
    };

    RgbaImage image;
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(height);
    image.pixels.resize(count * 4);
    uint8_t* out = image.pixels.data();
    const bool topDown = (h.descriptor & 0x20u) != 0, rightToLeft = (h.descriptor & 0x10u) != 0;
    auto place = [&](size_t i) {
        const size_t y = i / w, x = i % w;
        return out + ((topDown ? y : height - 1 - y) * w + (rightToLeft ? w - 1 - x : x)) * 4;
    };
    size_t at = h.pixels;
    if (!h.runs) {
        for (size_t i = 0; i < count; ++i, at += pixelBytes) colour(data + at, place(i));
    } else {
        // Packets: a count byte (its top bit set for a repeat), then one pixel or count pixels.
        // Packets may run on across rows; a stream cut short is refused.
        size_t i = 0;
        while (i < count) {
            if (at >= size) return std::nullopt;
            const uint8_t p = data[at++];
            const size_t n = std::min<size_t>((p & 127u) + 1u, count - i);
            if (p & 128u) {
                if (pixelBytes > size - at) return std::nullopt;
                uint8_t px[4];
                colour(data + at, px);
                at += pixelBytes;
                for (size_t k = 0; k < n; ++k) std::memcpy(place(i++), px, 4);
            } else {
                if (n * pixelBytes > size - at) return std::nullopt;
                for (size_t k = 0; k < n; ++k, at += pixelBytes) colour(data + at, place(i++));
            }
        }
    }
    // A 32-bit picture whose alpha is all 0 was written without alpha.
    if (pixelBytes == 4 || (h.mapped && h.mapBits == 32)) {
        uint8_t any = 0;
        for (size_t i = 0; i < count; ++i) any |= out[4 * i + 3];
        if (!any)
            for (size_t i = 0; i < count; ++i) out[4 * i + 3] = 255;
    }
    return image;
}

}  // namespace pinwall
