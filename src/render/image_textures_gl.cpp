#include "render/image_textures.h"

#include "media/picture/picture_decode.h"
#include "render/renderer.h"

namespace pinwall {

bool UploadTextures(ImageAsset& a) {
    if (a.texture.name) return true;
    if (a.decoded.Empty()) {
        std::optional<RgbaImage> d = DecodePicture(a.bytes);
        if (!d) return false;
        a.decoded = std::move(*d);
    }
    const bool ok = UploadPicture(a.texture, a.decoded.width, a.decoded.height, a.decoded.pixels.data());
    a.decoded = RgbaImage{};
    if (!ok) return false;
    a.frameTextures.resize(a.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i)
        UploadPicture(a.frameTextures[i], a.frames[i].width, a.frames[i].height, a.frames[i].pixels.data());
    a.frames.clear();
    a.frames.shrink_to_fit();
    return true;
}

}  // namespace pinwall
