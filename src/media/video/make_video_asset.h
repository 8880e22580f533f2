// Turning video file bytes into a shared VideoAsset (loader thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/video/video_asset.h"

namespace pinwall {

// Opens the video once to check that it can be decoded and to read its frame size and duration,
// computes the content hash and moves the bytes into the asset. The extension is the file's
// (".mp4", …; stored lower-cased). On failure returns null and sets error to the reader's
// message. No decoder is started.
std::shared_ptr<VideoAsset> MakeVideoAsset(std::vector<uint8_t> bytes, const std::string& extension,
                                           std::string& error);

}  // namespace pinwall
