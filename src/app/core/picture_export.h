// "Export board as picture" and "Export selection as picture": the part of the board taken, its
// size in pixels at the scale asked for, the tiles it is drawn in and the file format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "editing/selection.h"

namespace pinwall {

// The largest side a picture export writes.
inline constexpr int kMaxExportSide = 16384;

// The bounds of the visible items, or of the selection's (groups with their members); false when
// there is nothing to take.
bool ExportRegion(const Board& board, const Selection* selection, Rect& region);

// Pixels per board unit at which the largest picture or video in the region (the most pixels
// shown, a cropped one counting its shown part) shows each of its pixels as one; 0 when the region
// holds none.
float FullPixelScale(const Board& board, const Rect& region);

struct PictureExportPlan {
    Rect region;
    float scale = 0;  // pixels per board unit
    int width = 0, height = 0;
    std::string error;  // why it is refused; empty when it goes ahead
};

// The picture's size for the region at the scale: each side rounded up, at least one pixel; above
// kMaxExportSide on a side it is refused with a message naming the size.
PictureExportPlan PlanPictureExport(const Rect& region, float scale);

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The picture cut into tiles of at most tile × tile pixels, row by row from the top left.
std::vector<PixelRect> ExportTiles(int width, int height, int tile);

// JPEG when the path ends in .jpg or .jpeg (any case), else PNG.
bool ExportsAsJpeg(const std::string& path);

}  // namespace pinwall
