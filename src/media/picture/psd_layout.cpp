#include "media/picture/psd_layout.h"

#include <cstring>

#include "media/picture/byte_order.h"

namespace pinwall {

namespace {

uint64_t Be64(const uint8_t* p) { return (uint64_t(Be32(p)) << 32) | Be32(p + 4); }

// Whether a layer information block (its count first) says the merged picture is transparent.
bool CountSaysTransparent(const uint8_t* data, size_t size, uint64_t at, uint64_t end) {
    return end <= size && at + 2 <= end && (Be16(data + at) & 0x8000u) != 0;
}

// The layer and mask section from at to end: the layer information first; when that is empty, a
// 16- or 32-bit picture keeps its layers in a tagged block (Lr16, Lr32) after the global mask.
bool MergedTransparency(const uint8_t* data, size_t size, uint64_t at, uint64_t end, bool large) {
    const uint64_t lengthBytes = large ? 8 : 4;
    if (at + lengthBytes > end) return false;
    const uint64_t layers = large ? Be64(data + at) : Be32(data + at);
    at += lengthBytes;
    if (layers > 0) return layers <= end - at && CountSaysTransparent(data, size, at, at + layers);
    if (at + 4 > end) return false;
    const uint64_t mask = Be32(data + at);
    if (mask > end - at - 4) return false;
    at += 4 + mask;
    // Tagged blocks: signature, key, length, data (padded to 4 bytes).
    for (int blocks = 0; blocks < 64 && at + 12 <= end; ++blocks) {
        if (std::memcmp(data + at, "8BIM", 4) != 0 && std::memcmp(data + at, "8B64", 4) != 0) return false;
        const uint8_t* key = data + at + 4;
        const bool wide = large && (std::memcmp(key, "Lr16", 4) == 0 || std::memcmp(key, "Lr32", 4) == 0 ||
                                    std::memcmp(key, "Layr", 4) == 0);
        if (wide && at + 16 > end) return false;
        const uint64_t length = wide ? Be64(data + at + 8) : Be32(data + at + 8);
        at += wide ? 16 : 12;
        if (length > end - at) return false;
        if (std::memcmp(key, "Lr16", 4) == 0 || std::memcmp(key, "Lr32", 4) == 0 || std::memcmp(key, "Layr", 4) == 0)
            return CountSaysTransparent(data, size, at, at + length);
        at += (length + 3) / 4 * 4;
    }
    return false;
}

}  // namespace

uint32_t PsdColourChannels(uint32_t colourMode) {
    switch (colourMode) {
        case 0:  // bitmap
        case 1:  // grey
        case 2:  // indexed
        case 8:  // duotone
            return 1;
        case 3:  // RGB
        case 9:  // Lab
            return 3;
        case 4:  // CMYK
            return 4;
        default:
            return 0;
    }
}

std::optional<PsdLayout> ReadPsdLayout(const uint8_t* data, size_t size) {
    if (!data || size < 26) return std::nullopt;
    PsdLayout l;
    l.version = Be16(data + 4);
    l.channels = Be16(data + 12);
    l.height = Be32(data + 14);
    l.width = Be32(data + 18);
    l.depth = Be16(data + 22);
    l.colourMode = Be16(data + 24);
    const bool large = l.version == 2;
    uint64_t at = 26;
    for (int section = 0; section < 3; ++section) {
        const uint64_t lengthBytes = large && section == 2 ? 8 : 4;
        if (at + lengthBytes > size) return std::nullopt;
        const uint64_t length = lengthBytes == 8 ? Be64(data + at) : Be32(data + at);
        at += lengthBytes;
        if (length > size - at) return std::nullopt;
        if (section == 0) l.colourData = static_cast<size_t>(at), l.colourDataSize = static_cast<size_t>(length);
        if (section == 1) l.resources = static_cast<size_t>(at), l.resourcesSize = static_cast<size_t>(length);
        if (section == 2) l.mergedTransparency = MergedTransparency(data, size, at, at + length, large);
        at += length;
    }
    if (at + 2 > size) return std::nullopt;
    l.compression = Be16(data + at);
    l.pixelData = static_cast<size_t>(at + 2);
    return l;
}

}  // namespace pinwall
