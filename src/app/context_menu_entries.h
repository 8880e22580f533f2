// Which commands the context menu lists for its target, in order, with their state: an item
// target (the selection acts) or the board itself.
#pragma once

#include <cstdint>
#include <vector>

#include "app/command_table.h"
#include "board/item.h"
#include "ui/context_menu.h"

namespace pinwall {

struct CommandEntry {
    CommandId id;
    MenuEntry row;  // label, icon and shortcut from the command table, with this target's state
};

std::vector<CommandEntry> ItemMenuEntries(const App& app, const Item& target);
std::vector<CommandEntry> BoardMenuEntries(const App& app);
// Does what choosing the entry does, or choosing its child row when child >= 0: target is the
// menu's item (0 for the board and for a colour).
void RunMenuEntry(App& app, const CommandEntry& entry, int child, uint64_t target);
// The colour menu of a palette swatch (the swatch is the menu's colour target).
std::vector<CommandEntry> ColourMenuEntries(const App& app, const Item& palette);

}  // namespace pinwall
