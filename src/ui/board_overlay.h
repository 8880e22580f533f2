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

struct ImDrawList;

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
    uint64_t editingNote = 0;    // the note being edited shows its placeholder while empty
    uint64_t renamingGroup = 0;  // its title is the rename field's
    uint64_t hoverPalette = 0;   // the swatch under the pointer, and whether on its remove mark
    int hoverSwatch = -1;
    bool hoverRemoveMark = false;
    std::optional<Rect> tableDrag;  // the table tool's rectangle, window units
    uint64_t flashItem = 0;         // the group just flown to, outlined while the flash lasts
    float flashStrength = 0;        // 0..1
    const std::vector<CommentMarker>* commentMarkers = nullptr;  // laid out for this frame
};

// What belongs to the interaction, over every item: the window frame, the hover outline, the model
// label and controls hint, the selection with its handles, guides, the rubber band, the angle
// label and the tool cursors.
void DrawBoardOverlay(const Board& board, const OverlayInputs& in);
// The swatch under the pointer, the group just flown to and the table tool's rectangle.
void DrawOrganiseOverlay(const Board& board, const OverlayInputs& in);

// The item under the mouse (the overlay's hover), or null.
const Item* OverlayHovered(const Board& board, const OverlayInputs& in);

// The marks that belong to one item, drawn with it in its place: a note's text and its comment
// chip, a model's comment pins, type badges with their pills and lock discs, pin buttons, a
// video's bar and message, a group's outline and title, a palette's HEX codes. offscreen: a
// render into a picture, which shows the board's own marks but nothing of the pointer (badges,
// pins, video bars) or of the note being edited.
void DrawItemMarks(ImDrawList* dl, const Board& board, const Item& item, const Camera& camera, const OverlayInputs& in,
                   const Item* hovered, bool offscreen);
void DrawGroupTitle(ImDrawList* dl, const Board& board, const Item& group, const Camera& camera,
                    const OverlayInputs& in);
void DrawHexLabels(ImDrawList* dl, const Board& board, const Item& palette, const Camera& camera,
                   const OverlayInputs& in);

}  // namespace pinwall
