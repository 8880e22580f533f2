// One open board and everything that belongs to it alone: its items and camera, where it lives on
// disk, its undo history, the selection, a drag in progress, gliding items, a burst of nudges, a
// camera flight and the edits in progress on it.
#pragma once

#include <cstdint>

#include "app/core/board_ui_state.h"
#include "app/core/document_state.h"
#include "board/board.h"
#include "board/camera.h"
#include "board/undo.h"
#include "editing/model_comments.h"
#include "editing/move_glide.h"
#include "editing/nudge_burst.h"
#include "editing/selection.h"
#include "editing/transform_drag.h"
#include "library/similar_search.h"

namespace pinwall {

struct BoardTab {
    uint64_t id = 1;  // names the tab to loads and prompts that finish later
    Board board;
    DocumentState doc;
    UndoHistory history;
    Selection selection;
    DragState drag;
    MoveGlides glides;
    NudgeBurst nudges;
    CameraFlight flight;
    CommentState comments;
    SimilarSearch similar;
    BoardUiState ui;  // what the user is doing on the board: edits, the menu, input between frames
    // Pictures, videos and models shown in grey values, for checking values; not saved.
    bool greyscale = false;
};

}  // namespace pinwall
