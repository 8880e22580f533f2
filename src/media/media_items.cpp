/*
 * Builds board items around shared assets and tells whether an item has anything to show. The
 * makers accept a null asset: the item is still made, but HasContent then returns false for it.
 */
#include "media/media_items.h"

#include <utility>

#include "board/stroke_data.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"

namespace pinwall {

Item MakePictureItem(std::shared_ptr<ImageAsset> asset, std::string name) {
    Item item;
    item.kind = ItemKind::Picture;
    item.name = std::move(name);
    if (asset) {
        // The size must be read before the move below, which leaves asset null. Without an asset
        // the item keeps its default size.
        item.w = static_cast<float>(asset->width);
        item.h = static_cast<float>(asset->height);
    }
    item.image = std::move(asset);
    return item;
}

Item MakeModelItem(std::shared_ptr<ModelAsset> asset, std::string name, float side) {
    Item item;
    item.kind = ItemKind::Model;
    item.name = std::move(name);
    item.w = item.h = side;
    item.model = std::move(asset);
    return item;
}

Item MakeVideoItem(std::shared_ptr<VideoAsset> asset, std::string name) {
    Item item;
    item.kind = ItemKind::Video;
    item.name = std::move(name);
    if (asset) {
        item.w = static_cast<float>(asset->width);
        item.h = static_cast<float>(asset->height);
    }
    item.video = std::move(asset);
    return item;
}

bool HasContent(const Item& item) {
    switch (item.kind) {
        case ItemKind::Picture:
            return item.image != nullptr;
        case ItemKind::Model:
            return item.model != nullptr;
        case ItemKind::Drawing:
            return item.strokes != nullptr;
        case ItemKind::Video:
            // A video needs more than its asset: HoldsFileData must hold for it too.
            return item.video && HoldsFileData(*item.video);
        // Kinds not named above count as having content.
        default:
            return true;
    }
}

}  // namespace pinwall
