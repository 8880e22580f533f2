// Dropping onto a window as a browser or file manager does, through the X drag-and-drop protocol.
#pragma once

#include <string>
#include <vector>

namespace pinwall::test {

// One form of the dragged data: a type the drag offers and its bytes.
struct DragOffer {
    std::string type;
    std::string bytes;
    bool answers = true;  // false: requests for it are never answered
};

// Drags data offered in the given forms onto the window (an id as xdotool prints it) and drops it
// at the screen point, sending the messages to the window's XdndProxy when it names one, as drag
// sources do. True once the window said it finished with the drop and took it.
bool DropOffers(const std::string& window, int rootX, int rootY, const std::vector<DragOffer>& offers);

// The same for a text/uri-list alone.
bool DropUriList(const std::string& window, int rootX, int rootY, const std::string& list);

}  // namespace pinwall::test
