#pragma once

#include "board/board.h"
#include "ui/widgets.h"

namespace pinwall {

// What the user did in the views panel this frame; the App carries it out (undo steps, flights,
// status messages).
struct ViewsPanelAction {
    int goTo = -1;         // slot to fly to
    int save = -2;         // slot to save into (-1 appends); -2 = none
    int remove = -1;       // slot to delete
    bool renamed = false;  // a name was edited (board changed, no undo step)
    bool close = false;
};

ViewsPanelAction DrawViewsPanel(const UiContext& ui, Board& board, float railWidth);

// The zoom readout at the bottom right while the board has items; true when it was clicked.
bool DrawZoomReadout(const UiContext& ui, const Board& board);

}  // namespace pinwall
