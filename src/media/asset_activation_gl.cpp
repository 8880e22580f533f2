/*
 * Uploads a picture item's textures; other kinds and pictures without an image are left alone.
 */
#include "media/asset_activation.h"

#include "media/image_asset.h"
#include "media/image_textures.h"

namespace vela {

void ActivateItemAssets(Item& item) {
    if (item.kind == ItemKind::Picture && item.image) UploadTextures(*item.image);
}

}  // namespace vela
