#pragma once

#include "board/board.h"
#include "formats/settings.h"
#include "render/renderer.h"

namespace vela {

// A light background draws a dark grid; luminance 0.3 R + 0.59 G + 0.11 B below 0.5 is dark.
bool BackgroundIsDark(Rgba background);

// The grid and board-frame parameters for the board as the camera shows it.
BackgroundParams MakeBackgroundParams(const Settings& settings, const Board& board, float uiScale);

// Board point to window point and back.
Vec2 BoardToWindow(const Camera& camera, Vec2 p);
Vec2 WindowToBoard(const Camera& camera, Vec2 s);

}  // namespace vela
