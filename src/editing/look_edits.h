// How items look without changing their files: their opacity and whether they are shown in grey
// values.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/undo.h"
#include "editing/selection.h"

namespace pinwall {

// The items an opacity change acts on: the expanded selection's pictures, videos, models, notes
// and drawings (a group stands for its members); comments only when selected themselves.
std::vector<Item*> OpacityTargets(Board& board, const Selection& selection);

// Sets their opacity (clamped 0..1) without an undo step: a slider drag takes its one step when it
// starts. True when an opacity changed.
bool ApplyOpacity(Board& board, const Selection& selection, float opacity);

// The same as one undo step, taken only when something changes.
bool SetSelectionOpacity(Board& board, UndoHistory& history, const Selection& selection, float opacity);

// Whether an item can be shown in grey values: pictures, videos and models.
bool HasGreyscaleSwitch(const Item& item);

// Turns the grey view of the listed pictures, videos and models on, or off when the first of them
// has it on already. One undo step; false when none of them can have it.
bool ToggleItemGreyscale(Board& board, UndoHistory& history, const std::vector<uint64_t>& ids);

}  // namespace pinwall
