// Opening PureRef boards: the SQLite database of version 2 and later files, read in memory with
// five fixed queries, and the PNG pictures embedded in older files.
#pragma once

#include <cstddef>

#include <cstdint>
#include <span>
#include <string>

#include "formats/board_file.h"

namespace pinwall {

inline constexpr const char* kCannotReadPureRefMessage = "Cannot read PureRef file";
inline constexpr const char* kEmptyPureRefMessage = "The PureRef board is empty";
inline constexpr const char* kNothingImportedMessage = "Nothing could be imported from this PureRef board";
inline constexpr const char* kMissingImagesSuffix = " PureRef image(s) were missing and skipped";
// Drawings made from one board's pen strokes: each sub-path of a stroke becomes a drawing, so a
// path of millions of move-to elements would otherwise make millions of items. A person's board
// holds some hundreds.
inline constexpr size_t kMaxPureRefDrawings = 20000;
inline constexpr const char* kDrawingsLeftOutSuffix = " PureRef drawing(s) past the limit were left out";
inline constexpr const char* kItemsLeftOutSuffix = " PureRef item(s) past the board's item limit were left out";
inline constexpr const char* kNoOldImagesMessage = "No images found in this PureRef board";
inline constexpr const char* kOldPureRefWarning = "Old PureRef format: images imported, layout rebuilt";

struct PureRefReadOptions {
    // The time all queries together may take; a database that keeps SQLite busy longer is read
    // only as far as it got.
    int deadlineMs = 10000;
};

// Fills out with the board's pictures, notes and drawings in z-order (bottom first), without ids
// and without a camera. False with error set when nothing can be opened; warning may be set
// either way. Runs on any thread; the database is private to the call.
bool ImportPureRef(std::span<const uint8_t> bytes, BoardLoad& out, std::string& error, std::string& warning,
                   const PureRefReadOptions& options = {});

}  // namespace pinwall
