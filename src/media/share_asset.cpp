#include "media/share_asset.h"

#include "media/picture/image_asset.h"

namespace pinwall {

namespace {

bool SharePicture(const std::vector<std::unique_ptr<Item>>& items, Item& newItem) {
    const std::shared_ptr<ImageAsset> fresh = newItem.image;
    if (!fresh) return false;
    for (const std::unique_ptr<Item>& item : items) {
        if (!item || item.get() == &newItem || item->kind != ItemKind::Picture) continue;
        const std::shared_ptr<ImageAsset>& existing = item->image;
        if (!existing || existing == fresh) continue;
        if (existing->hash != fresh->hash || existing->bytes.size() != fresh->bytes.size()) continue;
        if (existing->sourcePath.empty()) {
            existing->sourcePath = fresh->sourcePath;
            existing->optimised = fresh->optimised;
        }
        newItem.image = existing;
        return true;
    }
    return false;
}

}  // namespace

bool ShareAssetFor(const std::vector<std::unique_ptr<Item>>& items, Item& newItem) {
    switch (newItem.kind) {
        case ItemKind::Picture:
            return SharePicture(items, newItem);
        // Models and videos are matched by their content hash (and image count or data length)
        // once their assets carry one; until then they are never shared here.
        default:
            return false;
    }
}

}  // namespace pinwall
