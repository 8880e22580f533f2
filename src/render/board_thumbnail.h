#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "formats/settings.h"
#include "render/renderer.h"

namespace pinwall {

// Renders the whole board, fitted, into a picture of the given size (no grid, no frame, opaque
// background) and returns it as PNG bytes; empty when the board has no items.
std::vector<uint8_t> RenderBoardThumbnail(Renderer& renderer, const Board& board, const Settings& settings,
                                          int width = 360, int height = 225);

// Renders a rectangle of the board (board units) into a picture of the given size, without grid
// and frame, on a transparent background; PNG bytes, empty when it cannot.
std::vector<uint8_t> RenderBoardRegion(Renderer& renderer, const Board& board, const Settings& settings, Rect region,
                                       int width, int height);

// Renders one item by itself, unturned and unmirrored, filling a picture of the given size, on a
// transparent background (no other item of the board shows, not even over it); PNG bytes, empty
// when it cannot. The board lends its view settings.
std::vector<uint8_t> RenderItemAlone(Renderer& renderer, const Board& board, const Settings& settings, const Item& item,
                                     int width, int height);

}  // namespace pinwall
