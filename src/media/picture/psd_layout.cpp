/*
 * Reads the header fields at their fixed offsets, then steps over three length-prefixed sections
 * to reach the compression field and the pixel data.
 */
#include "media/picture/psd_layout.h"

#include "media/picture/byte_order.h"

namespace pinwall {

std::optional<PsdLayout> ReadPsdLayout(const uint8_t* data, size_t size) {
    if (!data || size < 26) return std::nullopt;
    PsdLayout l;
    l.version = Be16(data + 4);
    l.channels = Be16(data + 12);
    l.height = Be32(data + 14);
    l.width = Be32(data + 18);
    l.depth = Be16(data + 22);
    l.colourMode = Be16(data + 24);
    uint64_t at = 26;
    for (int section = 0; section < 3; ++section) {
        if (at + 4 > size) return std::nullopt;
        // Added in 64 bits, so a section length near 4 GiB cannot wrap before the next bounds
        // check.
        at += 4ull + Be32(data + at);
    }
    if (at + 2 > size) return std::nullopt;
    l.compression = Be16(data + at);
    l.pixelData = static_cast<size_t>(at + 2);
    return l;
}

}  // namespace pinwall
