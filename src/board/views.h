// Saved camera positions of a board, reached with Ctrl+1..9 and saved with Ctrl+Shift+1..9.
#pragma once

#include <optional>
#include <string>

#include "board/board.h"

namespace pinwall {

struct SaveViewResult {
    int slot = -1;        // the slot that now holds the camera (0-based)
    std::string message;  // the status text, e.g. "Saved view 3  (Ctrl+3)"
};

// Stores the board's camera in the view at the slot (0-based), which keeps its name; a slot of -1
// or past the last view appends a new view "View n" instead. The caller pushes an undo snapshot
// before and marks the board changed after.
SaveViewResult SaveView(Board& board, int slot);

// The view in the slot, or nothing when the slot holds none. The caller flies to it (the
// flight clamps the zoom) or shows NoViewMessage.
std::optional<BoardView> GoToViewTarget(const Board& board, int slot);

// "No view 5 yet — Ctrl+Shift+5 saves one" for slot 4.
std::string NoViewMessage(int slot);

// Takes the view out of the list; later views move up one slot. False when the slot holds no
// view. The caller pushes an undo snapshot before and marks the board changed after.
bool DeleteView(Board& board, int slot);

}  // namespace pinwall
