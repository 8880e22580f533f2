// The item toolbar that floats under (or above) the selection: which controls it offers for the
// selection, where it goes, and what its buttons ask for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/board.h"
#include "board/geometry.h"
#include "editing/selection.h"
#include "ui/note_toolbar.h"
#include "ui/toolbar_action.h"

namespace pinwall {

struct UiContext;

// The bar's size as last measured, which places it in the next frame.
struct ToolbarState {
    float lastWidth = 0;
    float lastHeight = 0;
    // While the pointer rests on the bar (or one of its menus is open) the bar stays where it is,
    // so that a control that changes the item's size (Bigger, a font) does not move the next
    // click's target away.
    bool held = false;
    uint64_t heldItem = 0;
    Vec2 heldAt;
};

// Where the bar goes this frame: where it was while it is held for the same item, else placed.
Vec2 KeepHeldToolbar(const ToolbarState& state, Vec2 placed, uint64_t item);

enum class ToolbarKind { None, Selection, Picture, Model, Video, Note, Group, Table, Palette };

// The controls for the selection: two or more items share one bar; one picture, model, video,
// note, group, table or palette has its own. A drawing (or a model without a mesh) has none.
ToolbarKind ToolbarKindFor(const Board& board, const Selection& selection);

// The axis-aligned window-unit box around the rotated bounds of the selected items.
std::optional<Rect> SelectionOnScreen(const Board& board, const Selection& selection);

// Whether a box overlaps the window at all.
bool BoxInWindow(const Rect& box, float windowW, float windowH);

// Top-left corner of the bar: 10 s under the selection, or 10 s above it when it would end lower
// than 10 s from the window bottom (but never higher than 50 s from the top); centred on the
// selection, with half its width plus 8 s kept inside the window.
Vec2 PlaceItemToolbar(const Rect& selection, float barW, float barH, float windowW, float windowH, float s);

// "m:ss" for a time in seconds (negative and non-finite times read as 0).
std::string PlayTimeLabel(double seconds);

// What the bar shows of the item it acts on.
struct ToolbarView {
    ToolbarKind kind = ToolbarKind::None;
    const Item* item = nullptr;
    bool playing = false;  // GIF playing, or video not paused
    bool canPlay = false;  // a video with a working decoder
    double position = 0;   // video, seconds
    double duration = 0;
    NoteToolbarView note;
    bool animated = false;          // a picture that plays
    const Item* palette = nullptr;  // the picture's or video's first palette
    int groupMembers = 0;
    const std::string* groupName = nullptr;  // the group toolbar's name field shows this
    bool libraryHasBoards = false;           // the library search is offered
    std::string opacityTip;                  // the opacity slider's tooltip, with its keys
};

// Draws the bar at its place and remembers its size.
ToolbarAction DrawItemToolbar(const UiContext& ui, ToolbarState& state, const ToolbarView& view, const Rect& selection,
                              float windowW, float windowH);

}  // namespace pinwall
