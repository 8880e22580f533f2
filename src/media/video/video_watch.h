// Which videos somebody is looking at, so that videos playing out of view let the main loop sleep.
#pragma once

#include "board/board.h"

namespace pinwall {

// Tells each video's decoder whether at least one visible item showing it overlaps the viewport
// of the board's camera (main thread, once per drawn frame).
void UpdateVideoWatchers(const Board& board);

}  // namespace pinwall
