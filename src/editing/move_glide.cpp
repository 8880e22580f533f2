/*
 * Keeps running glides by item id and looks each item up again on every advance, so an erased item
 * merely ends its glide.
 */
#include "editing/move_glide.h"

#include <algorithm>

namespace pinwall {

void StartGlide(MoveGlides& glides, const Item& item, Vec2 to) {
    // Two glides of one item would both write its position.
    std::erase_if(glides, [&](const MoveGlide& g) { return g.id == item.id; });
    glides.push_back({item.id, {item.x, item.y}, to, 0});
}

void AdvanceGlides(MoveGlides& glides, Board& board, float dt) {
    std::erase_if(glides, [&](MoveGlide& g) {
        Item* item = board.Find(g.id);
        if (!item) return true;
        // Negative frame time counts as zero. After 0.21 s, t is 0.5 and e is 0.875.
        g.t = std::min(1.0f, g.t + std::max(0.0f, dt) / kGlideSeconds);
        const float u = 1 - g.t;
        const float e = 1 - u * u * u;
        // Taking the target itself at the end avoids a rounding error.
        item->x = g.t >= 1 ? g.to.x : g.from.x + (g.to.x - g.from.x) * e;
        item->y = g.t >= 1 ? g.to.y : g.from.y + (g.to.y - g.from.y) * e;
        return g.t >= 1;
    });
}

void FinishGlides(MoveGlides& glides, Board& board) {
    for (const MoveGlide& g : glides)
        if (Item* item = board.Find(g.id)) item->x = g.to.x, item->y = g.to.y;
    glides.clear();
}

}  // namespace pinwall
