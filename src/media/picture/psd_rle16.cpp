/*
 * Unpacks the merged picture of a 16-bit run-length coded RGB file. Both public functions go
 * through Layout, so the test and the decoder agree on which files qualify. The decoder walks the
 * table of row byte counts and the coded rows in step, plane by plane, unpacking each row into one
 * reused buffer and spreading its high bytes over a single channel of the RGBA pixels.
 */
#include "media/picture/psd_rle16.h"

#include <climits>
#include <vector>

#include "media/picture/byte_order.h"
#include "media/picture/psd_layout.h"

namespace pinwall {
namespace {

// An RGB, 16-bit, run-length coded file; nothing for any other.
std::optional<PsdLayout> Layout(const uint8_t* data, size_t size) {
    if (!data || size < 4 || data[0] != '8' || data[1] != 'B' || data[2] != 'P' || data[3] != 'S') return std::nullopt;
    const std::optional<PsdLayout> l = ReadPsdLayout(data, size);
    if (!l || l->version != 1 || l->depth != 16 || l->colourMode != 3 || l->compression != 1) return std::nullopt;
    return l;
}

}  // namespace

bool IsSixteenBitRlePsd(const uint8_t* data, size_t size) { return Layout(data, size).has_value(); }

std::optional<RgbaImage> DecodeSixteenBitRlePsd(const uint8_t* data, size_t size) {
    const std::optional<PsdLayout> layout = Layout(data, size);
    if (!layout) return std::nullopt;
    const PsdLayout& l = *layout;
    if (l.width == 0 || l.height == 0 || l.channels < 3 || l.channels > 56) return std::nullopt;
    const uint64_t pixels = uint64_t(l.width) * l.height;
    if (pixels * 4 > uint64_t(INT_MAX)) return std::nullopt;
    // A table of each row's byte count, per channel, then the planes one after the other.
    const uint64_t table = uint64_t(l.height) * l.channels * 2;
    if (l.pixelData + table > size) return std::nullopt;
    const uint8_t* counts = data + l.pixelData;
    // The table covers all channels of the file, even those past the fourth that are not decoded:
    // 10 rows of 5 channels put the first plane 100 bytes on.
    size_t at = l.pixelData + static_cast<size_t>(table);
    const uint32_t used = l.channels >= 4 ? 4 : 3;
    RgbaImage image;
    image.width = static_cast<int>(l.width);
    image.height = static_cast<int>(l.height);
    image.pixels.resize(static_cast<size_t>(pixels) * 4);
    uint8_t* out = image.pixels.data();
    if (used == 3)
        for (uint64_t i = 0; i < pixels; ++i) out[i * 4 + 3] = 255;
    std::vector<uint8_t> row(size_t(l.width) * 2);
    for (uint32_t c = 0; c < used; ++c) {
        for (uint32_t y = 0; y < l.height; ++y) {
            // Counts are grouped by channel: with 10 rows, row 3 of channel 1 is entry 13, at byte
            // 26.
            const size_t rowBytes = Be16(counts + (size_t(c) * l.height + y) * 2);
            if (at + rowBytes > size) return std::nullopt;
            // PackBits: n < 128 copies n + 1 bytes, n > 128 repeats the next byte 257 - n times.
            size_t filled = 0, read = at;
            const size_t end = at + rowBytes;
            // A count byte of 128 matches neither branch below and is passed over.
            while (filled < row.size() && read < end) {
                const uint8_t n = data[read++];
                if (n < 128) {
                    const size_t count = n + 1u;
                    if (read + count > end || filled + count > row.size()) return std::nullopt;
                    for (size_t k = 0; k < count; ++k) row[filled++] = data[read++];
                } else if (n > 128) {
                    // For example, n = 254 writes the next byte 3 times.
                    const size_t count = 257u - n;
                    if (read >= end || filled + count > row.size()) return std::nullopt;
                    const uint8_t v = data[read++];
                    for (size_t k = 0; k < count; ++k) row[filled++] = v;
                }
            }
            // The buffer still holds the previous row, so a short row must fail here or stale
            // samples would show.
            if (filled != row.size()) return std::nullopt;
            uint8_t* dst = out + (size_t(y) * l.width) * 4 + c;
            for (uint32_t x = 0; x < l.width; ++x) dst[size_t(x) * 4] = row[size_t(x) * 2];  // the high byte
            // Moves by the table's count, so coded bytes left after a full row do not shift the
            // next one.
            at = end;
        }
    }
    return image;
}

}  // namespace pinwall
