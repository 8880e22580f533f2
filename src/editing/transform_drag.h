// Dragging with the left button in select mode: moving items with snapping, scaling from a
// corner handle, rotating from just outside a corner, and the rubber band. The functions take
// the pointer in window units and the modifier keys as values; the caller feeds them from its
// input handler every frame and ends the drag on release.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/undo.h"
#include "editing/selection.h"
#include "editing/snapping.h"
#include "editing/table_line_drag.h"

namespace pinwall {

enum class DragKind {
    None = 0,
    Pan = 1,
    Move = 2,
    Scale = 3,
    Rotate = 4,
    RubberBand = 5,
    ModelOrbit = 6,
    ModelPan = 7,
    ModelZoom = 8,
    // 9 to 12: the drawing and table creation tools.
    TableLine = 13,
    WindowMove = 14,
};

inline constexpr float kMoveStartDistance = 4.0f;  // window units before a move moves anything
inline constexpr float kMovedDistance = 2.0f;      // window units that make a drag count as an edit
inline constexpr float kHandleReach = 11.0f;       // window units (times the UI scale) of a corner handle
inline constexpr float kRotateReach = 26.0f;       // window units (times the UI scale) of a rotate zone
inline constexpr float kMinScaledSide = 12.0f;     // window units the shorter side keeps when scaling
inline constexpr float kRotateStep = 0.2617994f;   // 15 degrees

// Where an item stood when a move started.
struct MoveStart {
    uint64_t id = 0;
    float x = 0, y = 0;
};

struct DragState {
    DragKind kind = DragKind::None;
    Vec2 press;                // window units
    bool moved = false;        // the drag changed something and keeps its undo step
    bool moveStarted = false;  // the pointer left the press point far enough to move
    // The item pressed to start a move and whether it was then the only selected item.
    uint64_t pressedId = 0;
    bool pressedWasOnlySelected = false;
    // Move: the items that move and the union of their rotated bounds at the start.
    std::vector<MoveStart> startEntries;
    Rect startBox;
    // Scale and rotate: copies of the items taking part, the selection box and the corner.
    std::vector<Item> startItems;
    SelectionBox startSelectionBox;
    int handle = -1;
    // Rotate: the angle applied so far (radians), for the readout.
    float angle = 0;
    // The selection when the drag started; its items are never snapped to.
    Selection selectedAtStart;
    // Rubber band: the band in board units.
    Rect band;
    // Table line: the split being dragged.
    TableLineHit tableLine;
    // Snap guides of the current frame.
    std::vector<GuideLine> guides;
};

// A press on an item. With addModifier (Shift or Ctrl) a selected item is deselected and nothing
// else happens, an unselected one is added; without it an unselected item becomes the only
// selected one and a selected item leaves the selection as it is. Then a move begins. Returns
// whether it did.
bool PressOnItem(Board& board, UndoHistory& history, Selection& selection, DragState& drag, uint64_t itemId,
                 Vec2 pressWindow, bool addModifier);

// Starts moving the selection: pushes the undo step, brings the pictures, models, notes and
// videos of the expanded selection to the front and records where every item that is not pinned
// starts.
void BeginMove(Board& board, UndoHistory& history, const Selection& selection, DragState& drag, Vec2 pressWindow);

// One frame of a move. Nothing moves until the pointer has gone more than 4 window units from
// the press point. With snapOn and without Alt the moving box snaps to the items around it
// within 7 * uiScale window units and guide lines are made.
void UpdateMove(Board& board, DragState& drag, Vec2 mouseWindow, bool snapOn, bool altHeld, float uiScale);

// Starts scaling from corner handle 0..3 (top-left, top-right, bottom-right, bottom-left of the
// selection box) or rotating from that corner's rotate zone: pushes the undo step and copies
// every item of the expanded selection that is not pinned. False, with nothing done, when
// nothing that exists is selected.
bool BeginScale(Board& board, UndoHistory& history, const Selection& selection, DragState& drag, int handle,
                Vec2 pressWindow);
bool BeginRotate(Board& board, UndoHistory& history, const Selection& selection, DragState& drag, int handle,
                 Vec2 pressWindow);

// One frame of a scale: about the opposite corner, or the centre with Shift; width and height
// on their own with Ctrl when exactly one item is scaled; never below 12 window units on the
// shorter side; snapping of the dragged corner as for the move when the box is not rotated.
void UpdateScale(Board& board, DragState& drag, Vec2 mouseWindow, bool shiftHeld, bool ctrlHeld, bool snapOn,
                 bool altHeld, float uiScale);

// One frame of a rotation about the box centre; with Shift the resulting rotation of the box is a
// multiple of 15 degrees.
void UpdateRotate(Board& board, DragState& drag, Vec2 mouseWindow, bool shiftHeld);

// Starts a rubber band on empty board; without Shift the selection is cleared.
void BeginRubberBand(Selection& selection, DragState& drag, Vec2 pressWindow, bool shiftHeld);

// One frame of a rubber band: groups and tables are caught when the band covers their rotated
// bounds, other items when their rotated bounds overlap it. Without Shift the selection is
// rebuilt, with Shift items are only added.
void UpdateRubberBand(const Board& board, Selection& selection, DragState& drag, Vec2 mouseWindow, bool shiftHeld);

// What the pointer is over near the selection box.
struct HandleHover {
    int handle = -1;          // corner 0..3, -1 for none
    bool rotateZone = false;  // the corner's rotate zone rather than its scale handle
    bool resizeNwSe = false;  // scale cursor: north-west/south-east, else north-east/south-west
};

// The scale handle within 11 * uiScale window units of the mouse or, failing that, a rotate zone
// (outside the box, within 26 * uiScale of a corner, when something other than a palette is
// selected). Nothing when nothing is selected or every item to act on is pinned.
HandleHover HoverHandle(const Board& board, const Selection& selection, Vec2 mouseWindow, float uiScale);

// The ids of the items taking part in the running drag (the table layout leaves them alone).
std::vector<uint64_t> DraggedIds(const DragState& drag);

struct DragEnd {
    bool moved = false;                 // the board changed: mark it changed
    std::vector<uint64_t> movedIds;     // the items that moved, scaled or turned
    std::vector<std::string> messages;  // status messages of the membership update
    uint64_t pressedId = 0;             // for the click actions of a move that did not move
    bool pressedWasOnlySelected = false;
};

// Ends the drag on release. A move, scale, rotate or table-line drag that changed nothing takes
// its undo step back; a move that moved updates table and group membership. The drag state is
// reset either way.
DragEnd EndDrag(Board& board, UndoHistory& history, DragState& drag);

// Gives a Palette or comment note that moved without its target new attachment coordinates at
// its top-left corner, so it keeps following the target from there. Ids that are not such
// items, or whose target is in `moving`, are left alone.
void ReattachMoved(Board& board, const std::vector<uint64_t>& ids, const std::vector<uint64_t>& moving);

}  // namespace pinwall
