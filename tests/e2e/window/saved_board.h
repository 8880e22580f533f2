// Reading back what a window test's program saved. (Kept apart from the X helpers: the board
// reader's names clash with the macros of the X headers some window tests include.)
#pragma once

#include <string>

#include "formats/board_file.h"
#include "platform/files.h"

namespace pinwall::test {

// The board file as the program reads it (empty when it cannot be read).
inline BoardLoad SavedBoard(const std::string& path) {
    BoardLoad load;
    std::string message;
    const FileBytes bytes = ReadWholeFile(path);
    if (bytes.ok) ParseBoard(bytes.bytes, load, message);
    return load;
}

}  // namespace pinwall::test
