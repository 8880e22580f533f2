#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace pinwall {

// Where the active board lives on disk and whether it has unsaved changes.
struct DocumentState {
    std::string path;
    std::string title = "Untitled";
    bool dirty = false;
    uint64_t editCounter = 0;
    double dirtySince = 0;       // frame time when the board first became dirty
    std::string libraryPath;     // the path under which the library knows this board
    FileStamp diskStamp;         // the file at path as it was when opened or last saved here
    bool openedDamaged = false;  // the file could not be read whole: saving over it loses the rest
    // The recovery copy: the edit counter it shows (0: none asked for), when the board last
    // changed, and since when changes wait for a copy (-1: none waits).
    uint64_t copyEdits = 0;
    double changedAt = 0, uncopiedSince = -1;
};

}  // namespace pinwall
