// The bar under a picture being cropped, in place of the item toolbar, and the crop frame drawn
// over the board.
#pragma once

#include <optional>
#include <string>

#include "board/board.h"
#include "editing/crop.h"

namespace pinwall {

struct UiContext;

struct CropBarAction {
    bool wholePicture = false;
    bool cancel = false;
    bool apply = false;
};

// The bar's top-centre: the middle of the box on screen kept between 200 s and W − 200 s, 12 s
// below its bottom kept between 50 s and H − 120 s.
Vec2 PlaceCropBar(const Rect& boxOnScreen, float windowW, float windowH, float s);

// The crop icon, the kept size, "Whole picture", "Cancel" and "Apply".
CropBarAction DrawCropBar(const UiContext& ui, const std::string& sizeText, const Rect& boxOnScreen, float windowW,
                          float windowH);

// The uncropped outline, thirds, the frame, its corner Ls and edge bars, lit where the pointer or
// the drag is.
void DrawCropOverlay(const Board& board, const CropState& crop, std::optional<Vec2> mouse, float uiScale);

}  // namespace pinwall
