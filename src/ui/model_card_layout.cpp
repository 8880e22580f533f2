#include "ui/model_card_layout.h"

#include <algorithm>

namespace pinwall {

ModelCardLayout LayOutModelCard(Rect card, float s, float badgeWidth, float labelTextHeight, Vec2 hintSize,
                                float topBarBottom) {
    ModelCardLayout out;
    const float w = card.Width(), h = card.Height();
    // The badge: 15 s tall, 6 s inside the top-right corner.
    out.badge = {card.x1 - 6 * s - badgeWidth, card.y0 + 6 * s, card.x1 - 6 * s, card.y0 + 21 * s};
    // The name: 10 s above the bottom edge, on a pill 3 s larger than its text.
    if (w >= 140 * s && h >= 90 * s) {
        const float y = card.y1 - 10 * s - labelTextHeight;
        out.label = Rect{card.x0 + 4 * s, y - 3 * s, card.x1 - 4 * s, y + labelTextHeight + 3 * s};
    }
    // The hint: centred, 6 s under the badge (and under the top bar), and 8 s clear of the name's
    // place at the bottom; a card with no room for it keeps only the badge and the name.
    const float top = std::max(out.badge.y1 + 6 * s, topBarBottom + 12 * s);
    const float bottomRoom = 10 * s + labelTextHeight + 3 * s + 8 * s;
    if (w >= hintSize.x + 16 * s && top + hintSize.y + bottomRoom <= card.y1) {
        const float cx = (card.x0 + card.x1) * 0.5f;
        out.hint = Rect{cx - hintSize.x * 0.5f, top, cx + hintSize.x * 0.5f, top + hintSize.y};
    }
    return out;
}

}  // namespace pinwall
