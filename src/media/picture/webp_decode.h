// WebP pictures through libwebp: still pictures, and animations played like GIFs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/picture/gif_decode.h"
#include "media/picture/picture_decode.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

// The canvas size from the header; nothing when it is not a WebP or its RIFF size claims more
// bytes than are present.
std::optional<PixelSize> WebpSize(const uint8_t* data, size_t size);

// True when the header announces an animation.
bool IsAnimatedWebp(const uint8_t* data, size_t size);

// A still WebP, or the first frame of an animated one.
std::optional<RgbaImage> DecodeWebp(const uint8_t* data, size_t size);

// True when the bytes are an animated WebP with more frames or frame bytes than a GIF may play
// (gif_decode.h), read from the header without decoding any pixel.
bool WebpTooLargeToPlay(const uint8_t* data, size_t size);

// Every frame of an animated WebP composed on its canvas, with its delay (at least 20 ms, as a
// GIF's). Nothing when there are fewer than two frames, the animation is too large to play, or a
// frame cannot be decoded.
std::optional<GifAnimation> DecodeWebpAnimation(const uint8_t* data, size_t size);

}  // namespace pinwall
