#include "media/picture/raster_check.h"

#include <algorithm>
#include <cstdint>

#include "media/picture/bmp_decode.h"
#include "media/picture/byte_order.h"
#include "media/picture/jpeg_segments.h"
#include "media/picture/picture_kind.h"
#include "media/picture/psd_layout.h"

namespace pinwall {

namespace {

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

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
    if (compression == 1 || compression == 2) return BmpRunsPresent(data, size);
    if (compression != 0 && compression != 3) return true;  // other codings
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

// Photoshop: a 26-byte header, three sections that each start with their length, the compression,
// then the colour channels (and the transparency, when there is one) are read: raw rows of samples,
// or PackBits (2 bytes for at most 128 bytes of a row) after a table of 2 bytes (4 in a large
// document) per row and channel.
bool PsdPresent(const uint8_t* data, size_t size) {
    if (size < 26) return true;
    const std::optional<PsdLayout> layout = ReadPsdLayout(data, size);
    if (!layout) return false;
    const uint64_t channels = layout->channels, height = layout->height, width = layout->width;
    const uint64_t rowBytes = CeilDiv(width * std::max<uint32_t>(layout->depth, 1), 8);
    const uint32_t compression = layout->compression;
    const uint64_t present = size - layout->pixelData;
    const uint64_t colours = std::max<uint32_t>(PsdColourChannels(layout->colourMode), 1);
    const uint64_t read = std::min(channels, colours + (layout->mergedTransparency ? 1 : 0));
    if (compression == 0) return read * height * rowBytes <= present;
    if (compression != 1) return true;  // left to the reader, which refuses it
    const uint64_t countBytes = layout->version == 2 ? 4 : 2;
    return height * channels * countBytes + read * height * CeilDiv(rowBytes, 128) * 2 <= present;
}

// Radiance: text lines up to an empty one, the resolution line "-Y h +X w", then per row either
// four bytes a pixel or a 4-byte row mark and four run-length coded components (2 bytes for at
// most 127 values); rows narrower than 8 or wider than 32767 are always four bytes a pixel.
bool HdrPresent(const uint8_t* data, size_t size) {
    size_t at = 0;
    // The header ends at the first empty line.
    while (at + 1 < size && !(data[at] == '\n' && data[at + 1] == '\n')) ++at;
    if (at + 1 >= size) return true;  // not a header this check reads
    at += 2;
    uint64_t numbers[2] = {0, 0};
    for (uint64_t& n : numbers) {
        while (at < size && data[at] != '\n' && (data[at] < '0' || data[at] > '9')) ++at;
        int digits = 0;
        while (at < size && data[at] >= '0' && data[at] <= '9' && digits < 10)
            n = n * 10 + (data[at++] - '0'), ++digits;
        if (digits == 0) return true;
    }
    while (at < size && data[at] != '\n') ++at;
    if (at >= size) return false;
    ++at;
    const uint64_t height = numbers[0], width = numbers[1], present = size - at;
    if (width < 8 || width >= 32768) return width * height * 4 <= present;
    return height * (4 + 4 * CeilDiv(width, 127) * 2) <= present;
}

// Softimage: a 104-byte header, channel packets of 4 bytes (the first byte says whether another
// follows), then per row each packet's pixels: raw, pure runs (a count byte for at most 255) or
// mixed runs (3 count bytes for at most 65535), each run with one value per channel.
bool PicPresent(const uint8_t* data, size_t size) {
    if (size < 104) return true;
    const uint64_t width = Be16(data + 92), height = Be16(data + 94);
    uint64_t at = 104, row = 0;
    for (int packets = 0; packets < 10; ++packets) {
        if (at + 4 > size) return false;
        const uint8_t chained = data[at], type = data[at + 2], mask = data[at + 3];
        at += 4;
        uint64_t channels = 0;
        for (int bit = 4; bit < 8; ++bit) channels += (mask >> bit) & 1u;  // red 0x80 .. alpha 0x10
        if (type == 0)
            row += width * channels;
        else if (type == 1)
            row += CeilDiv(width, 255) * (1 + channels);
        else
            row += CeilDiv(width, 65535) * (3 + channels);
        if (!chained) break;
    }
    return height * row <= size - at;
}

// JPEG with Huffman coding: whatever the scans, every 8 x 8 block of every component has its DC
// value coded in at least one bit, so the entropy-coded bytes after the frame header hold at least
// one bit per block of the component with the most blocks. Arithmetic coding can code a flat
// picture in far less, so it is left to the decoder.
// Where a JPEG's markers start after its start of image (fill bytes may come first), 0 when the
// bytes do not start like a JPEG.
size_t JpegMarkersStart(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size && data[at] == 0xFF) ++at;
    return at > 0 && at < size && data[at] == 0xD8 ? at + 1 : 0;
}

bool JpegPresent(const uint8_t* data, size_t size) {
    bool present = true;
    WalkJpegSegments(data, size, JpegMarkersStart(data, size), [&](const JpegSegment& s) {
        const uint8_t m = s.marker;
        if (m == 0xDA) return false;  // a scan before any frame: left to the decoder
        if (!IsJpegFrameMarker(m)) return true;
        // The frame header. Arithmetic coding, or a header the decoder refuses, is left to it.
        if (m >= 0xC9 || s.bodySize < 6) return false;
        const uint8_t* body = s.body;
        const uint64_t height = Be16(body + 1), width = Be16(body + 3), components = body[5];
        if (s.bodySize < 6 + 3 * components) return false;
        uint64_t hMax = 1, vMax = 1;
        for (uint64_t c = 0; c < components; ++c) {
            hMax = std::max<uint64_t>(hMax, body[7 + 3 * c] >> 4);
            vMax = std::max<uint64_t>(vMax, body[7 + 3 * c] & 15u);
        }
        uint64_t blocks = 0;
        for (uint64_t c = 0; c < components; ++c) {
            const uint64_t h = std::max<uint64_t>(1, body[7 + 3 * c] >> 4),
                           v = std::max<uint64_t>(1, body[7 + 3 * c] & 15u);
            blocks = std::max(blocks, CeilDiv(CeilDiv(width * h, hMax), 8) * CeilDiv(CeilDiv(height * v, vMax), 8));
        }
        present = CeilDiv(blocks, 8) <= size - s.end;
        return false;
    });
    return present;
}

}  // namespace

bool RasterBytesPresent(const uint8_t* data, size_t size) {
    if (!data || size < 2) return true;
    if (data[0] == 'P' && (data[1] == '5' || data[1] == '6')) return BinaryPnmPresent(data, size);
    if (data[0] == 'B' && data[1] == 'M') return BmpPresent(data, size);
    if (JpegMarkersStart(data, size) > 0) return JpegPresent(data, size);
    if (size >= 4 && data[0] == '8' && data[1] == 'B' && data[2] == 'P' && data[3] == 'S')
        return PsdPresent(data, size);
    if (data[0] == '#' && data[1] == '?') return HdrPresent(data, size);
    if (size >= 92 && data[0] == 0x53 && data[1] == 0x80 && data[2] == 0xF6 && data[3] == 0x34 && data[88] == 'P' &&
        data[89] == 'I' && data[90] == 'C' && data[91] == 'T')
        return PicPresent(data, size);
    // TGA has no signature: only what the picture kind test takes for one is checked.
    if (PictureKindOf(data, size) == ".tga") return TgaPresent(data, size);
    return true;
}

}  // namespace pinwall
