// A video shared by every item that shows it. The video loader fills in the rest of the record
// (hash, duration, decoder, texture); the board needs the frame size and the file data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vela {

struct VideoAsset {
    // The complete video file; an asset without it has nothing to save.
    std::shared_ptr<const std::vector<uint8_t>> data;
    // Lower-case file extension such as ".mp4".
    std::string extension;
    // Visible frame size.
    int32_t width = 0;
    int32_t height = 0;
};

// True when the asset holds its file data.
inline bool HoldsFileData(const VideoAsset& asset) { return asset.data && !asset.data->empty(); }

}  // namespace vela
