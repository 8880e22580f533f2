// Arrow-key nudges arrive once per key repeat while a key is held. A burst of nudges of the
// same selection, each within 0.6 s of the one before, is one edit and gets one undo step.
#pragma once

#include <cstdint>
#include <vector>

namespace pinwall {

inline constexpr double kNudgeBurstGap = 0.6;  // seconds

struct NudgeBurst {
    double lastTime = -1;       // time of the previous nudge, < 0 when no burst is running
    std::vector<uint64_t> ids;  // the nudged selection, sorted
};

// Whether the nudge at time `now` (seconds) of the selection starts a new undo step: the first
// nudge, one more than 0.6 s after the previous nudge, one of another selection, or one at a time
// earlier than the previous. Records the nudge in the burst.
bool NudgeStartsUndoStep(NudgeBurst& burst, double now, const std::vector<uint64_t>& selection);

// Ends the running burst; called by any other edit, so the next nudge records its own step.
void EndNudgeBurst(NudgeBurst& burst);

}  // namespace pinwall
