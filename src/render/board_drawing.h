// Painting one board per frame: the GPU pass through the renderer.
#pragma once

#include "board/board.h"
#include "formats/settings.h"
#include "render/renderer.h"

namespace pinwall {

struct BoardDrawInputs {
    const Settings* settings = nullptr;
    float uiScale = 1;
    float clock = 0;                 // seconds since start; 0 while a screenshot is taken
    const Camera* camera = nullptr;  // another view of the board (offscreen renders); null: its own
};

void DrawBoard(Renderer& renderer, const Board& board, const BoardDrawInputs& in);

}  // namespace pinwall
