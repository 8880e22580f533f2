#include "render/board_background.h"
#include "render/board_drawing.h"

namespace vela {

void DrawBoard(Renderer& r, const Board& board, const BoardDrawInputs& in) {
    const Settings& s = *in.settings;
    r.ClearTarget(s.background);
    r.DrawBackground(MakeBackgroundParams(s, board, in.uiScale));
}

}  // namespace vela
