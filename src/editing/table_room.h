// Room for a table that grew: what it has come to cover beside it moves out of its way.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "board/board.h"

namespace pinwall {

// Every table's rectangle now, to tell afterwards which ones grew.
std::vector<std::pair<uint64_t, Rect>> TableRects(const Board& board);

// For each table larger than its rectangle in `before`: the items it covers now and did not cover
// then, lying right of or below where its edge was, move right or down clear of it (a table moves
// with its members; palettes and comments follow their items, group frames their members). Items
// in `stay` (the ones just placed) are left where they are. True when anything moved; the board
// is then to be normalized.
bool MakeRoomForGrownTables(Board& board, const std::vector<std::pair<uint64_t, Rect>>& before,
                            const std::unordered_set<uint64_t>& stay);

}  // namespace pinwall
