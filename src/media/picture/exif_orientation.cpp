#include "media/picture/exif_orientation.h"

namespace pinwall {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

struct TiffReader {
    const uint8_t* data;
    size_t size;
    bool little;

    bool U16(size_t at, uint16_t& out) const {
        if (at > size || size - at < 2) return false;
        out = little ? uint16_t(data[at] | (data[at + 1] << 8)) : uint16_t((data[at] << 8) | data[at + 1]);
        return true;
    }
    bool U32(size_t at, uint32_t& out) const {
        if (at > size || size - at < 4) return false;
        const uint32_t b0 = data[at], b1 = data[at + 1], b2 = data[at + 2], b3 = data[at + 3];
        out = little ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24)) : ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
        return true;
    }
};

}  // namespace

int ReadExifOrientation(const uint8_t* tiff, size_t size) {
    if (!tiff || size < 8) return 1;
    TiffReader r{tiff, size, false};
    if (tiff[0] == 'I' && tiff[1] == 'I')
        r.little = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    uint16_t magic = 0;
    uint32_t ifd = 0;
    if (!r.U16(2, magic) || magic != 42 || !r.U32(4, ifd)) return 1;
    // The orientation lives in the first directory (the main picture's); later directories describe
    // the thumbnail.
    uint16_t count = 0;
    if (ifd < 8 || !r.U16(ifd, count)) return 1;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = size_t(ifd) + 2 + 12 * size_t(i);
        uint16_t tag = 0, type = 0;
        uint32_t values = 0;
        if (!r.U16(entry, tag) || !r.U16(entry + 2, type) || !r.U32(entry + 4, values)) return 1;
        if (tag != kOrientationTag) continue;
        uint16_t value = 0;
        // One SHORT sits in the entry's own value field; some writers put the value in a LONG.
        if (type == kShortType && values >= 1) {
            if (!r.U16(entry + 8, value)) return 1;
        } else if (type == 4 && values >= 1) {
            uint32_t wide = 0;
            if (!r.U32(entry + 8, wide) || wide > 8) return 1;
            value = static_cast<uint16_t>(wide);
        } else {
            return 1;
        }
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}  // namespace pinwall
