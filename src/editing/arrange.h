// Tidy rows: the row packer shared by Arrange and by the layout of a batch of dropped files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

namespace pinwall {

// An item's footprint: its rotated bounds united with those of its visible attached palettes.
Rect Footprint(const Board& board, const Item& item);

// Packs the items (in the given order) into left-aligned rows about 1.7 times as wide as the block
// is high, centred on (cx, cy). With equaliseHeights, pictures, models, videos and palettes are first
// scaled about their centres to the median height.
void PackRows(Board& board, const std::vector<uint64_t>& ids, Vec2 centre, bool equaliseHeights);

}  // namespace pinwall
