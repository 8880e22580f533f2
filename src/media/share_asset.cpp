#include "media/share_asset.h"

#include <unordered_map>

#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"

namespace pinwall {

namespace {

// The asset an item shows, as an identity, and its content hash; null for items without one.
const void* AssetOf(const Item& item) {
    switch (item.kind) {
        case ItemKind::Picture:
            return item.image.get();
        case ItemKind::Model:
            return item.model.get();
        case ItemKind::Video:
            return item.video && HoldsFileData(*item.video) ? item.video.get() : nullptr;
        default:
            return nullptr;
    }
}

uint64_t HashOf(const Item& item) {
    switch (item.kind) {
        case ItemKind::Picture:
            return item.image->hash;
        case ItemKind::Model:
            return item.model->hash;
        default:
            return item.video->hash;
    }
}

// candidate holds the same content as item, in a different asset of the same kind.
bool SameContent(const Item& candidate, const Item& item) {
    if (candidate.kind != item.kind || &candidate == &item) return false;
    const void* mine = AssetOf(item);
    const void* theirs = AssetOf(candidate);
    if (!mine || !theirs || mine == theirs || HashOf(candidate) != HashOf(item)) return false;
    switch (item.kind) {
        case ItemKind::Picture:
            return candidate.image->bytes.size() == item.image->bytes.size();
        case ItemKind::Model:
            return candidate.model->data.images.size() == item.model->data.images.size();
        default:
            return candidate.video->data->size() == item.video->data->size();
    }
}

// newItem takes the asset of found; for a picture whose source only newItem knows, found and
// every other holder in the list take newItem's instead. holders lists the items to look through
// for other holders of found's asset.
template <typename Holders>
void Take(Item& newItem, Item& found, const Holders& holders) {
    switch (newItem.kind) {
        case ItemKind::Picture: {
            const std::shared_ptr<ImageAsset> existing = found.image;
            if (existing->sourcePath.empty() && !newItem.image->sourcePath.empty()) {
                for (Item* holder : holders)
                    if (holder->kind == ItemKind::Picture && holder->image == existing) holder->image = newItem.image;
            } else {
                newItem.image = existing;
            }
            return;
        }
        case ItemKind::Model:
            newItem.model = found.model;
            return;
        default:
            newItem.video = found.video;
            return;
    }
}

}  // namespace

bool ShareAssetFor(const std::vector<std::unique_ptr<Item>>& items, Item& newItem) {
    if (!AssetOf(newItem)) return false;
    for (const std::unique_ptr<Item>& item : items) {
        if (!item || !SameContent(*item, newItem)) continue;
        std::vector<Item*> holders;
        for (const std::unique_ptr<Item>& other : items)
            if (other) holders.push_back(other.get());
        Take(newItem, *item, holders);
        return true;
    }
    return false;
}

int ShareAssets(const std::vector<std::unique_ptr<Item>>& items, std::vector<Item>& batch) {
    // Items with an asset, by content hash, in board order and then batch order: the first match
    // of a list is the first match of a scan in that order.
    std::unordered_map<uint64_t, std::vector<Item*>> byHash;
    auto index = [&](Item& item) {
        if (AssetOf(item)) byHash[HashOf(item)].push_back(&item);
    };
    for (const std::unique_ptr<Item>& item : items)
        if (item) index(*item);
    int shared = 0;
    for (Item& item : batch) {
        if (!AssetOf(item)) continue;
        std::vector<Item*>& same = byHash[HashOf(item)];
        for (Item* candidate : same) {
            if (!SameContent(*candidate, item)) continue;
            Take(item, *candidate, same);
            ++shared;
            break;
        }
        same.push_back(&item);
    }
    return shared;
}

}  // namespace pinwall
