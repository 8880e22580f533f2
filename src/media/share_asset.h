// Sharing identical assets, so that a picture, video or model imported, duplicated or pasted twice
// is held in memory, saved and exported once.
#pragma once

#include <memory>
#include <vector>

#include "board/item.h"

namespace pinwall {

// Runs before newItem is added to a board (import, paste, board loading). Scans the items in
// order and stops at the first one of the same kind whose asset is a different object with the
// same content:
// - Picture: the same hash and byte length;
// - Model: the same hash and number of model images;
// - Video: both hold their file data, with the same hash and data length.
// newItem then uses that asset, and its own is released. Assets are never changed once items
// share them: when the picture found has no source path and the new one has, the items holding
// the one found take the new asset instead (it carries the source path and optimised flag), so
// the board knows where the picture came from. Returns whether newItem now shares an asset with
// an item in the list.
bool ShareAssetFor(const std::vector<std::unique_ptr<Item>>& items, Item& newItem);

// ShareAssetFor for every item of a batch about to be added: each item is matched against the
// board's items first and then against the items before it in the batch. Returns how many items
// now share an asset they did not hold before.
int ShareAssets(const std::vector<std::unique_ptr<Item>>& items, std::vector<Item>& batch);

// The items of a board just read, among themselves.
inline int ShareAssetsAmong(std::vector<Item>& items) { return ShareAssets({}, items); }

}  // namespace pinwall
