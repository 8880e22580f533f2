// Finding comments again: the view a comment is seen best from, the model camera's flight there,
// stepping through a model's comments, and where the pins, leader lines and number chips that
// link written comments to their models go in the window.
#pragma once

#include <cstdint>
#include <vector>

#include "editing/model_comments.h"

namespace pinwall {

// The comment's own orbit, zoomed in (never out) and panned until its drawing covers about 60 %
// of the card's height around the drawing's middle.
ModelView CommentTargetView(const Item& model, const ModelMark& mark);

// Starts the model's flight to the comment and focuses the comment; the board camera stays.
// False when the note is not a comment or its model is gone.
bool GoToComment(Board& board, CommentState& state, uint64_t noteId, double now);

// Advances the flight; `modelDragged` ends it where it is (the user took the model's view).
// True when the flight arrived this step (the board changed).
bool StepModelFlight(Board& board, CommentState& state, float dt, bool modelDragged);

enum class NextCommentResult { NoModel, NoComments, Went };
// Goes to the next (+1) or previous (-1) comment of the first selected model, or of the model of
// the first selected comment.
NextCommentResult NextComment(Board& board, const Selection& selection, CommentState& state, int direction, double now);

// The first selected item that is a model with comments or a comment note.
bool SelectionHasComments(const Board& board, const Selection& selection);

// One written comment's markers, in window units.
struct CommentMarker {
    uint64_t commentId = 0;
    uint64_t modelId = 0;  // the model the comment is written on
    uint32_t number = 0;
    bool resolved = false;
    Rgba colour;      // the comment's colour, opaque
    Rgba textColour;  // dark on light colours, else white
    bool flashing = false;
    float pulse = 0;                                             // 0..1 while flashing
    Rect note;                                                   // the note's window bounds
    float outlineGrow = 0, outlineAlpha = 0, outlineRadius = 0;  // alpha 0: no outline
    bool pin = false;
    Vec2 pinCentre;
    float pinRadius = 0;
    float alpha = 1;  // of the pin and the leader line
    bool occluded = false;
    bool leader = false;
    Vec2 leaderStart, leaderElbow, leaderEnd;
    float leaderWidth = 1.5f;
    bool chip = false;
    Vec2 chipCentre;
    float chipRadius = 0;
    float chipAlpha = 1;
};

struct MarkerFrame {
    Camera camera;
    float uiScale = 1;
    double clock = 0;
};

// The markers of every written comment of every shown model near the window, in board order and
// comment order; also refills state.pins with the pins placed.
std::vector<CommentMarker> LayoutCommentMarkers(const Board& board, CommentState& state, const MarkerFrame& frame);

// The comment whose pin (last placed first) lies within its radius of the window point; 0 for none.
uint64_t PinAt(const CommentState& state, Vec2 point);

}  // namespace pinwall
