// The context menu: what it is about (its header) and which entries it lists for its target, in
// order. Drawing it and carrying out the chosen entry are the windowed layer's part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/board_ui_state.h"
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
    std::vector<MenuEntry> children;  // a submenu's rows
    uint64_t payload = 0;             // what a submenu row stands for (a group's id)
    int command = -1;                 // or the command a submenu row runs
    bool hasChip = false;             // a colour chip in place of the icon
    Rgba chip;
};

// The row chosen in the menu this frame: an entry, and a row of its submenu when it has one.
struct MenuChoice {
    int entry = -1;
    int child = -1;
};

struct MenuHeader {
    std::string title;
    std::string subtitle;
    uint16_t icon = 0;
    const Item* picture = nullptr;  // a picture or video whose visible part stands in for the icon
    bool hasColour = false;         // a colour target: the colour itself stands in for the icon
    Rgba colour;
};

// Right click without travel: the item under the pointer becomes the target; an unselected
// target becomes the only selected item, a selected one keeps the selection as it is.
void OpenContextMenu(MenuState& menu, Selection& selection, Vec2 point, const Item* underPointer);

MenuHeader ContextMenuHeader(const Board& board, const Selection& selection, const Item* target,
                             const std::string& boardTitle);

// A label that starts with "Delete" or "Remove" is drawn as a danger row.
bool IsDangerLabel(const std::string& label);

}  // namespace pinwall
