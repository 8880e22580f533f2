// The context menu in the frame: its header and entries for the target, and the chosen command.
#include "app/app.h"
#include "app/context_menu_entries.h"
#include "editing/palette_edits.h"
#include "formats/palette_files.h"
#include "ui/context_menu_draw.h"

namespace pinwall {

void App::DrawContextMenu(const UiContext& ui) {
    if (!tab.ui.menu.requested && !tab.ui.menu.open) return;
    Item* target = tab.ui.menu.target ? tab.board.Find(tab.ui.menu.target) : nullptr;
    // The item the menu was opened on went away (undone, deleted by a key): the menu goes too.
    const bool gone = tab.ui.menu.target != 0 && !target;
    MenuHeader header = ContextMenuHeader(tab.board, tab.selection, target, tab.doc.title);
    const Item* palette = tab.ui.menu.colourPalette ? tab.board.Find(tab.ui.menu.colourPalette) : nullptr;
    const bool colourTarget = palette && palette->kind == ItemKind::Palette && tab.ui.menu.colourIndex >= 0 &&
                              tab.ui.menu.colourIndex < static_cast<int>(palette->colours.size());
    std::vector<CommandEntry> entries;
    if (colourTarget) {
        const Rgba c = palette->colours[static_cast<size_t>(tab.ui.menu.colourIndex)];
        header = {};
        header.title = ColourHex(c);
        header.subtitle = "Colour \xC2\xB7 RGB " + RgbText(c);
        header.hasColour = true;
        header.colour = c;
        entries = ColourMenuEntries(*this, *palette);
    } else {
        entries = target ? ItemMenuEntries(*this, *target) : BoardMenuEntries(*this);
    }
    std::vector<MenuEntry> rows;
    rows.reserve(entries.size());
    for (const CommandEntry& e : entries) rows.push_back(e.row);
    const MenuChoice chosen = pinwall::DrawContextMenu(ui, tab.ui.menu, header, rows, gone);
    if (chosen.entry >= 0)
        RunMenuEntry(*this, entries[static_cast<size_t>(chosen.entry)], chosen.child, target ? target->id : 0);
    if (!tab.ui.menu.open) {
        tab.ui.menu.target = 0;
        tab.ui.menu.colourPalette = 0;
        tab.ui.menu.colourIndex = -1;
    }
}

}  // namespace pinwall
