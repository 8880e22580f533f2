#pragma once

#include "media/picture/image_asset.h"

namespace pinwall {

// Uploads a picture's first frame (decoding the bytes again when the pixels were already freed)
// and every further GIF frame, then frees the pixels. True when the first-frame texture exists.
// Main thread only.
bool UploadTextures(ImageAsset& asset);

}  // namespace pinwall
