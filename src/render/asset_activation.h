#pragma once

#include "board/board.h"

namespace pinwall {

// Readies an item's assets for drawing as it enters a board (main thread): uploads a picture's
// textures and a model's mesh, starts a video's decoder.
void ActivateItemAssets(Item& item);

// Activates the items the board stored since the last call (main thread).
void ActivateArrivals(Board& board);

// Uploads the newest decoded frame of every video on the board (main thread, every frame).
void RefreshVideoTextures(Board& board);

}  // namespace pinwall
