/*
 * Lays the results of one load batch out in a left-to-right row on the board. MakeBatchState fixes
 * the anchor and gap up front, and each PlaceInBatchRow call then moves one result's items and
 * advances the row position kept in BatchState, so results must be placed in their display order.
 */
#include "import/batch_placement.h"

#include <algorithm>

namespace pinwall {

size_t BatchHash::operator()(uint64_t batch) const {
    uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < 8; ++i) {
        h ^= (batch >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

BatchState MakeBatchState(const Camera& camera, Vec2 anchor, int32_t expected, uint64_t tabId) {
    BatchState b;
    b.anchorX = anchor.x;
    b.anchorY = anchor.y;
    // Dividing by the zoom, which must not be zero, turns window units into board units: zoom 2
    // gives 8.
    b.gap = 16.0f / camera.zoom;
    b.expected = expected;
    b.arrange = expected >= 2;
    b.tabId = tabId;
    return b;
}

void PlaceInBatchRow(Board& board, BatchState& batch, const std::vector<uint64_t>& newIds) {
    bool any = false;
    Rect bounds;
    for (uint64_t id : newIds) {
        const Item* it = board.Find(id);
        if (!it) continue;
        const Rect r = ItemBounds(*it);
        bounds = any ? Rect{std::min(bounds.x0, r.x0), std::min(bounds.y0, r.y0), std::max(bounds.x1, r.x1),
                            std::max(bounds.y1, r.y1)}
                     : r;
        any = true;
    }
    // With no items found the batch stays untouched, so the next result still starts the row.
    if (!any) return;
    float x = batch.nextX;
    if (!batch.rowStarted) {
        batch.rowStarted = true;
        batch.rowTop = batch.anchorY - bounds.Height() * 0.5f;
        x = batch.anchorX - bounds.Width() * 0.5f;
    }
    const float dx = x - bounds.x0, dy = batch.rowTop - bounds.y0;
    for (uint64_t id : newIds) {
        if (Item* it = board.Find(id)) {
            it->x += dx;
            it->y += dy;
        }
    }
    // With anchorX 100, width 40 and gap 8, the first result starts at 80 and the next at 128.
    batch.nextX = x + bounds.Width() + batch.gap;
}

}  // namespace pinwall
