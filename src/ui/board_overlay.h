// The overlay drawn over the board and under every panel: outlines, badges, hints and labels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/board.h"
#include "editing/comment_navigation.h"
#include "editing/group_directory.h"
#include "editing/transform_drag.h"
#include "formats/settings.h"
#include "ui/fonts.h"

namespace pinwall {

struct OverlayInputs {
    const Settings* settings = nullptr;
    const GroupDirectory* groups = nullptr;  // member counts for group titles; counted here when null
    const FontSet* fonts = nullptr;
    float uiScale = 1;
    float windowW = 0, windowH = 0;
    bool maximised = false;
    bool loading = false;  // files are waiting in the loader
    bool libraryOpen = false;
    const std::vector<uint64_t>* selection = nullptr;
    std::optional<Vec2> mouse;        // window point; none when a panel has the mouse or no select tool
    const DragState* drag = nullptr;  // guide lines, the rubber band and the rotation readout
    bool rotateCursor = false;        // draw the rotate cursor at the mouse (the system cursor is hidden)
    // The drawing tools' mark at the mouse: 1 the pen's tip (its size and colour), 2 the eraser's
    // reach; 0 none.
    int toolCursor = 0;
    float toolRadius = 0;  // window units
    Rgba toolColour;
    uint64_t editingNote = 0;         // the note being edited shows its placeholder while empty
    uint64_t renamingGroup = 0;       // its title is the rename field's
    uint64_t hoverPalette = 0;        // the swatch under the pointer, and whether on its remove mark
    int hoverSwatch = -1;
    bool hoverRemoveMark = false;
    std::optional<Rect> tableDrag;    // the table tool's rectangle, window units
    uint64_t flashItem = 0;           // the group just flown to, outlined while the flash lasts
    float flashStrength = 0;          // 0..1
    const std::vector<CommentMarker>* commentMarkers = nullptr;  // laid out for this frame
};

void DrawBoardOverlay(const Board& board, const OverlayInputs& in);
// Group titles, HEX codes on swatches, the swatch under the pointer and the table tool's rectangle.
void DrawOrganiseOverlay(const Board& board, const OverlayInputs& in);

}  // namespace pinwall
