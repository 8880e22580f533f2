#pragma once

#include "board/board.h"
#include "board/camera.h"
#include "formats/settings.h"
#include "render/renderer.h"

namespace pinwall {

// A light background draws a dark grid; luminance 0.3 R + 0.59 G + 0.11 B below 0.5 is dark.
bool BackgroundIsDark(Rgba background);

// The grid and board-frame parameters for the board as the camera shows it.
BackgroundParams MakeBackgroundParams(const Settings& settings, const Board& board, const Camera& camera,
                                      float uiScale);

}  // namespace pinwall
