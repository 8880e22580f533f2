#include "media/picture/png_stream.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "media/picture/byte_order.h"

namespace pinwall {

namespace {

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

struct Chunk {
    size_t at = 0;  // offset of the length field
    uint32_t length = 0;
    const uint8_t* type = nullptr;
    const uint8_t* body = nullptr;
};

// Needs size to be at least 8, since size - at would wrap below that; the caller's signature check
// ensures it. The chunks point into data, so they are valid only as long as it is.
std::vector<Chunk> Chunks(const uint8_t* data, size_t size) {
    std::vector<Chunk> chunks;
    size_t at = 8;
    // 12 bytes are the length, type and CRC fields around a body. A chunk that runs past the end
    // of the data is dropped along with what follows.
    while (size - at >= 12) {
        const uint32_t length = Be32(data + at);
        if (length > size - at - 12) break;
        chunks.push_back({at, length, data + at + 4, data + at + 8});
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
        at += 12 + size_t(length);
    }
    return chunks;
}

// The bytes of the filtered rows: one filter byte and the packed samples of each row, for each of
// the seven interlace passes when the picture is interlaced.
std::optional<uint64_t> RowBytes(const uint8_t* header) {
    const uint64_t width = Be32(header), height = Be32(header + 4);
    const unsigned depth = header[8], colourType = header[9], interlace = header[12];
    unsigned channels = 0;
    // Channels stored for each pixel; a palette picture (3) stores just an index.
    switch (colourType) {
        case 0:
            channels = 1;
            break;
        case 2:
            channels = 3;
            break;
        case 3:
            channels = 1;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            return std::nullopt;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return std::nullopt;
    const uint64_t bits = uint64_t(channels) * depth;
    // Each row is rounded up to whole bytes and has one filter byte: 10 x 4 at 24 bits takes 4 *
    // (1 + 30) = 124. A pass without columns or rows has no filter bytes either.
    auto pass = [bits](uint64_t w, uint64_t h) -> uint64_t { return w && h ? h * (1 + (w * bits + 7) / 8) : 0; };
    if (interlace == 0) return pass(width, height);
    // Each entry holds the first column, first row, column step and row step of a pass. At width 5
    // the second pass has (5 - 4 + 7) / 8 = 1 column; at width 4 it has none and is left out.
    static const uint64_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : kPasses) {
        const uint64_t w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const uint64_t h = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        total += pass(w, h);
    }
    return total;
}

// Frees zlib's state on each return path of Inflate, but only when the setup succeeded.
struct Inflater {
    z_stream z{};
    bool ready = false;
    // Negative window bits tell zlib to expect raw deflate data without header or checksum.
    explicit Inflater(bool raw) { ready = inflateInit2(&z, raw ? -15 : 15) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
};

enum class Outcome { Ended, Short, Longer, Failed };

// Inflates the stream formed by the chunks' bodies into out (when given, rowBytes long) or a
// scratch area, stopping once more than rowBytes come out.
Outcome Inflate(const std::vector<const Chunk*>& parts, bool raw, uint64_t rowBytes, uint8_t* out) {
    Inflater inflater(raw);
    if (!inflater.ready) return Outcome::Failed;
    z_stream& z = inflater.z;
    uint8_t scratch[1 << 16];
    uint64_t produced = 0;
    // The z_stream is kept from one chunk to the next, because chunk borders may cut the
    // compressed data anywhere.
    for (const Chunk* part : parts) {
        z.next_in = const_cast<Bytef*>(part->body);
        z.avail_in = part->length;
        // A full output area may mean that zlib holds back more, so the loop also goes on when the
        // input is used up.
        do {
            uInt room = 0;
            if (out) {
                const uint64_t left = rowBytes - produced;
                if (left == 0) return Outcome::Longer;  // only reached when trimming: full
                // avail_out is narrower than the 64-bit count, so large pictures are inflated in
                // steps of at most 1 GiB.
                room = static_cast<uInt>(std::min<uint64_t>(left, 1u << 30));
                z.next_out = out + produced;
            } else {
                // The same area is overwritten each round; only the count matters, so memory use
                // does not grow with the stream.
                room = sizeof scratch;
                z.next_out = scratch;
            }
            z.avail_out = room;
            const int result = inflate(&z, Z_NO_FLUSH);
            produced += room - z.avail_out;
            if (produced > rowBytes) return Outcome::Longer;
            if (result == Z_STREAM_END) return produced == rowBytes ? Outcome::Ended : Outcome::Short;
            if (result == Z_BUF_ERROR) break;  // needs the next chunk's bytes
            if (result != Z_OK) return Outcome::Failed;
        } while (z.avail_in > 0 || z.avail_out == 0);
    }
    // The input ended without the stream's end mark. That is accepted as long as all the rows came
    // out.
    return produced < rowBytes ? Outcome::Short : Outcome::Ended;
}

}  // namespace

PngStreamCheck CheckPngStream(const uint8_t* data, size_t size, std::vector<uint8_t>& trimmed) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    trimmed.clear();
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return PngStreamCheck::Fits;
    const std::vector<Chunk> chunks = Chunks(data, size);
    // Files made for one phone maker's decoder start with a CgBI chunk and hold a raw deflate
    // stream without the zlib wrapper.
    size_t first = 0;
    const bool raw = !chunks.empty() && std::memcmp(chunks[0].type, "CgBI", 4) == 0;
    if (raw) first = 1;
    if (chunks.size() <= first || std::memcmp(chunks[first].type, "IHDR", 4) != 0 || chunks[first].length != 13)
        return PngStreamCheck::Fits;
    const std::optional<uint64_t> rowBytes = RowBytes(chunks[first].body);
    if (!rowBytes) return PngStreamCheck::Fits;
    std::vector<const Chunk*> parts;
    for (const Chunk& c : chunks) {
        if (std::memcmp(c.type, "IDAT", 4) == 0) parts.push_back(&c);
    }
    if (parts.empty()) return PngStreamCheck::Fits;

    switch (Inflate(parts, raw, *rowBytes, nullptr)) {
        case Outcome::Ended:
        case Outcome::Failed:  // the decoder reports its own error
            return PngStreamCheck::Fits;
        case Outcome::Short:
            return PngStreamCheck::Broken;
        case Outcome::Longer:
            break;
    }

    // Only the rows, compressed again, in one IDAT chunk where the first one stood.
    std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[*rowBytes]);
    if (!rows || Inflate(parts, raw, *rowBytes, rows.get()) != Outcome::Longer) return PngStreamCheck::Broken;
    uLongf packedSize = compressBound(static_cast<uLong>(*rowBytes));
    std::vector<uint8_t> packed(packedSize);
    int packedOk = Z_OK;
    if (raw) {
        z_stream z{};
        packedOk = deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (packedOk == Z_OK) {
            z.next_in = rows.get();
            z.avail_in = static_cast<uInt>(*rowBytes);
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(packed.size());
            packedOk = deflate(&z, Z_FINISH) == Z_STREAM_END ? Z_OK : Z_BUF_ERROR;
            packedSize = z.total_out;
            deflateEnd(&z);
        }
    } else {
        packedOk = compress2(packed.data(), &packedSize, rows.get(), static_cast<uLong>(*rowBytes), 1);
    }
    if (packedOk != Z_OK || packedSize > 0x7fffffffu) return PngStreamCheck::Broken;
    rows.reset();

    trimmed.assign(data, data + 8);
    bool written = false;
    for (const Chunk& c : chunks) {
        if (std::memcmp(c.type, "IDAT", 4) != 0) {
            trimmed.insert(trimmed.end(), data + c.at, data + c.at + 12 + size_t(c.length));
            continue;
        }
        if (written) continue;
        written = true;
        PutBe32(trimmed, static_cast<uint32_t>(packedSize));
        const size_t typeAt = trimmed.size();
        trimmed.insert(trimmed.end(), c.type, c.type + 4);
        trimmed.insert(trimmed.end(), packed.data(), packed.data() + packedSize);
        PutBe32(trimmed, static_cast<uint32_t>(crc32(0, trimmed.data() + typeAt, static_cast<uInt>(4 + packedSize))));
    }
    return PngStreamCheck::Trimmed;
}

}  // namespace pinwall
