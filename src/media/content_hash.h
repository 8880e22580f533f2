// A fast 64-bit hash over file bytes, used to find identical pictures, videos and models.
// For equality tests only; not a checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pinwall {

inline constexpr uint64_t kContentHashSeed = 0x9e3779b97f4a7c15ull;

uint64_t ContentHash(const uint8_t* data, size_t size, uint64_t seed);
inline uint64_t ContentHash(const std::vector<uint8_t>& bytes, uint64_t seed) {
    return ContentHash(bytes.data(), bytes.size(), seed);
}

}  // namespace pinwall
