// A video shared by every item that shows it: the whole file in memory (it is saved inside the
// board), its frame size, duration and content hash, the decoder that plays it while it is on a
// board and the texture the main thread uploads its frames to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/gpu_handles.h"
#include "media/texture_retirement.h"
#include "media/video/video_decoder.h"

namespace pinwall {

struct VideoAsset {
    // The complete video file; an asset without it has nothing to save.
    std::shared_ptr<const std::vector<uint8_t>> data;
    // Lower-case file extension such as ".mp4".
    std::string extension;
    // The size the video is shown at: the frame size stretched by its pixel aspect and turned as
    // the file says (a new card takes it). The frames themselves come turned but not stretched.
    int32_t width = 0;
    int32_t height = 0;
    // Seconds; 0 when the file gives none.
    double duration = 0;
    // ContentHash of data with kContentHashSeed.
    uint64_t hash = 0;
    // Exists while the asset is on a board (StartDecoder).
    std::unique_ptr<VideoDecoder> decoder;
    // The newest uploaded frame (main thread).
    GpuTexture texture;

    VideoAsset() = default;
    VideoAsset(const VideoAsset&) = delete;
    VideoAsset& operator=(const VideoAsset&) = delete;
    // The last holder may let go on any thread: the decoder is stopped and joined here, and the
    // texture is left to the main thread to delete.
    ~VideoAsset() {
        decoder.reset();
        RetireTexture(texture.name);
    }
};

// True when the asset holds its file data.
inline bool HoldsFileData(const VideoAsset& asset) { return asset.data && !asset.data->empty(); }

}  // namespace pinwall
