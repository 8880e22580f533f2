// Which table or group an item belongs to after the user dropped it somewhere new.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

namespace pinwall {

// Updates table cells and table and group membership of the moved items by where their centres
// landed, then normalizes the board; a table that grew moves what it came to cover beside it out
// of its way (MakeRoomForGrownTables). Returns the status messages to show, one per change, in
// the order they happened: "Taken out of the table", "Put into the table", "Removed from " and
// "Added to " followed by the group's name (or "Group").
std::vector<std::string> UpdateMembershipAfterMove(Board& board, const std::vector<uint64_t>& movedIds);

}  // namespace pinwall
