#include "media/picture/raster_check.h"

#include <cstdint>

#include "media/picture/picture_kind.h"

namespace pinwall {

namespace {

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

bool PnmSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Binary grey (P5) or colour (P6) map: width, height and maximum value, one white-space byte, then
// width x height samples of 1 byte (maximum value below 256) or 2 bytes, one or three per pixel.
bool BinaryPnmPresent(const uint8_t* data, size_t size) {
    size_t at = 2;
    uint64_t fields[3] = {0, 0, 0};
    for (uint64_t& field : fields) {
        while (at < size && (PnmSpace(data[at]) || data[at] == '#')) {
            if (data[at] == '#') {
                while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
            } else {
                ++at;
            }
        }
        int digits = 0;
        while (at < size && data[at] >= '0' && data[at] <= '9' && digits < 10)
            field = field * 10 + (data[at++] - '0'), ++digits;
        if (digits == 0) return true;  // not a header this check reads
    }
    if (at >= size) return false;
    ++at;  // the single white-space byte before the samples
    const uint64_t samples = fields[0] * fields[1] * (data[1] == '6' ? 3 : 1);
    const uint64_t bytes = samples * (fields[2] > 255 ? 2 : 1);
    return bytes <= size - at;
}

bool BmpPresent(const uint8_t* data, size_t size) {
    if (size < 26) return true;
    const uint32_t dibSize = Le32(data + 14);
    int64_t width = 0, height = 0;
    uint32_t bitsPerPixel = 0, compression = 0;
    if (dibSize == 12) {
        width = Le16(data + 18);
        height = Le16(data + 20);
        bitsPerPixel = Le16(data + 24);
    } else if (dibSize >= 40 && size >= 34) {
        width = static_cast<int32_t>(Le32(data + 18));
        height = static_cast<int32_t>(Le32(data + 22));
        bitsPerPixel = Le16(data + 28);
        compression = Le32(data + 30);
    } else {
        return true;
    }
    if (compression != 0 && compression != 3) return true;  // run-length and other codings
    if (width < 0) width = -width;
    if (height < 0) height = -height;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const uint64_t headers = 14ull + dibSize;
    if (headers > size) return false;
    return rowBytes * static_cast<uint64_t>(height) <= size - headers;
}

bool TgaPresent(const uint8_t* data, size_t size) {
    if (size < 18) return true;
    const uint32_t type = data[2];
    const uint64_t mapBytes = data[1] ? uint64_t(Le16(data + 5)) * ((data[7] + 7u) / 8u) : 0;
    const uint64_t pixels = uint64_t(Le16(data + 12)) * Le16(data + 14);
    const uint64_t pixelBytes = (data[16] + 7u) / 8u;
    const uint64_t headers = 18ull + data[0] + mapBytes;
    if (headers > size) return false;
    const uint64_t present = size - headers;
    if (type >= 1 && type <= 3) return pixels * pixelBytes <= present;
    // Each run-length packet is a count byte and at least one pixel, and covers at most 128.
    if (type >= 9 && type <= 11) return (pixels + 127) / 128 * (1 + pixelBytes) <= present;
    return true;
}

}  // namespace

bool RasterBytesPresent(const uint8_t* data, size_t size) {
    if (!data || size < 2) return true;
    if (data[0] == 'P' && (data[1] == '5' || data[1] == '6')) return BinaryPnmPresent(data, size);
    if (data[0] == 'B' && data[1] == 'M') return BmpPresent(data, size);
    // TGA has no signature: only what the picture kind test takes for one is checked.
    if (PictureKindOf(data, size) == ".tga") return TgaPresent(data, size);
    return true;
}

}  // namespace pinwall
