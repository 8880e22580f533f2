#pragma once

#include <vector>

#include "ui/context_menu.h"
#include "ui/widgets.h"

namespace pinwall {

// Opens the popup when requested and draws it: the header, then the entries. Returns the entry
// (and submenu row) chosen this frame, or none (choosing closes the menu). Escape, a click outside
// or closeRequested close it. A header with a colour shows that colour in its box.
MenuChoice DrawContextMenu(const UiContext& ui, MenuState& menu, const MenuHeader& header,
                           const std::vector<MenuEntry>& entries, bool closeRequested);

}  // namespace pinwall
