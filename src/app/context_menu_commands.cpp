// The context menu in the frame: its header and entries for the target, and the chosen command.
#include "app/app.h"
#include "app/context_menu_entries.h"
#include "editing/palette_edits.h"
#include "formats/palette_files.h"
#include "ui/context_menu_draw.h"

namespace pinwall {

void App::DrawContextMenu(const UiContext& ui) {
    if (!Active().ui.menu.requested && !Active().ui.menu.open) return;
    Item* target = Active().ui.menu.target ? Active().board.Find(Active().ui.menu.target) : nullptr;
    // The item the menu was opened on went away (undone, deleted by a key): the menu goes too.
    const bool gone = Active().ui.menu.target != 0 && !target;
    MenuHeader header = ContextMenuHeader(Active().board, Active().selection, target, Active().doc.title);
    const Item* palette =
        Active().ui.menu.colourPalette ? Active().board.Find(Active().ui.menu.colourPalette) : nullptr;
    const bool colourTarget = palette && palette->kind == ItemKind::Palette && Active().ui.menu.colourIndex >= 0 &&
                              Active().ui.menu.colourIndex < static_cast<int>(palette->colours.size());
    std::vector<CommandEntry> entries;
    if (colourTarget) {
        const Rgba c = palette->colours[static_cast<size_t>(Active().ui.menu.colourIndex)];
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
    const MenuChoice chosen = pinwall::DrawContextMenu(ui, Active().ui.menu, header, rows, gone);
    if (chosen.entry >= 0)
        RunMenuEntry(*this, entries[static_cast<size_t>(chosen.entry)], chosen.child, target ? target->id : 0);
    if (!Active().ui.menu.open) {
        Active().ui.menu.target = 0;
        Active().ui.menu.colourPalette = 0;
        Active().ui.menu.colourIndex = -1;
    }
}

}  // namespace pinwall
