// The context menu in the frame: its header and entries for the target, and the chosen command.
#include "app/app.h"
#include "app/context_menu_entries.h"
#include "ui/context_menu_draw.h"

namespace pinwall {

void App::DrawContextMenu(const UiContext& ui) {
    if (!menu.requested && !menu.open) return;
    Item* target = menu.target ? tab.board.Find(menu.target) : nullptr;
    // The item the menu was opened on went away (undone, deleted by a key): the menu goes too.
    const bool gone = menu.target != 0 && !target;
    const MenuHeader header = ContextMenuHeader(tab.board, tab.selection, target, tab.doc.title);
    const std::vector<CommandEntry> entries = target ? ItemMenuEntries(*this, *target) : BoardMenuEntries(*this);
    std::vector<MenuEntry> rows;
    rows.reserve(entries.size());
    for (const CommandEntry& e : entries) rows.push_back(e.row);
    const int chosen = pinwall::DrawContextMenu(ui, menu, header, rows, gone);
    if (!menu.open) menu.target = 0;
    if (chosen >= 0) RunCommand(*this, entries[static_cast<size_t>(chosen)].id, target ? target->id : 0);
}

}  // namespace pinwall
