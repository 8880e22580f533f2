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
    std::string* groupName = nullptr;  // the group toolbar's name field edits this
    bool libraryHasBoards = false;     // the library search is offered
    std::string opacityTip;            // the opacity slider's tooltip, with its keys
};

// What the user asked for this frame.
struct ToolbarAction {
    int shading = -1;  // 0 lit, 1 clay, 2 normals
    bool toggleWireframe = false;
    bool toggleTurntable = false;
    bool resetView = false;
    bool toggleLock = false;
    bool togglePlay = false;
    int step = 0;      // -1 previous frame, +1 next frame
    double seek = -1;  // seconds, while the slider is dragged
    bool grabFrame = false;
    NoteToolbarAction note;
    // Groups, tables, colours.
    bool group = false;
    bool arrange = false;
    bool ungroup = false;
    bool renameStarted = false;  // the name field took the keyboard
    bool renamed = false;        // the name field changed the name
    int groupPreset = -1;
    bool groupPickerOpened = false;
    bool groupPicked = false;
    Rgba groupColour;
    int columnsStep = 0;  // -1 less, +1 more
    int rowsStep = 0;
    bool toggleDashes = false;
    bool toggleCorners = false;
    bool makeEven = false;
    float lineFactor = 1;  // thinner (1 / 1.4) or thicker (1.4)
    int linePreset = -1;
    bool crop = false;
    bool pickColour = false;
    bool extractPalette = false;
    bool togglePalette = false;
    int exportPalette = -1;  // 0 .aco, 1 .ase, 2 .gpl
    bool copyAllHex = false;
    bool detach = false;
    bool attach = false;
    bool deleteSelection = false;
    bool findSimilar = false;         // on this board
    bool findSimilarInLibrary = false;
    // The opacity slider: the value while it is dragged; the first change takes the undo step.
    bool setOpacity = false;
    float opacity = 1;
    bool opacityStep = false;
};

// Draws the bar at its place and remembers its size.
ToolbarAction DrawItemToolbar(const UiContext& ui, ToolbarState& state, const ToolbarView& view, const Rect& selection,
                              float windowW, float windowH);

}  // namespace pinwall
