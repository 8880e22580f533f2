// Tidy rows: the row packer shared by Arrange and by the layout of a batch of dropped files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/undo.h"
#include "editing/edit_result.h"
#include "editing/selection.h"

namespace pinwall {

// An item's footprint: its rotated bounds united with those of its visible attached palettes.
Rect Footprint(const Board& board, const Item& item);

// Packs the items (in the given order) into left-aligned rows about 1.7 times as wide as the block
// is high, centred on (cx, cy). With equaliseHeights, pictures, models, videos and palettes are first
// scaled about their centres to the median height.
void PackRows(Board& board, const std::vector<uint64_t>& ids, Vec2 centre, bool equaliseHeights);

// Arrange: the expanded selection's references (not drawings, groups, tables or palettes, not
// pinned) packed into tidy rows about the centre of their bounds, at once (one undo step).
// Fewer than two: "Select two or more references to arrange (pinned ones stay put)".
EditResult ArrangeSelection(Board& board, UndoHistory& history, const Selection& selection);

// Normalize: pictures, models, notes and videos of the expanded selection (not pinned) scaled
// about their centres to the median (upper middle) height, width or size sqrt(w × h); a note's
// font grows with it. "Normalized height of N references"; fewer than two: "Select two or more
// references to normalize".
enum class NormalizeMode { Height, Width, Size };
EditResult NormalizeSelection(Board& board, UndoHistory& history, const Selection& selection, NormalizeMode mode);

}  // namespace pinwall
