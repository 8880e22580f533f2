/*
 * Folds the board's items into one flag per video decoder and then stores each flag.
 */
#include "media/video/video_watch.h"

#include <unordered_map>

#include "board/camera.h"
#include "media/video/video_asset.h"

namespace pinwall {

void UpdateVideoWatchers(const Board& board) {
    std::unordered_map<VideoDecoder*, bool> seen;
    for (const auto& p : board.items) {
        const Item& it = *p;
        if (it.kind != ItemKind::Video || !it.video || !it.video->decoder) continue;
        bool& watched = seen[it.video->decoder.get()];
        // One on-screen item is enough; hidden or off-screen items cannot clear a flag already
        // set.
        watched = watched || (!it.hidden && ItemOnScreen(it, board.camera));
    }
    for (const auto& [decoder, watched] : seen) decoder->watched.store(watched);
}

}  // namespace pinwall
