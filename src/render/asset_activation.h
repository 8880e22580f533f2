#pragma once

#include <chrono>

#include "board/board.h"

namespace pinwall {

// Readies an item's assets for drawing as it enters a board (main thread): uploads a picture's
// textures and a model's mesh, starts a video's decoder.
void ActivateItemAssets(Item& item);

// Activates the items the board stored since the last call (main thread).
void ActivateArrivals(Board& board);

// Uploads the newest decoded frame of every video on the board (main thread, every frame).
void RefreshVideoTextures(Board& board);

// Waits until every visible video of the board shows a decoded frame (uploaded), unless its
// decoder failed, or until the time is up; true when none is left waiting (main thread).
bool AwaitFirstVideoFrames(Board& board, std::chrono::milliseconds limit);

}  // namespace pinwall
