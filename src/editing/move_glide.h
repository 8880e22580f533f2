// Items that glide to a new place instead of jumping there: 0.42 s with a cubic ease-out.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"

namespace pinwall {

inline constexpr float kGlideSeconds = 0.42f;

struct MoveGlide {
    uint64_t id = 0;
    Vec2 from;  // the item's x, y when the glide started
    Vec2 to;
    float t = 0;  // 0..1 of the glide's time
};
using MoveGlides = std::vector<MoveGlide>;

// Starts a glide of the item from where it is now to (x, y) = to. A glide of the same item already
// running is replaced, so it turns smoothly from its current place.
void StartGlide(MoveGlides& glides, const Item& item, Vec2 to);

// Moves every gliding item by the frame time: x, y = from + (to − from) · (1 − (1 − t)³). Items that
// no longer exist drop out; finished glides leave their item exactly at its target.
void AdvanceGlides(MoveGlides& glides, Board& board, float dt);

// Puts every gliding item at its target at once (before a drag or a save reads positions).
void FinishGlides(MoveGlides& glides, Board& board);

}  // namespace pinwall
