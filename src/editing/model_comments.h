// Comments drawn on 3D models: a pen, line or arrow stroke on a model card becomes a numbered
// comment note holding the strokes and the model view they were drawn from. This file holds the
// window-free half: which comments show, mapping strokes between two views of the same orbit,
// finishing a stroke into a comment, the comment commands, erasing comment strokes, keeping a new
// comment beside its drawing, and the stroke lines the board drawing adds per model.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "board/board.h"
#include "board/camera.h"
#include "board/model_camera.h"
#include "board/model_mark.h"
#include "board/undo.h"
#include "editing/note_sizing.h"
#include "editing/selection.h"

namespace pinwall {

// Keeps a comment without text beside its drawing until it is written, then glides it to its
// place beside the model.
struct CommentPlacement {
    Vec2 right, left;  // model-local points beside the drawing's right and left edges
    bool following = true;
    float progress = 0;
    Vec2 start;
    float startFontSize = 0, endFontSize = 0;
};

// The model camera's flight to a comment.
struct ModelFlight {
    uint64_t modelId = 0;  // 0: none
    float progress = 0;
    ModelView from, to;
};

// A pin drawn on a model in the last overlay pass, for the pointer.
struct PinHit {
    uint64_t commentId = 0;
    Vec2 centre;
    float radius = 0;
};

// What the window remembers about comments; not saved, not part of undo.
struct CommentState {
    std::unordered_map<uint64_t, uint64_t> focus;               // model id -> the one comment it shows
    uint64_t focused = 0;                                       // the comment last gone to or joined
    double highlightEnd = 0;                                    // clock seconds
    std::unordered_map<uint64_t, CommentPlacement> placements;  // by comment id
    ModelFlight flight;
    std::vector<PinHit> pins;
};

// Green of a check mark drawn as a stroke.
inline constexpr Rgba kCheckGreen{0.3f, 0.84f, 0.42f, 1.0f};

// The angle wrapped into -pi..pi.
float WrapToPi(float radians);

// Both views look from the same direction: yaw (wrapped) and pitch differ by less than 0.001.
bool SameOrbit(const ModelView& a, const ModelView& b);

// The card of an item in board units, and in window units through the board camera.
CardBox BoardCardBox(const Item& item);
CardBox WindowCardBox(const Item& item, const Camera& camera);

// The model's own camera over a card box with a view; the model must have an asset.
ModelCamera ModelCameraOver(const Item& model, const CardBox& card, const ModelView& view);

// False only while the model is focused on another comment of its own. A focus entry whose
// comment is gone or belongs elsewhere is dropped.
bool IsCommentShown(CommentState& state, const Board& board, const Item& model, const Item& comment);

// Maps a comment's strokes from the view they were drawn in to the model's current view, through
// the plane at the depth of the comment's anchor.
struct CommentReprojection {
    ModelCamera a, b;  // the mark's view and the item's, over the card in board units
    float depth = 0;   // the anchor's depth in view a
    float scale = 1;
    bool active = false;
};
CommentReprojection MakeCommentReprojection(const Item& model, const ModelMark& mark);

// A stored (model-local) stroke point as a board point in the current view.
Vec2 ReprojectCommentPoint(const Item& model, const CommentReprojection& r, Vec2 local);
// A board point of a new stroke in the current view as a model-local point of the comment's view.
Vec2 UnprojectCommentPoint(const Item& model, const CommentReprojection& r, Vec2 board);

// A stroke finished on a model.
struct ModelStroke {
    uint64_t modelId = 0;
    std::vector<Vec2> points;  // board units, as drawn
    bool smartShapes = false;
    uint8_t arrows = 0;
    Rgba colour{1, 1, 1, 1};
    float penSize = 4;  // window units
    uint8_t style = 0;
    Camera camera;
    float uiScale = 1;
    double now = 0;
    uint64_t editingNoteId = 0;
    MeasureLine measure;  // sizes a new comment note; may be empty
};

struct ModelStrokeOutcome {
    uint64_t commentId = 0;  // the comment the stroke went to; 0 for none
    uint64_t editNote = 0;   // the comment whose editor opens now
    bool created = false;    // a new comment was made
    bool changed = false;    // the board changed
};

// Turns a stroke on a model into a comment: a click removes the newest comment when it is still
// empty; a stroke mostly inside one of a shown comment's outlines joins it; a stroke from the
// unchanged view of the newest empty comment joins that one; otherwise a new comment is made
// beside the drawing. Each stroke that lands is one undo step.
ModelStrokeOutcome FinishModelStroke(Board& board, UndoHistory& history, Selection& selection, CommentState& state,
                                     const ModelStroke& stroke);

// Menu commands; each is one undo step and works on a copy of the mark. False when nothing changed.
bool ToggleResolved(Board& board, UndoHistory& history, uint64_t noteId);
bool ResolveAll(Board& board, UndoHistory& history, uint64_t modelId);
bool UseCurrentView(Board& board, UndoHistory& history, uint64_t noteId);
// Some comment of the model is still open.
bool HasOpenComment(const Board& board, uint64_t modelId);

struct CommentErase {
    bool erased = false;
    bool editorGone = false;  // the comment being edited was erased with its last stroke
};

// Erases the shown comment strokes within the radius (window units) of a window point. The
// first erase of a drag takes the drag's undo step (snapshotTaken). A comment left without
// strokes and without text goes; one with text stays.
CommentErase EraseCommentStrokes(Board& board, UndoHistory& history, Selection& selection, CommentState& state,
                                 bool& snapshotTaken, const Camera& camera, Vec2 point, float radius,
                                 uint64_t editingNoteId);

// The frame's view of the board for StepCommentPlacement.
struct PlacementFrame {
    Rect window;  // the window's edges in board units
    float zoom = 1, uiScale = 1;
    uint64_t editingNoteId = 0;
    std::function<MeasureLine(const Item&)> measureFor;  // sizes a note in its own font; may be empty
};

// Keeps unwritten comments beside their drawings inside the window, and glides written ones
// (after normalize has stacked them) to their place while their font size settles.
void StepCommentPlacement(Board& board, CommentState& state, float dt, const PlacementFrame& frame);

// One comment stroke to draw, in window units.
struct CommentLine {
    std::vector<Vec2> points;
    float radius = 1;
    Rgba colour;
    uint8_t style = 0, arrows = 0;
};
// The strokes of the model's comments that show in its current view, in comment order.
void AppendCommentLines(CommentState& state, const Board& board, const Item& model, const Camera& camera,
                        std::vector<CommentLine>& out);

}  // namespace pinwall
