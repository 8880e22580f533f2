// Adding very many files at once (a paste or drop of a folder's worth of pictures): the program
// asks first, so that a mistaken paste of thousands of paths is one click away from nothing.
#pragma once

#include <cstddef>
#include <string>

namespace pinwall {

// Batches of more files than this are confirmed before they are loaded.
inline constexpr size_t kAskBeforeAddingFilesAbove = 2000;

inline bool AskBeforeAddingFiles(size_t count) { return count > kAskBeforeAddingFilesAbove; }

// "Add 10,000 files to the board?"
std::string AddFilesQuestion(size_t count);
inline constexpr const char* kAddFilesExplanation =
    "They load in the background and are placed as they arrive; Esc stops the loading.";

}  // namespace pinwall
