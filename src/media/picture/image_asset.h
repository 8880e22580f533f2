// A picture shared by every item that shows it: the file bytes as they are saved, the pixel
// size, the GPU textures and, for an animated GIF, one texture and one delay per frame.
// Made by MakeImageAsset on any thread; the textures are uploaded, drawn and released by the
// windowed layer on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/gpu_handles.h"
#include "media/picture/picture_features.h"
#include "media/picture/rgba_image.h"
#include "media/texture_retirement.h"

namespace pinwall {

struct ImageAsset {
    // The picture file as stored in the board: the imported file unchanged, or its optimised
    // re-encoding.
    std::vector<uint8_t> bytes;
    // Pixel size; a new Picture item takes it as its board size.
    int32_t width = 0;
    int32_t height = 0;
    // The first frame, kept from decoding until the GPU upload, then freed.
    RgbaImage decoded;
    // Instead of decoded, for an opaque grey picture: a quarter of the memory, and a one-channel
    // texture.
    GreyImage decodedGrey;
    // Texture of the first frame.
    GpuTexture texture;
    // Similarity features of the first frame, computed while decoding.
    PictureFeatures features;
    // ContentHash of bytes with kContentHashSeed.
    uint64_t hash = 0;
    // File the picture came from (UTF-8); empty for pasted pictures.
    std::string sourcePath;
    // The bytes are a re-encoding made by optimisation.
    bool optimised = false;
    // GIF frames 2..n, kept until the GPU upload.
    std::vector<RgbaImage> frames;
    // Textures of frames 2..n.
    std::vector<GpuTexture> frameTextures;
    // One delay per frame in milliseconds, the first frame included.
    std::vector<int32_t> delays;
    // Sum of the delays.
    int32_t durationMs = 0;

    // A still picture whose every pixel is fully opaque (set when it is decoded).
    bool opaque = false;

    // At least two frames and a duration of at least 1 ms. An animated picture is never optimised.
    bool IsAnimated() const { return delays.size() >= 2 && durationMs >= 1; }

    ImageAsset() = default;
    // The textures belong to this one asset: it is shared, never copied.
    ImageAsset(const ImageAsset&) = delete;
    ImageAsset& operator=(const ImageAsset&) = delete;
    // The last owner may let go on any thread; the textures are retired for the main thread.
    ~ImageAsset() {
        RetireTexture(texture.name);
        for (const GpuTexture& t : frameTextures) RetireTexture(t.name);
    }
};

}  // namespace pinwall
