// The screenshot-scene options, applied in their fixed order once every named file has loaded.
#include "app/app.h"

namespace vela {

void App::ApplySceneOptions() {
    // Each option takes effect here when the feature it drives exists; until then it is parsed and
    // left alone.
    if (options.selectAll) {
        selection.clear();
        for (const auto& item : board.items) selection.push_back(item->id);
    }
    if (options.selectLast) {
        selection.clear();
        if (!board.items.empty()) selection.push_back(board.items.back()->id);
    }
}

}  // namespace vela
