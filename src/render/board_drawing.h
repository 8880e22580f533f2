// Painting one board per frame: the GPU pass through the renderer.
#pragma once

#include <vector>

#include "board/board.h"
#include "editing/model_comments.h"
#include "formats/settings.h"
#include "render/renderer.h"

namespace pinwall {

// The stroke being drawn: board points, drawn on top of every item.
struct LiveStrokeView {
    const std::vector<Vec2>* points = nullptr;
    float radius = 1;  // window units
    Rgba colour;
    uint8_t style = 0;
    uint8_t arrows = 0;
};

struct BoardDrawInputs {
    const Settings* settings = nullptr;
    float uiScale = 1;
    float clock = 0;                 // seconds since start; 0 while a screenshot is taken
    const Camera* camera = nullptr;  // another view of the board (offscreen renders); null: its own
    LiveStrokeView live;
    // The picture or video being cropped shows its whole texture faintly around the kept part.
    uint64_t cropItem = 0;
    UvRect cropRect;
    // Which comments each model shows; without it models show every comment of their orbit.
    CommentState* comments = nullptr;
    // Every picture, video and model card shown in grey values (items can also ask for it alone).
    bool greyscale = false;
    // Everything in its colours, for reading pixels back (the colour picker).
    bool colourOnly = false;
};

// Draws the marks that belong to one item (its text, badges, pins, bars, a group's title) through
// the renderer. The board drawing calls it right after the item itself, so the marks lie in the
// item's place in the z-order and whatever lies above the item hides them.
struct ItemMarkPainter {
    virtual ~ItemMarkPainter() = default;
    // camera: the view drawn; offscreen: a render into a picture, which shows nothing of the
    // pointer, the note being edited or other interface state.
    virtual void PaintItemMarks(Renderer& renderer, const Board& board, const Item& item, const Camera& camera,
                                float uiScale, bool offscreen) = 0;
};

// Draws the board, each item with its marks when the renderer has a painter (renderer.marks).
void DrawBoard(Renderer& renderer, const Board& board, const BoardDrawInputs& in);

}  // namespace pinwall
