// A walk over the block structure of a GIF file that reads no pixel data: the logical screen and
// one entry per image descriptor, so that the cost of decoding every frame is known in advance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pinwall {

struct GifStructure {
    int width = 0, height = 0;  // logical screen
    // One entry per image descriptor reached, in file order: the delay of its graphic control
    // extension in milliseconds, or -1 when the frame has none.
    std::vector<int32_t> delays;
};

// Nothing when the bytes do not start with a GIF87a/GIF89a header and logical screen descriptor.
// Never reads past the end; a truncated or malformed block ends the walk. The walk follows the
// blocks exactly as the decoder reads them, so the number of entries is never below the number of
// frames the decoder can produce: a frame whose descriptor is reached counts even when its data
// turns out to be broken.
std::optional<GifStructure> ScanGif(const uint8_t* data, size_t size);

}  // namespace pinwall
