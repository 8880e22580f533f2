// Bounds-checked little-endian reading over one buffer, for every stored format.
// A read that would pass the end, or a length or count whose bytes are not there, clears the
// sticky ok flag and yields zero or empty; once ok is false every further read yields zero or
// empty, so loops stop at their next check of ok. The buffer is never copied; strings and
// blobs are copied out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

struct ByteReader {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
    bool ok = true;

    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> data) : bytes(data) {}

    // Bytes not yet read; 0 once ok is false.
    size_t Left() const { return ok ? bytes.size() - pos : 0; }
    // Bytes read so far.
    size_t Consumed() const { return pos; }
    void Fail() { ok = false; }

    uint8_t U8();
    uint32_t U32();
    uint64_t U64();
    int32_t I32();
    // The stored value, which may be infinite or NaN.
    float RawF32();
    // The stored value with infinity and NaN replaced by 0.
    float F32();
    // A u8; anything but 0 is true.
    bool Bool();
    // Four f32 (red, green, blue, alpha), each through F32.
    Rgba Colour();
    // u32 byte length, then the bytes.
    std::string String();
    // u64 byte length, then the bytes.
    std::vector<uint8_t> Blob();
    // The same, as a view into the buffer.
    std::span<const uint8_t> BlobView();
    // The next n bytes as a view into the buffer; empty (and ok cleared) when they are not there.
    std::span<const uint8_t> Take(uint64_t n);
    // Copies n bytes into out; false (ok cleared, out untouched) when they are not there.
    bool Read(void* out, uint64_t n);
    bool Skip(uint64_t n);
    // Whether count elements of elementSize bytes each are still there; clears ok when not.
    // Call before allocating room for them.
    bool Holds(uint64_t count, uint64_t elementSize);
    // How many of count elements of at least minElementSize bytes the remaining bytes can hold:
    // the most worth reserving room for before reading them one by one.
    size_t Reservable(uint64_t count, uint64_t minElementSize) const;
};

}  // namespace pinwall
