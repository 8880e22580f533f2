#pragma once

#include <vector>

#include "ui/context_menu.h"
#include "ui/widgets.h"

namespace pinwall {

// Opens the popup when requested and draws it: the header, then the entries. Returns the index of
// the entry chosen this frame, or -1 (choosing closes the menu). Escape, a click outside or
// closeRequested close it.
int DrawContextMenu(const UiContext& ui, MenuState& menu, const MenuHeader& header,
                    const std::vector<MenuEntry>& entries, bool closeRequested);

}  // namespace pinwall
