// Where a Photoshop file's merged picture lies: its header fields, its colour and resource
// sections, whether the merged picture carries transparency, and the offset past the three
// sections and the compression field. Both the common format (version 1) and the large document
// format (version 2, whose section and row lengths are longer) are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pinwall {

struct PsdLayout {
    uint32_t version = 0, channels = 0, height = 0, width = 0, depth = 0, colourMode = 0, compression = 0;
    size_t colourData = 0, colourDataSize = 0;  // the colour mode section (an indexed picture's palette)
    size_t resources = 0, resourcesSize = 0;    // the image resource section
    // The layer count is negative when the first channel past the colours holds the merged
    // picture's transparency; any other further channel is a saved selection or a spot colour.
    bool mergedTransparency = false;
    size_t pixelData = 0;  // the first byte after the compression field
};

// Nothing when the bytes are shorter than the 26-byte header, or the three sections and the
// compression field run past their end. The signature is the caller's to check.
std::optional<PsdLayout> ReadPsdLayout(const uint8_t* data, size_t size);

// The colour channels of a colour mode (1 for bitmap, grey, indexed and duotone, 3 for RGB and
// Lab, 4 for CMYK), 0 for a mode without a fixed number (multichannel) or an unknown one.
uint32_t PsdColourChannels(uint32_t colourMode);

}  // namespace pinwall
