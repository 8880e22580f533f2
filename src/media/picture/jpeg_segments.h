// Walking the marker segments at the head of a JPEG file, up to its first scan.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pinwall {

// A marker segment with a length: its marker, the bytes after the length field, and the offset
// just past the segment.
struct JpegSegment {
    uint8_t marker = 0;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
    size_t end = 0;
};

// A start-of-frame marker: SOF0 to SOF15 but DHT, JPG and DAC, which share the range.
inline bool IsJpegFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// How a walk ended: at the first start of scan, at the end of the bytes between two segments,
// because the visitor asked to stop, or at bytes that are no marker sequence (an end of image, a
// length that runs past the bytes, stray bytes up to the end).
enum class JpegWalk { Scan, Ended, Stopped, Broken };

// Visits each segment with a length from offset at (just past the start of image) up to and
// including the first start of scan. Fill bytes before a marker and markers without a length
// (restart markers, TEM, a repeated start of image) are passed over, and so are stray bytes before
// a marker, as libjpeg passes over them with a warning. visit returns false to stop.
template <typename Visit>
JpegWalk WalkJpegSegments(const uint8_t* data, size_t size, size_t at, Visit&& visit) {
    while (at < size) {
        while (at < size && data[at] != 0xFF) ++at;  // stray bytes
        while (at < size && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= size) return JpegWalk::Broken;
        const uint8_t m = data[at++];
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length
        if (m == 0xD9 || size - at < 2) return JpegWalk::Broken;
        const size_t length = (size_t(data[at]) << 8) | data[at + 1];
        if (length < 2 || length > size - at) return JpegWalk::Broken;
        const JpegSegment segment{m, data + at + 2, length - 2, at + length};
        if (!visit(segment)) return JpegWalk::Stopped;
        if (m == 0xDA) return JpegWalk::Scan;
        at += length;
    }
    return JpegWalk::Ended;
}

}  // namespace pinwall
