// Where loaded files land: each batch forms one row centred on its anchor, then is packed.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/board.h"

namespace pinwall {

struct BatchState {
    float anchorX = 0, anchorY = 0;  // board units
    float gap = 16;                  // 16 window units at the zoom of the batch's creation
    bool rowStarted = false;
    float nextX = 0;
    float rowTop = 0;
    std::vector<uint64_t> itemIds;
    std::vector<uint64_t> mediaIds;
    bool undoRecorded = false;
    int32_t expected = 1;
    int32_t received = 0;
    bool arrange = false;
    uint64_t bytesSaved = 0;
    int32_t optimised = 0;
    uint64_t tabId = 0;
    // A board being opened keeps, of the items on the tab, only those with ids from here on: the
    // ones dropped while it loaded.
    uint64_t keepFromId = 0;
    // The batch opens this board file as its tab's board (rather than adding files to a board).
    bool opensBoard = false;
    std::string boardPath;
};

// Batch numbers are spread with FNV-1a over their 8 bytes.
struct BatchHash {
    size_t operator()(uint64_t batch) const;
};
using BatchStates = std::unordered_map<uint64_t, BatchState, BatchHash>;

BatchState MakeBatchState(const Camera& camera, Vec2 anchor, int32_t expected, uint64_t tabId);

// Moves newly added items into the batch's row: the first result is centred on the anchor, later
// ones follow to its right, top-aligned, one gap apart.
void PlaceInBatchRow(Board& board, BatchState& batch, const std::vector<uint64_t>& newIds);

}  // namespace pinwall
