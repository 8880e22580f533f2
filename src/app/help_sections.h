// The shortcut overlay's sections: the keys of every command row come from the command table.
#pragma once

#include <vector>

#include "ui/help_and_about.h"

namespace pinwall {

std::vector<HelpSection> HelpSections();

}  // namespace pinwall
