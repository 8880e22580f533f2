// Room for a new group frame: its members move down off what the frame would cover above them,
// and what it covers below moves down out of its way.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "board/board.h"

namespace pinwall {

// Keeps the fitted frame of `groupId` clear of every other item and group frame. What sits on the
// board moves as a whole: a free item with its palettes and comments, a table with its members, a
// group with its members. When the frame reaches over something whose top lies above its members'
// top, the members move down until it lies clear; then whatever the frame covers moves down below
// it, and whatever that lands on moves on in turn. Items whose outermost container is in `ignore`
// (the containers the members just left) neither move nor count. True when anything moved; the
// board is then to be normalized.
bool MakeRoomForNewGroup(Board& board, uint64_t groupId, const std::unordered_set<uint64_t>& ignore);

}  // namespace pinwall
