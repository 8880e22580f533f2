#pragma once

#include <cstdint>
#include <vector>

namespace vela {

// Encodes tightly packed RGBA pixels (top row first) as PNG. Empty on failure.
std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height);

}  // namespace vela
