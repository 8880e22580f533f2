#include "formats/chunked_zlib.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"

namespace pinwall {

std::vector<uint8_t> PackChunkedZlib(std::span<const std::span<const uint8_t>> parts) {
    uint64_t total = 0;
    for (const auto& part : parts) total += part.size();
    const uint64_t chunkCount = (total + kZlibChunkBytes - 1) / kZlibChunkBytes;
    ByteWriter w;
    w.U32(static_cast<uint32_t>(chunkCount));

    size_t partIndex = 0, partOffset = 0;
    std::vector<uint8_t> slice;
    std::vector<uint8_t> packed;
    for (uint64_t chunk = 0; chunk < chunkCount; ++chunk) {
        const uint64_t rawLength = std::min(kZlibChunkBytes, total - chunk * kZlibChunkBytes);
        // Gather the slice; it may span the end of one part and the start of the next.
        slice.resize(static_cast<size_t>(rawLength));
        size_t filled = 0;
        while (filled < slice.size()) {
            const auto& part = parts[partIndex];
            const size_t n = std::min(slice.size() - filled, part.size() - partOffset);
            if (n > 0) std::memcpy(slice.data() + filled, part.data() + partOffset, n);
            filled += n;
            partOffset += n;
            if (partOffset == part.size()) {
                ++partIndex;
                partOffset = 0;
            }
        }
        uLongf packedLength = compressBound(static_cast<uLong>(rawLength));
        packed.resize(packedLength);
        if (compress2(packed.data(), &packedLength, slice.data(), static_cast<uLong>(rawLength), kZlibLevel) != Z_OK)
            return {};
        w.U32(static_cast<uint32_t>(rawLength));
        w.U32(static_cast<uint32_t>(packedLength));
        w.Bytes(packed.data(), packedLength);
    }
    return std::move(w.out);
}

namespace {

// Inflates one zlib stream that must produce exactly rawLength bytes.
bool InflateChunk(std::span<const uint8_t> in, uint64_t rawLength,
                  const std::function<bool(std::span<const uint8_t>)>& sink) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    uint8_t window[1 << 16];
    uint64_t produced = 0;
    bool good = false;
    for (;;) {
        z.next_out = window;
        z.avail_out = sizeof window;
        const int status = inflate(&z, Z_NO_FLUSH);
        const size_t got = sizeof window - z.avail_out;
        if (got > rawLength - produced) break;  // more than the chunk claims
        produced += got;
        if (got > 0 && !sink(std::span<const uint8_t>(window, got))) break;
        if (status == Z_STREAM_END) {
            good = produced == rawLength;
            break;
        }
        if (status != Z_OK) break;               // damaged stream
        if (got == 0 && z.avail_in == 0) break;  // the stream stops short
    }
    inflateEnd(&z);
    return good;
}

}  // namespace

bool UnpackChunkedZlib(std::span<const uint8_t> stored, uint64_t rawSize,
                       const std::function<bool(std::span<const uint8_t>)>& sink) {
    ByteReader r(stored);
    const uint32_t chunkCount = r.U32();
    if (!r.Holds(chunkCount, 8)) return false;
    uint64_t total = 0;
    for (uint32_t i = 0; i < chunkCount; ++i) {
        const uint32_t rawLength = r.U32();
        const uint32_t packedLength = r.U32();
        std::span<const uint8_t> packed = r.Take(packedLength);
        if (!r.ok || rawLength > rawSize - total) return false;
        if (!InflateChunk(packed, rawLength, sink)) return false;
        total += rawLength;
    }
    return r.ok && total == rawSize;
}

}  // namespace pinwall
