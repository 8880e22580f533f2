// Cropping pictures and videos on the board. A crop only changes which part of the texture an
// item shows (its uv rectangle) and resizes the item so that the part that stays visible keeps
// its place and its scale on the board; nothing of the picture is lost. While a crop is being
// edited the board input hands its pointer events here first; the functions take the pointer in
// window units and leave cursors, the crop bar and the overlay to the windowed layer.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/undo.h"
#include "editing/edit_result.h"
#include "editing/selection.h"
#include "media/picture/picture_decode.h"

namespace pinwall {

inline constexpr float kMinCropSpan = 0.02f;        // smallest crop, fraction of the texture per axis
inline constexpr float kCropCornerReach = 12.0f;    // window units (times the UI scale) of a corner
inline constexpr float kCropEdgeReach = 7.0f;       // window units (times the UI scale) of an edge
inline constexpr float kCropChangeEpsilon = 1e-5f;  // sum of |differences| that counts as a change

// Handles of the crop frame: the corners in the order of the frame's corners (top-left,
// top-right, bottom-right, bottom-left of the item's own frame), then edge j + 4 from corner j to
// corner j + 1, then the inside, which moves the whole frame.
inline constexpr int kCropNoHandle = -1;
inline constexpr int kCropFirstEdge = 4;
inline constexpr int kCropInside = 8;

inline constexpr const char* kCropStartMessage =
    "Crop: drag the corners or edges, move the frame from inside.  Enter applies, Esc cancels";

// The crop being edited. Off when item is 0.
struct CropState {
    uint64_t item = 0;           // the picture or video being cropped
    UvRect rect;                 // the edited rectangle in texture space (0..1)
    int handle = kCropNoHandle;  // the handle being dragged
    Vec2 press;                  // window point where the current drag began
    UvRect rectAtPress;          // the edited rectangle when the current drag began
    // Which ends follow the current drag; none when the whole frame moves.
    bool moveUMin = false, moveUMax = false, moveVMin = false, moveVMax = false;
};

inline bool Cropping(const CropState& crop) { return crop.item != 0; }

// Pictures and videos can be cropped.
bool Croppable(const Item& item);

// Whether "Undo crop (whole picture)" applies: a picture or video that shows less than its whole
// texture.
bool ShowsCrop(const Item& item);

// The board rectangle (keeping the item's rotation) that shows the part r of the item's texture
// at the item's current scale: r mapped through the item's visible uv into its own frame. On an
// axis where the item shows no extent of texture the scale is unknown and the box keeps the
// item's own extent there. The uncropped box is the box for the whole texture.
SelectionBox CropBoxFor(const Item& item, const UvRect& r);

// A board point as a texture coordinate of the item (through its visible uv, so flips count).
Vec2 BoardToTexture(const Item& item, Vec2 boardPoint);

struct CropStartResult {
    bool started = false;
    bool changed = false;  // applying a crop that was being edited changed the board
    std::string message;   // the status message on a start
};

// Starts cropping the item: a crop being edited is applied first; the edited rectangle starts as
// the item's uv and the selection is cleared. Nothing happens for anything but a picture or
// video, or while the window is pinned on top. The caller returns the tool to selecting, shows
// the message and draws a few more frames.
CropStartResult StartCrop(Board& board, UndoHistory& history, Selection& selection, CropState& crop, uint64_t itemId,
                          bool pinnedOnTop);

// Ends the mode when the crop item is gone or is no longer a picture or video (after undo, redo
// or a tab switch). Returns whether it ended.
bool EndCropIfGone(const Board& board, CropState& crop);

// The handle under the pointer: a corner within 12 * uiScale window units, else an edge whose
// segment lies within 7 * uiScale, else the inside of the frame; kCropNoHandle elsewhere or when
// no crop is being edited.
int CropHandleAt(const Board& board, const CropState& crop, Vec2 mouseWindow, float uiScale);

enum class CropCursor { Arrow, Move, ResizeHorizontal, ResizeVertical, ResizeNwSe, ResizeNeSw };

// The cursor for a handle: the moving shape inside; for an edge the resize across it; for a
// corner the diagonal it points along from the frame's centre on screen.
CropCursor CropCursorFor(const Board& board, const CropState& crop, int handle);

// Starts dragging a handle: remembers the press and the rectangle, and marks the ends that
// follow (those within a quarter of the crop's size, in texture space, of the handle's point).
void BeginCropDrag(const Board& board, CropState& crop, int handle, Vec2 pressWindow);

// One frame of a drag. The inside moves the frame within the texture keeping its size; an end
// follows the pointer but stays 0.02 of the texture from the opposite end and within 0..1.
void UpdateCropDrag(const Board& board, CropState& crop, Vec2 mouseWindow);

inline void EndCropDrag(CropState& crop) { crop.handle = kCropNoHandle; }

struct CropPressResult {
    bool dragging = false;  // a handle drag began
    bool applied = false;   // the press applied the crop and left the mode
    bool changed = false;   // the board changed
};

// A press of the primary button while cropping: a double-click inside the frame applies, a press
// on a handle starts dragging it, a press anywhere else applies.
CropPressResult PressCrop(Board& board, UndoHistory& history, Selection& selection, CropState& crop, Vec2 mouseWindow,
                          float uiScale, bool doubleClick);

// Leaves the mode with the edited rectangle: the item becomes the only selected item and, when the
// rectangle differs from its uv, one undo step sets uv to it and the item's size and place to the
// rectangle's box, then the board is normalized. changed says whether the board changed.
EditResult ApplyCrop(Board& board, UndoHistory& history, Selection& selection, CropState& crop);

// Leaves the mode without changing the board; the item becomes the only selected item.
void CancelCrop(const Board& board, Selection& selection, CropState& crop);

// "Whole picture": the edited rectangle becomes the whole texture; the mode stays on.
void CropWholePicture(CropState& crop);

// "Undo crop (whole picture)": one undo step brings back the whole texture around the part that
// was visible, at the same scale. Nothing for an uncropped item or one that cannot be cropped.
EditResult UncropItem(Board& board, UndoHistory& history, uint64_t itemId);

// The pixel size of the texture of a picture or video; {0, 0} when unknown.
PixelSize TexturePixelSize(const Item& item);

// The crop bar's size of the kept part: "%d × %d px", each side rounded from its texture span.
std::string CropSizeText(const UvRect& rect, PixelSize texture);

}  // namespace pinwall
