// Undo and redo by whole-board snapshots. A snapshot copies the item records, which share their
// assets, so it stays cheap however large the pictures are. The camera is never part of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "board/board.h"

namespace pinwall {

inline constexpr size_t kUndoLimit = 200;

struct Snapshot {
    std::vector<Item> items;  // in z-order
    std::vector<BoardView> views;
};

// One history per tab. Both stacks hold the oldest snapshot first.
struct UndoHistory {
    std::vector<Snapshot> undo;
    std::vector<Snapshot> redo;
};

struct UndoResult {
    bool changed = false;
    std::string message;  // "Nothing to undo" / "Nothing to redo" when nothing changed
};

Snapshot TakeSnapshot(const Board& board);

// Called by every edit right before it changes the board: records the current board, keeps
// at most kUndoLimit steps (dropping the oldest) and clears the redo stack.
void PushUndo(UndoHistory& history, const Board& board);

// Drops the last undo step without applying it (a drag that ended without moving anything).
// False when there was none.
bool PopUndo(UndoHistory& history);

// Replaces the board's items and views with the snapshot's. Items keep their ids; a Model that is
// on the board now keeps its live view (orbit, zoom, pan, shading, wire overlay, turntable),
// since those are view settings changed without undo steps. Assets are activated when the board
// has an activation hook, nextId is raised above every restored id, and the camera stays.
void RestoreSnapshot(Board& board, const Snapshot& snapshot);

// Undo and redo swap the board with the last snapshot of one stack, recording the current board on
// the other. When they change the board the caller cleans up: keeps only selected ids that still
// exist, stops editing a note that is gone, cancels item move animations and marks the board
// changed (even when it is back at its saved state).
UndoResult Undo(UndoHistory& history, Board& board);
UndoResult Redo(UndoHistory& history, Board& board);

}  // namespace pinwall
