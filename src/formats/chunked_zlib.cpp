/*
 * Packing walks the parts as one long run, cuts it into fixed-size slices and deflates each into
 * its own zlib stream, passing the output to a sink through a small buffer. A slice's packed
 * length is unknown until its stream ends, so a zero is written first and patched afterwards,
 * which is why the sink must support Patch as well as Write. Unpacking reads the same headers
 * through ByteReader and inflates each slice through a fixed window, checking the claimed lengths
 * before bytes are passed on.
 */
#include "formats/chunked_zlib.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"

namespace pinwall {

bool PackChunkedZlib(std::span<const std::span<const uint8_t>> parts, ByteSink& sink) {
    uint64_t total = 0;
    for (const auto& part : parts) total += part.size();
    // Rounds up: 40 MiB makes 2 chunks, and an empty input makes 0, leaving only the count in the
    // output.
    const uint64_t chunkCount = (total + kZlibChunkBytes - 1) / kZlibChunkBytes;
    ByteWriter head;
    head.U32(static_cast<uint32_t>(chunkCount));
    if (!sink.Write(head.out)) return false;

    // The position in the parts lives outside the chunk loop, so each chunk goes on where the one
    // before stopped.
    size_t partIndex = 0, partOffset = 0;
    std::vector<uint8_t> out(size_t(256) << 10);
    for (uint64_t chunk = 0; chunk < chunkCount; ++chunk) {
        // The last chunk takes what remains: for 40 MiB the lengths are 32 MiB and 8 MiB.
        const uint64_t rawLength = std::min(kZlibChunkBytes, total - chunk * kZlibChunkBytes);
        ByteWriter lengths;
        lengths.U32(static_cast<uint32_t>(rawLength));
        lengths.U32(0);  // the packed length, known once the stream is done
        // Size() is taken before the eight header bytes are written, so adding 4 steps over the
        // raw length to the packed one.
        const uint64_t packedLengthAt = sink.Size() + 4;
        if (!sink.Write(lengths.out)) return false;

        // One zlib stream over the slice, which may span the end of one part and the start of
        // the next, fed from where the parts lie and written out as it is made.
        z_stream z{};
        if (deflateInit(&z, kZlibLevel) != Z_OK) return false;
        uint64_t left = rawLength, packedLength = 0;
        bool ok = true;
        while (ok) {
            // New input is set only when zlib has used up the previous piece; replacing it earlier
            // would lose bytes.
            if (z.avail_in == 0 && left > 0) {
                // A loop, because several empty parts may follow one another.
                while (partIndex < parts.size() && partOffset == parts[partIndex].size()) {
                    ++partIndex;
                    partOffset = 0;
                }
                if (partIndex == parts.size()) {
                    ok = false;
                    break;
                }
                const auto& part = parts[partIndex];
                const uint64_t n = std::min<uint64_t>({left, part.size() - partOffset, uint64_t(1) << 30});
                z.next_in = const_cast<Bytef*>(part.data() + partOffset);
                z.avail_in = static_cast<uInt>(n);
                partOffset += n;
                left -= n;
            }
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            // Z_FINISH starts once the slice's last input is handed over and is repeated until the
            // stream ends, as zlib requires.
            const int status = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            const size_t made = out.size() - z.avail_out;
            if (made > 0) {
                ok = sink.Write(std::span<const uint8_t>(out.data(), made));
                packedLength += made;
            }
            if (status == Z_STREAM_END) break;
            // Z_BUF_ERROR only says that this call could make no progress; the next round brings
            // fresh output room.
            if (status != Z_OK && status != Z_BUF_ERROR) ok = false;
        }
        // Failures inside the loop leave it instead of returning, so zlib's state is released here
        // on those paths too.
        deflateEnd(&z);
        if (!ok || packedLength > UINT32_MAX) return false;
        ByteWriter packed;
        packed.U32(static_cast<uint32_t>(packedLength));
        if (!sink.Patch(packedLengthAt, packed.out)) return false;
    }
    return true;
}

std::vector<uint8_t> PackChunkedZlib(std::span<const std::span<const uint8_t>> parts) {
    MemorySink sink;
    // A partly written result is dropped. Success holds at least the chunk count, so an empty
    // vector can only mean failure.
    if (!PackChunkedZlib(parts, sink)) return {};
    return std::move(sink.out);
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
        // Checked before the bytes reach sink. As produced never exceeds rawLength, the
        // subtraction cannot wrap.
        if (got > rawLength - produced) break;  // more than the chunk claims
        produced += got;
        if (got > 0 && !sink(std::span<const uint8_t>(window, got))) break;
        if (status == Z_STREAM_END) {
            // Z_STREAM_END also means that the Adler-32 matched, so only the length is left to
            // compare.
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

uint64_t ChunkedZlibMostBytes(uint64_t rawBytes) {
    uint64_t packed = 4;
    // Adds, for each chunk, its 8 header bytes and zlib's own upper bound for that length; 0 raw
    // bytes give just the 4-byte count.
    for (uint64_t at = 0; at < rawBytes; at += kZlibChunkBytes)
        packed += 8 + compressBound(static_cast<uLong>(std::min(kZlibChunkBytes, rawBytes - at)));
    return packed;
}

bool UnpackChunkedZlib(std::span<const uint8_t> stored, uint64_t rawSize,
                       const std::function<bool(std::span<const uint8_t>)>& sink) {
    ByteReader r(stored);
    const uint32_t chunkCount = r.U32();
    // Each chunk needs at least its 8 header bytes, so an impossible count is refused before the
    // loop.
    if (!r.Holds(chunkCount, 8)) return false;
    uint64_t total = 0;
    for (uint32_t i = 0; i < chunkCount; ++i) {
        const uint32_t rawLength = r.U32();
        const uint32_t packedLength = r.U32();
        std::span<const uint8_t> packed = r.Take(packedLength);
        // This test keeps total at or below rawSize, so the subtraction cannot wrap.
        if (!r.ok || rawLength > rawSize - total) return false;
        // Pieces may have reached sink before a failure shows, so on false the caller must discard
        // what it received.
        if (!InflateChunk(packed, rawLength, sink)) return false;
        total += rawLength;
    }
    return r.ok && total == rawSize;
}

}  // namespace pinwall
