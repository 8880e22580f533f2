// Animated GIF decoding: every frame composed at the full logical screen size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/picture/rgba_image.h"

namespace pinwall {

// Frames of an animated GIF and their delays; the two lists have the same length, at least 2.
struct GifAnimation {
    std::vector<RgbaImage> frames;
    std::vector<int32_t> delays;  // milliseconds, each at least 20
};

// The most RGBA bytes all frames of one GIF may take together.
inline constexpr uint64_t kGifDecodeLimit = 0x5fffffff;
// The delay of a frame that gives none, or one below 20 ms.
inline constexpr int32_t kDefaultGifDelayMs = 100;

// Nothing when the bytes are not a GIF with at least two decodable frames, or when
// 4 * width * height * frame count exceeds kGifDecodeLimit; the frames are counted from the
// block structure before any pixel is decoded. The caller then decodes a still picture.
std::optional<GifAnimation> DecodeGif(const uint8_t* data, size_t size);
inline std::optional<GifAnimation> DecodeGif(const std::vector<uint8_t>& bytes) {
    return DecodeGif(bytes.data(), bytes.size());
}

}  // namespace pinwall
