// A picture shared by every item that shows it. The picture loader fills in the rest of the
// record (file bytes, decoded frames, textures, hash, features); the board needs only its size.
#pragma once

#include <cstdint>

namespace vela {

struct ImageAsset {
    // Pixel size; a new Picture item takes it as its board size.
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace vela
