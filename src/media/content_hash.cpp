/*
 * Folds the input into one 64-bit state, eight bytes at a time, then adds the leftover bytes and
 * mixes the result once more.
 */
#include "media/content_hash.h"

#include <bit>

namespace pinwall {

namespace {

constexpr uint64_t kMixA = 0xff51afd7ed558ccdull;
constexpr uint64_t kMixB = 0xc4ceb9fe1a85ec53ull;

// Up to 8 bytes as a little-endian word, zero-padded.
uint64_t LittleEndianWord(const uint8_t* p, size_t count) {
    uint64_t word = 0;
    // Widened before the shift, since a promoted byte is only an int and shifts reach 56 bits.
    for (size_t i = 0; i < count; ++i) word |= static_cast<uint64_t>(p[i]) << (8 * i);
    return word;
}

}  // namespace

uint64_t ContentHash(const uint8_t* data, size_t size, uint64_t seed) {
    // The size is part of the starting state because the tail is zero-padded: the bytes 1 and 1, 0
    // both give the tail word 1.
    uint64_t a = seed ^ (static_cast<uint64_t>(size) * kContentHashSeed);
    const size_t words = size / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t h = LittleEndianWord(data + i * 8, 8) * kMixA;
        h = (h ^ (h >> 32) ^ a) * kMixB;
        a = std::rotl(h, 27);
    }
    const size_t tail = size % 8;
    if (tail) a ^= LittleEndianWord(data + words * 8, tail) * kMixA;
    const uint64_t b = ((a >> 33) ^ a) * kMixA;
    return b ^ (b >> 33);
}

}  // namespace pinwall
