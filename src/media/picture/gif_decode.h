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
// Tighter budgets for the frames of one animation, so that decoding, holding and uploading them
// stays well inside a gigabyte and a few seconds: all frames' RGBA bytes together (the driver
// keeps a copy of each frame with its smaller levels, a third more), and the number of frames
// (each frame is a texture of its own; a thousand frames at the shortest delay play 20 s).
inline constexpr uint64_t kGifFramesBudgetBytes = uint64_t(256) << 20;
inline constexpr size_t kMaxGifFrames = 1000;
// The delay of a frame that gives none, or one below 20 ms.
inline constexpr int32_t kDefaultGifDelayMs = 100;

// True when the bytes are a GIF with at least two frames that are too many or too large to play:
// more than kMaxGifFrames, or 4 * width * height * frame count above kGifFramesBudgetBytes. Read
// from the block structure without decoding any pixel.
bool GifTooLargeToPlay(const uint8_t* data, size_t size);

// Nothing when the bytes are not a GIF with at least two decodable frames, or when the animation
// is too large to play (GifTooLargeToPlay); the frames are counted from the block structure before
// any pixel is decoded. The caller then decodes a still picture.
std::optional<GifAnimation> DecodeGif(const uint8_t* data, size_t size);
inline std::optional<GifAnimation> DecodeGif(const std::vector<uint8_t>& bytes) {
    return DecodeGif(bytes.data(), bytes.size());
}

}  // namespace pinwall
