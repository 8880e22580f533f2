// The context menu: what it is about (its header) and which entries it lists for its target, in
// order. Drawing it and carrying out the chosen entry are the windowed layer's part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "editing/selection.h"

namespace pinwall {

// One row of the menu as drawn.
struct MenuEntry {
    std::string label;
    std::string shortcut;  // empty for none
    uint16_t icon = 0;
    bool checked = false;
    bool enabled = true;
    bool separatorAfter = false;
};

struct MenuHeader {
    std::string title;
    std::string subtitle;
    uint16_t icon = 0;
    const Item* picture = nullptr;  // a picture or video whose visible part stands in for the icon
};

// Where the menu was opened and what it is about.
struct MenuState {
    bool requested = false;  // open on the next frame
    bool open = false;
    Vec2 point;           // window units
    uint64_t target = 0;  // the item under the pointer, 0 for the board itself
};

// Right click without travel: the item under the pointer becomes the target; an unselected
// target becomes the only selected item, a selected one keeps the selection as it is.
void OpenContextMenu(MenuState& menu, Selection& selection, Vec2 point, const Item* underPointer);

MenuHeader ContextMenuHeader(const Board& board, const Selection& selection, const Item* target,
                             const std::string& boardTitle);

// A label that starts with "Delete" or "Remove" is drawn as a danger row.
bool IsDangerLabel(const std::string& label);

}  // namespace pinwall
