#pragma once

#include "board/item.h"

namespace vela {

// Readies an item's assets for drawing as it enters a board (main thread): uploads a picture's
// textures. Videos and models join with their players and meshes.
void ActivateItemAssets(Item& item);

}  // namespace vela
