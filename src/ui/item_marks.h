// Draws each item's own marks (note text, badges, pins, titles...) through the board renderer, with
// the item in its place in the z-order: the marks are laid out with the interface library's draw
// lists and their glyphs and shapes handed to the renderer, so that what lies above an item hides
// its marks, in the window and in offscreen renders alike.
#pragma once

#include <memory>
#include <vector>

#include "render/board_drawing.h"
#include "ui/board_overlay.h"

struct ImDrawList;

namespace pinwall {

class BoardMarkPainter : public ItemMarkPainter {
public:
    BoardMarkPainter();
    ~BoardMarkPainter() override;

    // What every render needs: the settings, the fonts and the group directory (each must outlive
    // the painter's use; any may be null, and then nothing is painted without fonts).
    OverlayInputs base;
    // The window's own frame: hover, the note being edited, comment markers. Set before the
    // window's board is drawn and cleared after, so that offscreen renders never read it.
    void BeginWindowFrame(const Board& board, const OverlayInputs& frame);
    void EndWindowFrame();

    void PaintItemMarks(Renderer& renderer, const Board& board, const Item& item, const Camera& camera, float uiScale,
                        bool offscreen) override;

private:
    std::unique_ptr<ImDrawList> list_;
    bool inFrame_ = false;
    OverlayInputs frame_;
    const Item* hovered_ = nullptr;
    std::vector<MarkVertex> triangles_;
};

// Hands what the draw list holds to the renderer in order: quads with a texture rectangle (glyphs,
// square boxes) as quads, every other shape as triangles.
void SendDrawList(Renderer& renderer, const ImDrawList& list, std::vector<MarkVertex>& scratch);

}  // namespace pinwall
