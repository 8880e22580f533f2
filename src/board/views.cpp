/*
 * Stores, looks up and removes camera positions in the board's view list, where a slot is simply
 * an index into that list. Slots are 0-based in the code and 1-based in the texts shown to the
 * user.
 */
#include "board/views.h"

namespace pinwall {

namespace {

bool ValidSlot(const Board& board, int slot) { return slot >= 0 && static_cast<size_t>(slot) < board.views.size(); }

}  // namespace

SaveViewResult SaveView(Board& board, int slot) {
    const Camera& c = board.camera;
    if (ValidSlot(board, slot)) {
        BoardView& view = board.views[static_cast<size_t>(slot)];
        view.x = c.x;
        view.y = c.y;
        view.zoom = c.zoom;
    } else {
        BoardView view;
        view.name = "View " + std::to_string(board.views.size() + 1);
        view.x = c.x;
        view.y = c.y;
        view.zoom = c.zoom;
        board.views.push_back(std::move(view));
        // The requested slot gives way to the real index: with three views, asking for slot 7
        // stores slot 3 and reports "Saved view 4".
        slot = static_cast<int>(board.views.size()) - 1;
    }
    SaveViewResult result;
    result.slot = slot;
    const std::string number = std::to_string(slot + 1);
    result.message = "Saved view " + number;
    // Slot 8 is view 9, the last one a single digit key can reach.
    if (slot <= 8) result.message += "  (Ctrl+" + number + ")";
    return result;
}

std::optional<BoardView> GoToViewTarget(const Board& board, int slot) {
    if (!ValidSlot(board, slot)) return std::nullopt;
    // Returns a copy, which stays valid when the list changes later.
    return board.views[static_cast<size_t>(slot)];
}

std::string NoViewMessage(int slot) {
    const std::string number = std::to_string(slot + 1);
    return "No view " + number + " yet \xE2\x80\x94 Ctrl+Shift+" + number + " saves one";  // U+2014
}

bool DeleteView(Board& board, int slot) {
    if (!ValidSlot(board, slot)) return false;
    board.views.erase(board.views.begin() + slot);
    return true;
}

}  // namespace pinwall
