// How a linear high-dynamic-range sample is shown on the board: the mapping the Radiance HDR
// reader applies (gamma 1/2.2 at scale 1, clamped), so that OpenEXR and .hdr pictures with the
// same light show the same 8-bit colours.
#pragma once

#include <cmath>
#include <cstdint>

namespace pinwall {

// A colour channel: pow(v, 1 / 2.2) * 255 + 0.5, clamped to 0..255 and truncated. Negative or
// not-a-number samples are black.
inline uint8_t ToneMapHdrColour(float v) {
    if (!(v > 0.0f)) return 0;
    float z = static_cast<float>(std::pow(static_cast<double>(v), static_cast<double>(1.0f / 2.2f))) * 255.0f + 0.5f;
    if (!(z < 255.0f)) z = 255.0f;
    return static_cast<uint8_t>(static_cast<int>(z));
}

// Alpha is linear: v * 255 + 0.5, clamped and truncated.
inline uint8_t ToneMapHdrAlpha(float v) {
    if (!(v > 0.0f)) return 0;
    float z = v * 255.0f + 0.5f;
    if (!(z < 255.0f)) z = 255.0f;
    return static_cast<uint8_t>(static_cast<int>(z));
}

}  // namespace pinwall
