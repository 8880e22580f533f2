#include "editing/nudge_burst.h"

#include <algorithm>

namespace pinwall {

bool NudgeStartsUndoStep(NudgeBurst& burst, double now, const std::vector<uint64_t>& selection) {
    // The order in which items were selected does not make it another selection.
    std::vector<uint64_t> ids = selection;
    std::sort(ids.begin(), ids.end());
    const bool starts =
        burst.lastTime < 0 || !(now >= burst.lastTime) || now - burst.lastTime > kNudgeBurstGap || ids != burst.ids;
    burst.lastTime = now;
    burst.ids = std::move(ids);
    return starts;
}

void EndNudgeBurst(NudgeBurst& burst) {
    burst.lastTime = -1;
    burst.ids.clear();
}

}  // namespace pinwall
