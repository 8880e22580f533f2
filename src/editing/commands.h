// The keyboard and menu commands on the selection. Each pushes one undo snapshot before it changes
// the board and none when it finds nothing to act on, and returns whether the board changed (the
// caller then marks it changed).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/undo.h"
#include "editing/nudge_burst.h"
#include "editing/selection.h"

namespace pinwall {

// Deletes the expanded selection (table members stay on the board and become free) and the
// selected groups; comments die with their model. Clears the selection.
bool DeleteSelection(Board& board, UndoHistory& history, Selection& selection);

// Copies the expanded selection and the selected groups 24 window units to the right and down;
// copies of grouped items stay in their group. The selection becomes the new items that are
// groups or belong to no new container.
bool DuplicateSelection(Board& board, UndoHistory& history, Selection& selection);

// Turns every item of the expanded selection that is not pinned and not a palette about the
// selection box's centre.
bool RotateSelection(Board& board, UndoHistory& history, const Selection& selection, float radians);

// Flips the expanded selection less its pinned items: with two or more items their centres are
// mirrored about the box centre and their rotations negated; every item but models and notes
// toggles flipX (horizontal) or flipY.
bool FlipSelection(Board& board, UndoHistory& history, const Selection& selection, bool horizontal);

// Rotation 0 and no flips for the expanded selection; pictures and videos take the pixel size of
// the part they show. Centres stay.
bool ResetRotationAndSize(Board& board, UndoHistory& history, const Selection& selection);

// Z-order of the expanded selection: to the front in order, or to the back in reverse order.
bool BringSelectionToFront(Board& board, UndoHistory& history, const Selection& selection);
bool SendSelectionToBack(Board& board, UndoHistory& history, const Selection& selection);

// Moves the expanded selection by a window-unit delta (1 or 10 per arrow key) converted to board
// units; pinned items stay. A burst of repeats of one key press shares one undo step (the burst
// decides, from the time `now` in seconds).
bool Nudge(Board& board, UndoHistory& history, NudgeBurst& burst, const Selection& selection, Vec2 deltaWindow,
           double now);

}  // namespace pinwall
