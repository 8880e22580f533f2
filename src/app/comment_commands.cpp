// Comments on models in the frame: strokes finished on a model, the eraser on comment strokes,
// the model camera's flight and new comments kept beside their drawings, going to a comment,
// stepping through a model's comments, the menu commands and the --mark scene.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "editing/comment_navigation.h"
#include "media/model/model_asset.h"

namespace pinwall {

// Every time this code hands to the comment functions comes from here, so start times and the
// highlightEnd test share one scale. It stands at 0 in screenshot mode, where nothing may depend
// on how long the program has been running.
double App::CommentClock() const { return ScreenshotMode() ? 0.0 : glfwGetTime(); }

void App::FinishCommentStroke(bool alt) {
    const Camera& cam = Active().board.camera;
    const PenSettings pen = Pen();
    ModelStroke stroke;
    stroke.modelId = Active().ui.drawing.modelId;
    stroke.points = Active().ui.drawing.points;
    const bool straight = Active().ui.drawing.drag == StrokeDrag::Straight;
    CancelStroke(Active().ui.drawing);
    // A straight stroke counts only when it is longer than 4 window units on screen.
    if (straight && (stroke.points.size() < 2 || Length(stroke.points.back() - stroke.points.front()) * cam.zoom <= 4))
        return;
    stroke.smartShapes = !straight && pen.smartShapes && !alt;
    stroke.arrows = ToolArrows(tool, pen);
    stroke.colour = pen.colour;
    stroke.penSize = pen.size;
    stroke.style = pen.style;
    stroke.camera = cam;
    stroke.uiScale = win.uiScale;
    stroke.now = CommentClock();
    stroke.editingNoteId = Active().ui.notes.noteId;
    stroke.measure = NoteMeasureFor(Item{});  // a new comment has no font of its own
    const ModelStrokeOutcome out =
        FinishModelStroke(Active().board, Active().history, Active().selection, Active().comments, stroke);
    if (out.changed) MarkChanged();
    if (out.editNote) {
        EditNote(out.editNote, true);
        if (Active().ui.notes.noteId == out.editNote) Active().ui.notes.afterCommentStroke = true;
    }
    RequestRedraw();
}

void App::EraseCommentsAt(Vec2 windowPoint) {
    const CommentErase out = EraseCommentStrokes(
        Active().board, Active().history, Active().selection, Active().comments, Active().ui.drawing.erasedThisDrag,
        Active().board.camera, windowPoint, 8 * win.uiScale, Active().ui.notes.noteId);
    if (out.editorGone) Active().ui.notes = NoteEditState{};
    if (out.erased) MarkChanged();
}

void App::StepComments(float dt) {
    if (!Active().comments.placements.empty()) {
        const Camera& cam = Active().board.camera;
        PlacementFrame frame;
        const Vec2 topLeft = CameraToBoard(cam, {0, 0});
        const Vec2 bottomRight = CameraToBoard(cam, {cam.viewW, cam.viewH});
        frame.window = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        frame.zoom = cam.zoom;
        frame.uiScale = win.uiScale;
        frame.editingNoteId = Active().ui.notes.noteId;
        frame.measureFor = [this](const Item& note) { return NoteMeasureFor(note); };
        StepCommentPlacement(Active().board, Active().comments, dt, frame);
    }
    const bool dragged = Active().ui.input.modelDrag != DragKind::None &&
                         Active().ui.input.modelDragId == Active().comments.flight.modelId;
    if (StepModelFlight(Active().board, Active().comments, dt, dragged)) MarkChanged();
}

bool App::CommentsAnimating() const {
    const CommentState& c = Active().comments;
    if (c.flight.modelId != 0 || CommentClock() < c.highlightEnd) return true;
    for (const auto& [id, placement] : c.placements)
        if (!placement.following) return true;
    return false;
}

void App::GoToCommentNote(uint64_t noteId) {
    if (GoToComment(Active().board, Active().comments, noteId, CommentClock())) RequestRedraw();
}

void App::StepThroughComments(int direction) {
    switch (NextComment(Active().board, Active().selection, Active().comments, direction, CommentClock())) {
        case NextCommentResult::NoComments:
            ShowStatus("No comments on this model yet: draw on it");
            break;
        case NextCommentResult::Went:
            RequestRedraw();
            break;
        case NextCommentResult::NoModel:
            break;
    }
}

void App::ToggleCommentResolved(uint64_t noteId) {
    if (ToggleResolved(Active().board, Active().history, noteId)) MarkChanged();
}

void App::ResolveAllComments(uint64_t modelId) {
    if (ResolveAll(Active().board, Active().history, modelId)) MarkChanged();
}

void App::UseCurrentViewForComment(uint64_t noteId) {
    if (!UseCurrentView(Active().board, Active().history, noteId)) return;
    MarkChanged();
    ShowStatus("Comment view updated");
}

void App::DrawDemoComments(int n) {
    Item* model = nullptr;
    for (const auto& p : Active().board.items)
        if (p->kind == ItemKind::Model && p->model) {
            model = p.get();
            break;
        }
    if (!model || n <= 0) return;
    const uint64_t modelId = model->id;
    const Camera& cam = Active().board.camera;
    // Each comment is drawn from its own turn of the model: a ring round a spot of the card,
    // written, then the model turns on for the next one.
    const float spots[4][2] = {{0.38f, 0.4f}, {0.62f, 0.45f}, {0.5f, 0.64f}, {0.45f, 0.3f}};
    const char* texts[4] = {"Soften this edge", "Check the proportions here", "Texture seam", "Darker here"};
    const Rgba colours[4] = {
        {1.0f, 0.36f, 0.32f, 1}, {0.98f, 0.78f, 0.25f, 1}, {0.35f, 0.62f, 1.0f, 1}, {0.55f, 0.9f, 0.5f, 1}};
    for (int i = 0; i < n; ++i) {
        model = Active().board.Find(modelId);
        if (!model) return;
        const Vec2 centre = LocalToBoard(*model, {spots[i % 4][0], spots[i % 4][1]});
        const float r = 0.09f * std::fabs(model->h);
        ModelStroke stroke;
        stroke.modelId = modelId;
        for (int k = 0; k <= 40; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / 40;
            stroke.points.push_back({centre.x + r * 1.25f * std::cos(a), centre.y + r * std::sin(a)});
        }
        stroke.colour = colours[i % 4];
        stroke.penSize = settings.penSize;
        stroke.camera = cam;
        stroke.uiScale = win.uiScale;
        stroke.measure = NoteMeasureFor(Item{});
        const ModelStrokeOutcome out =
            FinishModelStroke(Active().board, Active().history, Active().selection, Active().comments, stroke);
        if (Item* note = Active().board.Find(out.commentId)) {
            // Written and settled, as if typed and left to glide into place.
            note->text = texts[i % 4];
            note->fontSize = std::max(0.001f, 0.045f * std::fabs(model->h));
            SizeNotes({note->id});
            Active().comments.placements.erase(note->id);
        }
        if (i + 1 < n) model->yaw += 0.7f;
    }
    Active().comments.focus.clear();
    Active().board.Normalize();
    MarkChanged();
}

}  // namespace pinwall
