// The view commands of 3D models: shading, wire overlay, turntable, reset and the view lock, shared
// by the keys, the model toolbar and the context menu.
#pragma once

#include "board/board.h"
#include "board/undo.h"
#include "editing/selection.h"

namespace pinwall {

enum class ModelViewCommand { Lit, Clay, Normals, Wireframe, Turntable, Reset };

// Applies the command to every selected model (reset skips models whose view is locked). Like
// orbiting, these take no undo step. Returns whether any model changed.
bool ApplyModelView(Board& board, const Selection& selection, ModelViewCommand command);

// Locks or unlocks the view of every selected model: each gets the opposite of the first selected
// model's lock. Locking stops the turntable. Takes one undo step; returns whether anything changed.
bool ToggleModelViewLock(Board& board, UndoHistory& history, const Selection& selection);

}  // namespace pinwall
