// The library window: every known board as a card or a list row, the search field, favourites
// and tags at the side, the folder scan, the card menu and the tag editor. It presents and edits
// the library; what its buttons ask for is returned to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "library/library.h"

namespace pinwall {

struct UiContext;

struct LibraryWindowState {
    bool focusRequest = false;
    std::string query;
    std::string tagFilter;
    bool favouritesOnly = false;
    bool mode = false;     // boards with pictures similar to one picture
    std::string modeName;  // that picture's name
    std::string tagEntry;  // path of the board whose tags are edited; "" = editor closed
    std::string tagText;
    bool tagEditorOpened = false;
};

struct LibraryTexture {
    unsigned name = 0;
    int width = 0, height = 0;
};

struct LibraryWindowInputs {
    Library* library = nullptr;
    int* view = nullptr;      // the libraryView setting
    float* thumb = nullptr;   // the libraryThumb setting
    std::string currentPath;  // the active tab's board
    int64_t now = 0;
    float windowW = 0, windowH = 0;
    std::function<LibraryTexture(LibraryEntry&)> thumbnail;
};

struct LibraryWindowResult {
    bool close = false;
    bool addFolder = false;
    bool openFile = false;
    std::string open;          // a board to open
    std::string showInFolder;  // a board to show in the file manager
    std::string status;        // a message for the status line
    bool settingsChanged = false;
};

LibraryWindowResult DrawLibraryWindow(const UiContext& ui, LibraryWindowState& state, const LibraryWindowInputs& in);

}  // namespace pinwall
