#pragma once

#include "media/picture/image_asset.h"

namespace pinwall {

// The texture to draw for a picture at a time in seconds: the first frame for a still picture,
// otherwise the GIF frame reached by walking the delays.
const GpuTexture& FrameTexture(const ImageAsset& asset, float seconds);

}  // namespace pinwall
