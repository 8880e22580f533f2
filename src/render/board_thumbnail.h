#pragma once

#include <cstdint>
#include <functional>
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

// What is drawn over the board in an off-screen target of width × height pixels, through the
// camera the board was drawn with (the text of notes).
using DrawOverBoard = std::function<void(const Camera& camera, int width, int height)>;

// The largest tile the off-screen pass draws at once (4096, or less when the card says so).
int PictureTileSize();

// Draws a rectangle of the board at `scale` pixels per board unit into a width × height picture
// (RGBA rows, top first; opaque board background, no grid or frame), tile by tile through the same
// off-screen pass as thumbnails, with over (when given) drawn over each tile; progress gets the
// share of tiles done. False when a tile cannot be drawn.
bool RenderBoardPicture(Renderer& renderer, const Board& board, const Settings& settings, const Rect& region,
                        float scale, int width, int height, int tile, std::vector<uint8_t>& rgba,
                        const std::function<void(float)>& progress, const DrawOverBoard& over = {});

// Renders one item by itself, unturned and unmirrored, filling a picture of the given size, on a
// transparent background (no other item of the board shows, not even over it); PNG bytes, empty
// when it cannot. The board lends its view settings.
std::vector<uint8_t> RenderItemAlone(Renderer& renderer, const Board& board, const Settings& settings, const Item& item,
                                     int width, int height);

}  // namespace pinwall
