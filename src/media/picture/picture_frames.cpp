/*
 * Picks the texture for a moment in time: frame 0 is the asset's own texture, so frame i is
 * frameTextures[i - 1], and an unusable index or unnamed texture falls back to frame 0.
 */
#include "media/picture/picture_frames.h"

#include "media/video/frame_index.h"

namespace pinwall {

const GpuTexture& FrameTexture(const ImageAsset& a, float seconds) {
    const int index = FrameIndexAt(a.delays, a.durationMs, static_cast<int>(a.frameTextures.size()), seconds);
    if (index <= 0 || index > static_cast<int>(a.frameTextures.size())) return a.texture;
    const GpuTexture& t = a.frameTextures[index - 1];
    return t.name ? t : a.texture;
}

}  // namespace pinwall
