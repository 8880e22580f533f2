// Little-endian writing into a growing byte vector, the counterpart of ByteReader.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

// Every call appends to the end of out and nothing is aligned or tagged, so fields must be written
// in exactly the order and widths in which they will be read.
struct ByteWriter {
    std::vector<uint8_t> out;

    void U8(uint8_t v) { out.push_back(v); }
    void U32(uint32_t v) { Little(v, 4); }
    void U64(uint64_t v) { Little(v, 8); }
    void I32(int32_t v) { Little(static_cast<uint32_t>(v), 4); }
    void F32(float v) {
        uint32_t bits;
        // The bit pattern is kept, so NaN and infinity are stored as they are; RawF32 returns them
        // and F32 turns them into 0.
        std::memcpy(&bits, &v, sizeof bits);
        Little(bits, 4);
    }
    void Bool(bool v) { out.push_back(v ? 1 : 0); }
    void Colour(const Rgba& c) {
        F32(c.r);
        F32(c.g);
        F32(c.b);
        F32(c.a);
    }
    void Bytes(const void* data, size_t size) {
        // Returning early lets an empty range pass a null pointer.
        if (size == 0) return;
        const auto* p = static_cast<const uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
    // u32 byte length, then the bytes.
    void String(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    // u64 byte length, then the bytes.
    void Blob(std::span<const uint8_t> b) {
        U64(b.size());
        Bytes(b.data(), b.size());
    }
    void Blob(std::string_view b) {
        U64(b.size());
        Bytes(b.data(), b.size());
    }
    // u32 count, then the floats.
    void FloatList(const std::vector<float>& list) {
        U32(static_cast<uint32_t>(list.size()));
        for (float v : list) F32(v);
    }

private:
    // Pushes the lowest byte first: Little(513, 4) appends 01 02 00 00. A size above 8 would shift
    // by 64 bits or more, which is undefined.
    void Little(uint64_t v, int size) {
        for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

}  // namespace pinwall
