// A comment drawn on a 3D model: the strokes, the view they were drawn from and what they point at.
// A mark held by a note is never changed in place: edits copy it and point the note at the copy.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

struct CommentStroke {
    // The polyline in the model item's local normalised space, as it lay on the card.
    std::vector<Vec2> points;
    Rgba colour{1, 1, 1, 1};
    // Line width as a fraction of the card's height (0..1).
    float width = 0;
    // Bit 0: arrow head at the end; bit 1: arrow head at the start.
    uint8_t arrows = 0;
    // 0 solid, 1 dashed, 2 dotted.
    uint8_t style = 0;
};

struct ModelMark {
    std::vector<CommentStroke> strokes;
    // The colour of the stroke that made the comment; colours its pin and chip.
    Rgba colour{1, 1, 1, 1};
    // The model view the comment was drawn from.
    float yaw = 0, pitch = 0, viewZoom = 1, panX = 0, panY = 0;
    // A point in model space on (or near) the surface: what the comment is about.
    std::array<float, 3> anchor{0, 0, 0};
    // 1, 2, ... per model.
    uint32_t number = 0;
    bool resolved = false;
};

}  // namespace pinwall
