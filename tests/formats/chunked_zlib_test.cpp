// Packed model geometry: 32 MiB slices of zlib streams.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "formats/byte_writer.h"
#include "formats/chunked_zlib.h"

namespace pinwall {
namespace {

std::vector<uint8_t> Unpack(std::span<const uint8_t> stored, uint64_t rawSize, bool& ok) {
    std::vector<uint8_t> out;
    // The pieces are joined in the order they arrive, and returning true accepts each one. After a
    // failure the result may hold the bytes delivered before it, so callers look at ok first.
    ok = UnpackChunkedZlib(stored, rawSize, [&](std::span<const uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
        return true;
    });
    return out;
}

std::vector<uint8_t> Zlib(const std::vector<uint8_t>& raw, int level) {
    // compressBound gives the largest size the stream can take. compress2 then replaces length
    // with the real one, and the buffer is cut to it.
    uLongf length = compressBound(raw.size());
    std::vector<uint8_t> out(length);
    EXPECT_EQ(compress2(out.data(), &length, raw.data(), raw.size(), level), Z_OK);
    out.resize(length);
    return out;
}

// Chunks given as (claimed raw length, stream).
std::vector<uint8_t> Chunks(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks) {
    ByteWriter w;
    // Layout: the number of chunks, then for each its raw length, its stored length and its
    // stream. The raw length is taken from the caller, so a test can claim a wrong one.
    w.U32(uint32_t(chunks.size()));
    for (const auto& [raw, stream] : chunks) {
        w.U32(raw);
        w.U32(uint32_t(stream.size()));
        w.Bytes(stream.data(), stream.size());
    }
    return w.out;
}

TEST(ChunkedZlibTest, RunsOver32MiBSplitIntoFullSlicesAcrossParts) {
    // The total is 1000 bytes over one slice. The first slice takes all of a and 100 bytes of b,
    // so the cut falls inside the second part.
    std::vector<uint8_t> a(kZlibChunkBytes - 100), b(1100);
    for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t((i * 7) >> 5);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i);
    const std::span<const uint8_t> parts[2] = {a, b};
    const std::vector<uint8_t> packed = PackChunkedZlib(parts);
    ASSERT_FALSE(packed.empty());
    uint32_t count = 0, firstRaw = 0;
    std::memcpy(&count, packed.data(), 4);
    std::memcpy(&firstRaw, packed.data() + 4, 4);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(firstRaw, kZlibChunkBytes);
    // Streamed from the parts where they lie, each slice is the very stream one call of zlib
    // makes of the gathered slice: files written before and after are the same bytes.
    std::vector<uint8_t> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    const std::vector<uint8_t> first(joined.begin(), joined.begin() + kZlibChunkBytes);
    const std::vector<uint8_t> second(joined.begin() + kZlibChunkBytes, joined.end());
    EXPECT_TRUE(packed == Chunks({{uint32_t(kZlibChunkBytes), Zlib(first, kZlibLevel)},
                                  {uint32_t(second.size()), Zlib(second, kZlibLevel)}}));

    bool ok = false;
    const std::vector<uint8_t> raw = Unpack(packed, a.size() + b.size(), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(raw.size(), a.size() + b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), raw.begin()));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), raw.begin() + a.size()));
}

TEST(ChunkedZlibTest, AnyValidStreamsAreReadAndInconsistentOnesRefused) {
    const std::vector<uint8_t> x = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, y = {42, 42, 42, 42, 42, 42, 42};
    std::vector<uint8_t> xy = x;
    xy.insert(xy.end(), y.begin(), y.end());
    std::vector<uint8_t> badChecksum = Zlib(x, 6);
    // A zlib stream ends with a four-byte checksum. Flipping one bit there leaves the data intact,
    // so only the checksum test can catch it.
    badChecksum.back() ^= 1;
    std::vector<uint8_t> cut = Zlib(x, 6);
    // Three of the four checksum bytes go, so the data is complete but the stream never reaches
    // its end.
    cut.resize(cut.size() - 3);

    struct Case {
        const char* name;
        std::vector<uint8_t> stored;
        uint64_t rawSize;
        bool ok;
    };
    // In the shorter and longer rows the claims still add up to 17 (11 + 6 and 9 + 8), so only
    // comparing each stream with its own claim finds the error.
    const Case cases[] = {
        {"small chunks, other levels, an empty one", Chunks({{10, Zlib(x, 9)}, {0, Zlib({}, 1)}, {7, Zlib(y, 0)}}), 17,
         true},
        {"no chunks for no bytes", Chunks({}), 0, true},
        {"a chunk shorter than it claims", Chunks({{11, Zlib(x, 6)}, {6, Zlib(y, 6)}}), 17, false},
        {"a chunk longer than it claims", Chunks({{9, Zlib(x, 6)}, {8, Zlib(y, 6)}}), 17, false},
        {"lengths that do not add up", Chunks({{10, Zlib(x, 6)}}), 17, false},
        {"lengths past the total", Chunks({{10, Zlib(x, 6)}, {7, Zlib(y, 6)}}), 12, false},
        {"a damaged checksum", Chunks({{10, badChecksum}}), 10, false},
        {"a stream cut short", Chunks({{10, cut}}), 10, false},
        {"raw bytes instead of a stream", Chunks({{10, x}}), 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        const std::vector<uint8_t> raw = Unpack(c.stored, c.rawSize, ok);
        EXPECT_EQ(ok, c.ok);
        // The row without chunks is also valid but has nothing to compare, hence the test on 17.
        if (c.ok && c.rawSize == 17) EXPECT_EQ(raw, xy);
    }
}

}  // namespace
}  // namespace pinwall
