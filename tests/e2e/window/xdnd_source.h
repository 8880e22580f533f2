// Dropping onto a window as a browser or file manager does, through the X drag-and-drop protocol.
#pragma once

#include <string>

namespace pinwall::test {

// Drags a text/uri-list onto the window (an id as xdotool prints it) and drops it at the screen
// point; true once the window said it finished with the drop.
bool DropUriList(const std::string& window, int rootX, int rootY, const std::string& list);

}  // namespace pinwall::test
