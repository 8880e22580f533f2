// Turning picture file bytes into a shared ImageAsset, with the limits of that step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/picture/image_asset.h"

namespace pinwall {

// The largest width or height a picture may have.
inline constexpr int kMaxPictureSide = 16384;

inline constexpr const char* kBrokenImageMessage = "Unsupported or broken image";
inline constexpr const char* kImageTooLargeMessage = "Image is too large (max 16384 px)";
// Set as the notice when an animated GIF has too many or too large frames to play.
inline constexpr const char* kAnimationShownStillNotice = "Animation too large to play, shown as a still picture";

// Decodes the bytes (all frames of an animated GIF, the first frame of anything else) and fills
// the asset: bytes, size, decoded first frame, GIF frames, delays and duration, and the content
// hash. The source path is left to the caller and the similarity features to the similar-picture
// search. On failure returns null and sets error to kBrokenImageMessage, kImageTooLargeMessage or,
// for a kind of a known format that is not read, what is not supported (UnsupportedPictureReason).
// A header declaring more than kMaxPictureSide pixels is refused before any pixel is decoded.
// An animated GIF beyond the frame budgets (gif_decode.h) becomes a still picture of its first
// frame; notice, when given, is then set to kAnimationShownStillNotice (it is cleared otherwise).
std::shared_ptr<ImageAsset> MakeImageAsset(std::vector<uint8_t> bytes, std::string& error,
                                           std::string* notice = nullptr);

}  // namespace pinwall
