// Reading the boards a folder scan added to the library, so that their notes, item names and
// pictures are found by a search and by the similar-picture search before they are ever opened.
// The reading runs on a background thread on nothing but the paths; what it gathers is put into
// the library on the main thread afterwards.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "library/library.h"

namespace pinwall {

// What was read of one board file.
struct IndexedBoard {
    std::string path;
    bool read = false;  // the file was read and held a board (a damaged one with what it kept)
    BoardFacts facts;   // as an opened board gives them, features included
};

// Reads the board file (".wall", or ".pur" by its extension) whole and gathers its facts: item
// count, item names, note texts, view names, author and one feature block per distinct picture.
// progress (may be empty) receives 0..1.
IndexedBoard IndexBoardFile(const std::string& path, const std::function<void(float)>& progress = {});

// IndexBoardFile for each path in turn. When cancel (may be null) is set, stops before the next
// board and returns those read so far. progress (may be empty) receives 0..1 over all of them.
std::vector<IndexedBoard> IndexBoardFiles(const std::vector<std::string>& paths, const std::atomic<bool>* cancel,
                                          const std::function<void(float)>& progress = {});

// Puts what was read into the entries that still wait for it: an entry of the same path that has
// not been opened or saved since (its opened is 0; an opened board was recorded with newer facts)
// takes the board's item count, author and search text, and its ".feat" file is written. Boards
// that could not be read change nothing. Saves the index when an entry changed. Returns the number
// of entries changed.
int RecordIndexedBoards(Library& library, const std::vector<IndexedBoard>& boards);

}  // namespace pinwall
