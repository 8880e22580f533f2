// Where the overlay puts its parts on a model card (window units): the type badge in the top-right
// corner, the name at the bottom-left and the controls hint between them, never over each other.
#pragma once

#include <optional>

#include "board/geometry.h"

namespace pinwall {

struct ModelCardLayout {
    Rect badge;                 // the type badge
    std::optional<Rect> label;  // name and triangle count, when the card is big enough
    std::optional<Rect> hint;   // the controls hint, when there is room between the two
};

// card: the card's rectangle on screen (unrotated); s: UI scale; badgeWidth, the label's text
// height and the hint's size as measured; topBarBottom: the hint stays below the top bar.
ModelCardLayout LayOutModelCard(Rect card, float s, float badgeWidth, float labelTextHeight, Vec2 hintSize,
                                float topBarBottom);

}  // namespace pinwall
