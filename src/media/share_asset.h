// Sharing identical assets, so that a picture imported, duplicated or pasted twice is held and
// saved once.
#pragma once

#include <memory>
#include <vector>

#include "board/item.h"

namespace pinwall {

// Runs before newItem is added to a board (import and board loading). Scans the items in order and
// stops at the first other Picture whose asset is a different object with the same hash and byte
// length: newItem then uses that asset, and the new one is released. When the existing asset has
// no source path it first takes the new asset's source path and optimised flag. Returns whether
// the item now shares an asset that was already on the board.
bool ShareAssetFor(const std::vector<std::unique_ptr<Item>>& items, Item& newItem);

}  // namespace pinwall
