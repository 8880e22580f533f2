// Where a Photoshop file's merged picture lies: its header fields and the offset past the colour,
// resource and layer sections and the compression field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pinwall {

struct PsdLayout {
    uint32_t version = 0, channels = 0, height = 0, width = 0, depth = 0, colourMode = 0, compression = 0;
    size_t pixelData = 0;  // the first byte after the compression field
};

// Nothing when the bytes are shorter than the 26-byte header, or the three sections and the
// compression field run past their end. The signature is the caller's to check.
std::optional<PsdLayout> ReadPsdLayout(const uint8_t* data, size_t size);

}  // namespace pinwall
