#include "render/image_textures.h"

#include "media/picture/picture_decode.h"
#include "render/renderer.h"

namespace pinwall {

bool UploadTextures(ImageAsset& a) {
    if (a.texture.name) return true;
    // A GIF is never read as grey: its first frame comes back in colour, as it was decoded.
    if (a.decoded.Empty() && a.decodedGrey.Empty() && !DecodeForBoard(a.bytes, a.decoded, a.decodedGrey)) return false;
    const bool ok =
        a.decodedGrey.Empty()
            ? UploadPicture(a.texture, a.decoded.width, a.decoded.height, a.decoded.pixels.data())
            : UploadGreyPicture(a.texture, a.decodedGrey.width, a.decodedGrey.height, a.decodedGrey.pixels.data());
    a.decoded = RgbaImage{};
    a.decodedGrey = GreyImage{};
    if (!ok) return false;
    a.texture.opaque = a.opaque;
    a.frameTextures.resize(a.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i)
        UploadPicture(a.frameTextures[i], a.frames[i].width, a.frames[i].height, a.frames[i].pixels.data());
    a.frames.clear();
    a.frames.shrink_to_fit();
    return true;
}

}  // namespace pinwall
