/*
 * Checks comments drawn on a 3D model: how strokes become comments, how these are edited, shown,
 * erased and placed, and how picking finds points on the mesh. The CommentBoard fixture puts one
 * box model on a Board and sends strokes through FinishModelStroke, which creates a comment, adds
 * to one or removes an empty one. A comment is a note attached to the model with a shared,
 * unchanging ModelMark that keeps its strokes, its anchor and the view it was drawn from. That
 * view decides much of the rest, since strokes join and show by the model's orbit, and the tests
 * therefore turn the model between strokes to get separate comments. CommentState carries focus,
 * flights, placements and pins from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "editing/commands.h"
#include "editing/comment_navigation.h"
#include "editing/model_comments.h"
#include "editing/note_editing.h"
#include "media/model/model_asset.h"
#include "media/model/pick_tree.h"

namespace pinwall {
namespace {

constexpr float kPi = 3.14159265358979f;

// A closed box from lo to hi, twelve triangles.
ModelData Box(Vec3 lo, Vec3 hi) {
    ModelData d;
    // The bits of the index choose the corner: bit 0 for x, bit 1 for y and bit 2 for z. Vertex 5
    // is therefore (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i) {
        ModelVertex v;
        v.px = i & 1 ? hi.x : lo.x;
        v.py = i & 2 ? hi.y : lo.y;
        v.pz = i & 4 ? hi.z : lo.z;
        d.vertices.push_back(v);
    }
    // Each row walks round one side of the box, so its four corners can be cut along the diagonal
    // from the first to the third. Indices 0, 1, 3, 2 all have bit 2 clear and form the side at
    // lo.z.
    const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) d.indices.insert(d.indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    // One submesh covers all 6 * 6 = 36 indices.
    d.subMeshes.push_back({0, static_cast<uint32_t>(d.indices.size())});
    d.boundsMin[0] = lo.x, d.boundsMin[1] = lo.y, d.boundsMin[2] = lo.z;
    d.boundsMax[0] = hi.x, d.boundsMax[1] = hi.y, d.boundsMax[2] = hi.z;
    return d;
}

// Holds what a stroke works on for one test. SetUp builds it anew, so numbering, undo steps and
// focus start from nothing each time.
struct CommentBoard : ::testing::Test {
    Board board;
    UndoHistory history;
    Selection selection;
    CommentState state;
    uint64_t modelId = 0;

    void SetUp() override {
        Item model;
        model.kind = ItemKind::Model;
        model.name = "Box";
        model.w = 400;
        model.h = 300;
        model.model = MakeModelAsset(Box({-1, -1, -1}, {1, 1, 1}));
        modelId = board.Add(std::move(model))->id;
        // The camera looks at (200, 150), the middle of the 400 by 300 card, at zoom 1. A stroke
        // around that point therefore lands on the box.
        board.camera = {200, 150, 1, 1280, 800};
    }
    // Looks the model up by id on each call, so no reference is held while items are added,
    // removed or undone.
    Item& Model() { return *board.Find(modelId); }

    // Points are in board coordinates and the camera is copied with them. The eraser tests differ:
    // they convert to window coordinates first.
    ModelStroke Stroke(std::vector<Vec2> points) {
        ModelStroke s;
        s.modelId = modelId;
        s.points = std::move(points);
        s.colour = {1, 0.2f, 0.2f, 1};
        s.camera = board.camera;
        return s;
    }
    static std::vector<Vec2> Circle(Vec2 c, float r, int n = 41) {
        std::vector<Vec2> p;
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 makes the last point repeat the first and closes the outline, so n
            // must be above 1. The default of 41 gives 40 steps of 9 degrees.
            const float a = 2 * kPi * i / (n - 1);
            p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
        return p;
    }
    ModelStrokeOutcome Draw(std::vector<Vec2> points) {
        return FinishModelStroke(board, history, selection, state, Stroke(std::move(points)));
    }
    const Item& Comment(uint64_t id) { return *board.Find(id); }
};

TEST_F(CommentBoard, StrokesMakeJoinAndNumberComments) {
    const ModelStrokeOutcome first = Draw(Circle({200, 150}, 40));
    ASSERT_TRUE(first.created);
    // editNote names the note whose editor should open now. It is the new comment here and 0 when
    // the editor should stay shut.
    EXPECT_EQ(first.editNote, first.commentId);
    const Item& c1 = Comment(first.commentId);
    EXPECT_EQ(c1.name, "Comment 1");
    EXPECT_EQ(c1.attachedTo, modelId);
    ASSERT_EQ(c1.mark->strokes.size(), 1u);
    EXPECT_EQ(c1.mark->strokes[0].points.size(), 41u);
    EXPECT_EQ(c1.mark->number, 1u);
    // The mark records the orbit at the time of drawing; joining, showing and flying back all
    // depend on it.
    EXPECT_FLOAT_EQ(c1.mark->yaw, Model().yaw);
    EXPECT_FLOAT_EQ(c1.mark->pitch, Model().pitch);
    EXPECT_EQ(history.undo.size(), 1u);
    // The anchor lies on the box's surface.
    const auto& a = c1.mark->anchor;
    // The box reaches from -1 to 1, so a point on its surface has a largest absolute coordinate of
    // 1.
    EXPECT_NEAR(std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2])}), 1.0f, 1e-3f);

    // Another stroke from the same view, away from the circle, joins the empty comment.
    const ModelStrokeOutcome second = Draw({{300, 60}, {320, 70}, {340, 90}});
    EXPECT_EQ(second.commentId, first.commentId);
    EXPECT_FALSE(second.created);
    EXPECT_EQ(Comment(first.commentId).mark->strokes.size(), 2u);
    EXPECT_EQ(board.CommentsOf(modelId).size(), 1u);
    // Joining a comment is an undo step of its own, separate from the one that created it.
    EXPECT_EQ(history.undo.size(), 2u);

    // Written, then a small stroke inside the circle joins it by its outline.
    board.Find(first.commentId)->text = "Sharper edge";
    // These points stay within about 8 units of (200, 150), well inside the radius of 40. Once the
    // comment has text, a stroke has to fall within its outline to join from the same view.
    const ModelStrokeOutcome inside = Draw({{195, 145}, {205, 150}, {198, 158}});
    EXPECT_EQ(inside.commentId, first.commentId);
    EXPECT_EQ(inside.editNote, 0u) << "a written comment's editor stays shut";
    EXPECT_EQ(Comment(first.commentId).mark->strokes.size(), 3u);

    // Turned by a radian, the same stroke makes comment 2.
    Model().yaw += 1;
    const ModelStrokeOutcome turned = Draw(Circle({200, 150}, 40));
    ASSERT_TRUE(turned.created);
    // The number goes on from the comments the model already has.
    EXPECT_EQ(Comment(turned.commentId).name, "Comment 2");
    EXPECT_EQ(board.CommentsOf(modelId).size(), 2u);
}

TEST_F(CommentBoard, ACommentLeftEmptyLeavesNoStepButAnEarlierEditStays) {
    PushUndo(history, board);  // someone else's edit before the comment
    const ModelStrokeOutcome made = Draw(Circle({200, 150}, 40));
    NoteEditState edit;
    ASSERT_TRUE(BeginNoteEdit(board, history, edit, made.editNote));
    // Marks the editor as opened by the stroke itself, so that leaving the comment empty can take
    // back the stroke's step as well as the edit's.
    edit.afterCommentStroke = true;
    // Ended because the pen draws on the model again: the empty comment stays.
    EndNoteEdit(board, history, selection, edit, nullptr, true);
    EXPECT_NE(board.Find(made.commentId), nullptr);
    ASSERT_TRUE(BeginNoteEdit(board, history, edit, made.commentId));
    edit.afterCommentStroke = true;
    // The count is 3 here: the earlier edit, the stroke and the edit just begun. The first round
    // of editing therefore left no step, and dropping two brings the count to 1.
    const size_t before = history.undo.size();
    EXPECT_TRUE(EndNoteEdit(board, history, selection, edit, nullptr).deleted);
    EXPECT_EQ(board.Find(made.commentId), nullptr);
    EXPECT_EQ(history.undo.size(), before - 2) << "the edit and the stroke that made the comment";
    EXPECT_EQ(history.undo.size(), 1u) << "the earlier edit stays";

    // Opened later on its own (a click), an emptied comment is an undoable deletion.
    const uint64_t later = Draw(Circle({200, 150}, 40)).commentId;
    board.Find(later)->text = "x";
    ASSERT_TRUE(BeginNoteEdit(board, history, edit, later));
    // Stands for the user deleting all the text before the editor closes.
    edit.buffer.clear();
    const size_t depth = history.undo.size();
    EXPECT_TRUE(EndNoteEdit(board, history, selection, edit, nullptr).changed);
    // The step recorded when the edit began already holds the comment with its text, so the
    // deletion needs no second one and can still be undone.
    EXPECT_EQ(history.undo.size(), depth);
}

TEST_F(CommentBoard, CommentsGoAndComeBackWithTheirModelAndAreCopiedWithIt) {
    for (int i = 0; i < 2; ++i) {
        board.Find(Draw(Circle({200, 150}, 40)).commentId)->text = "c";
        // The turn puts the next stroke in another orbit, so the second round makes a comment of
        // its own.
        Model().yaw += 1;
    }
    selection = {modelId};
    ASSERT_TRUE(DuplicateSelection(board, history, selection));
    uint64_t copy = 0;
    // The selection now refers to the copies and may include the comments, so the model is picked
    // out by its kind.
    for (uint64_t id : selection)
        if (board.Find(id)->kind == ItemKind::Model) copy = id;
    ASSERT_NE(copy, 0u);
    ASSERT_NE(copy, modelId);
    const std::vector<Item*> copied = board.CommentsOf(copy);
    ASSERT_EQ(copied.size(), 2u);
    // Compares pointers, not contents. Sharing is possible because a mark is replaced and not
    // edited when a comment changes.
    EXPECT_EQ(copied[0]->mark, board.CommentsOf(modelId)[0]->mark) << "copies share the mark";

    selection = {modelId};
    ASSERT_TRUE(DeleteSelection(board, history, selection));
    EXPECT_TRUE(board.CommentsOf(modelId).empty());
    // The copied comments are attached to the copied model, so deleting the original must not
    // reach them.
    EXPECT_EQ(board.CommentsOf(copy).size(), 2u);
    Undo(history, board);
    EXPECT_EQ(board.CommentsOf(modelId).size(), 2u);
}

TEST_F(CommentBoard, MarksAreCopiedNeverChangedInPlace) {
    const uint64_t id = Draw(Circle({200, 150}, 40)).commentId;
    // This shared pointer keeps the old mark alive after the comment has moved on to a new one, as
    // an undo snapshot does.
    const std::shared_ptr<const ModelMark> before = Comment(id).mark;
    // The comment is still empty, so this stroke joins it and forces a new mark with two strokes.
    Draw({{300, 60}, {320, 70}, {340, 90}});
    EXPECT_EQ(before->strokes.size(), 1u) << "the old mark, held by the undo step, keeps its strokes";
    EXPECT_TRUE(ToggleResolved(board, history, id));
    EXPECT_FALSE(before->resolved);
    EXPECT_TRUE(Comment(id).mark->resolved);
    // Undo puts the earlier pointer back, and with it the unresolved state.
    Undo(history, board);
    EXPECT_FALSE(Comment(id).mark->resolved);
}

TEST_F(CommentBoard, AClickRemovesOnlyTheNewestEmptyCommentAndTakesNoUndoStep) {
    const uint64_t id = Draw(Circle({200, 150}, 40)).commentId;
    const size_t steps = history.undo.size();
    // While its editor is open the click leaves it.
    ModelStroke click = Stroke({{200, 150}, {201, 150}});
    // Names the note being edited, which the click must not remove while the user is writing in
    // it.
    click.editingNoteId = id;
    EXPECT_FALSE(FinishModelStroke(board, history, selection, state, click).changed);
    ASSERT_NE(board.Find(id), nullptr);
    // The length is about 1.4 units, short enough to count as a click and not as a stroke.
    const ModelStrokeOutcome out = Draw({{200, 150}, {201, 151}});
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(out.commentId, 0u);
    EXPECT_EQ(board.Find(id), nullptr);
    // The count is still the one from after the drawing stroke: removing the empty comment neither
    // added a step nor took one away.
    EXPECT_EQ(history.undo.size(), steps);
    // A written comment survives clicks.
    const uint64_t written = Draw(Circle({200, 150}, 40)).commentId;
    board.Find(written)->text = "keep";
    Draw({{200, 150}, {201, 151}});
    EXPECT_NE(board.Find(written), nullptr);
}

TEST_F(CommentBoard, TheReprojectionFollowsZoomAndPanButNotAnOrbit) {
    const uint64_t id = Draw(Circle({200, 150}, 40)).commentId;
    const ModelMark mark = *Comment(id).mark;
    const Vec3 anchor{mark.anchor[0], mark.anchor[1], mark.anchor[2]};
    // A stroke point lying on the anchor's projection stays on it when the model is zoomed and panned.
    const CardBox card = BoardCardBox(Model());
    // Gives the board position where the anchor is seen in the view the comment was drawn from.
    const CardPoint seen = ProjectToCard(ModelCameraOver(Model(), card, ItemModelView(Model())), anchor);
    ASSERT_TRUE(seen.ok);
    // Stored stroke points are local to the model's card, so the projection is converted before it
    // can stand in for one.
    const Vec2 local = BoardToLocal(Model(), {seen.x, seen.y});
    Model().viewZoom = 2.5f;
    Model().panX = 0.2f;
    const CommentReprojection r = MakeCommentReprojection(Model(), mark);
    ASSERT_TRUE(r.active);
    EXPECT_GT(r.scale, 1.5f);
    const Vec2 moved = ReprojectCommentPoint(Model(), r, local);
    // The same anchor under the new zoom and pan. The reprojected point must land here, or strokes
    // would drift off the spot they mark.
    const CardPoint now = ProjectToCard(ModelCameraOver(Model(), card, ItemModelView(Model())), anchor);
    EXPECT_NEAR(moved.x, now.x, 0.05f);
    EXPECT_NEAR(moved.y, now.y, 0.05f);
    // The inverse maps it back.
    const Vec2 back = UnprojectCommentPoint(Model(), r, moved);
    EXPECT_NEAR(back.x, local.x, 1e-3f);
    EXPECT_NEAR(back.y, local.y, 1e-3f);

    std::vector<CommentLine> lines;
    AppendCommentLines(state, board, Model(), board.camera, lines);
    EXPECT_EQ(lines.size(), 1u);
    Model().yaw += 0.5f;
    // Zoom and pan can be followed by scaling and shifting the strokes, but a turn shows other
    // sides of the model, so the reprojection switches off.
    EXPECT_FALSE(MakeCommentReprojection(Model(), mark).active);
    // AppendCommentLines adds to the list, so the earlier line has to be cleared for the next
    // check to mean anything.
    lines.clear();
    AppendCommentLines(state, board, Model(), board.camera, lines);
    EXPECT_TRUE(lines.empty()) << "another orbit shows none of the strokes";
    // A full turn is the same orbit.
    Model().yaw += 2 * kPi - 0.5f;
    // The two turns add up to 0.5 + 2 pi - 0.5, one full turn. The comparison must ignore whole
    // turns and small rounding errors.
    EXPECT_TRUE(SameOrbit(ItemModelView(Model()), MarkModelView(mark)));
}

TEST_F(CommentBoard, ErasingTakesStrokesAndAnEmptyCommentButNotAWrittenOne) {
    const uint64_t empty = Draw(Circle({200, 150}, 40)).commentId;
    // Tells whether this eraser drag has already recorded its undo step. It starts false for a new
    // drag and is passed along, so one drag takes one step.
    bool snapshot = false;
    const size_t steps = history.undo.size();
    // Far from every stroke nothing happens.
    EXPECT_FALSE(EraseCommentStrokes(board, history, selection, state, snapshot, board.camera, {20, 20}, 8, 0).erased);
    // (240, 150) is the rightmost point of the circle, 200 + 40. The last argument names the note
    // whose editor is open, so the result can report that it is gone.
    const CommentErase hit = EraseCommentStrokes(board, history, selection, state, snapshot, board.camera,
                                                 CameraToWindow(board.camera, {240, 150}), 8, empty);
    EXPECT_TRUE(hit.erased);
    EXPECT_TRUE(hit.editorGone);
    // Once its only stroke is erased, a comment without text has nothing left to keep.
    EXPECT_EQ(board.Find(empty), nullptr);
    EXPECT_EQ(history.undo.size(), steps + 1);

    const uint64_t written = Draw(Circle({200, 150}, 40)).commentId;
    board.Find(written)->text = "Note";
    snapshot = false;
    EXPECT_TRUE(EraseCommentStrokes(board, history, selection, state, snapshot, board.camera,
                                    CameraToWindow(board.camera, {160, 150}), 8, 0)
                    .erased);
    ASSERT_NE(board.Find(written), nullptr);
    // Touching the outline at 200 - 40 = 160 takes the whole stroke. The note stays because its
    // text would be lost with it.
    EXPECT_TRUE(Comment(written).mark->strokes.empty());
}

TEST_F(CommentBoard, AnUnwrittenCommentStaysBesideItsDrawingAndAWrittenOneJoinsTheStack) {
    const uint64_t first = Draw(Circle({200, 150}, 40)).commentId;
    PlacementFrame frame;
    // These are the edges of the visible board: half of 1280 by 800 on either side of (200, 150),
    // giving -440 to 840 and -250 to 550.
    frame.window = {-440, -250, 840, 550};
    // Thirty frames of 1/30 make one second, enough for the moving note to settle. Each frame
    // normalises the board before the placement steps.
    for (int i = 0; i < 30; ++i) {
        board.Normalize();
        StepCommentPlacement(board, state, 1 / 30.0f, frame);
    }
    const Item& note = Comment(first);
    EXPECT_LT(note.x, Model().x + Model().w) << "beside the drawing, inside the card";
    // The circle ends at x 200 + 40 = 240, and the note comes to rest 14 to the right of it.
    EXPECT_NEAR(note.x, 240 + 14, 0.5f);

    board.Find(first)->text = "Written";
    for (int i = 0; i < 30; ++i) {
        board.Normalize();
        StepCommentPlacement(board, state, 1 / 30.0f, frame);
    }
    EXPECT_GT(Comment(first).x, Model().x + Model().w) << "stacked right of the model";
    // The text size follows the model's height: 0.045 * 300 = 13.5.
    EXPECT_NEAR(Comment(first).fontSize, 0.045f * 300, 1e-3f);
    // A written comment belongs to the stack, so its entry for a place beside the drawing must be
    // dropped.
    EXPECT_TRUE(state.placements.empty());
}

TEST_F(CommentBoard, ResolvingAllAndTheResolvedColour) {
    const uint64_t a = Draw(Circle({200, 150}, 40)).commentId;
    board.Find(a)->text = "one";
    Model().yaw += 1;
    Draw(Circle({200, 150}, 40));
    EXPECT_TRUE(HasOpenComment(board, modelId));
    EXPECT_TRUE(ResolveAll(board, history, modelId));
    EXPECT_FALSE(HasOpenComment(board, modelId));
    // A second call finds nothing to change and returns false.
    EXPECT_FALSE(ResolveAll(board, history, modelId)) << "nothing left open";
    std::vector<CommentLine> lines;
    AppendCommentLines(state, board, Model(), board.camera, lines);
    // Both comments are resolved, but just the second was drawn in the present orbit, so one line
    // appears.
    ASSERT_EQ(lines.size(), 1u);
    // The stroke was drawn with green 0.2 and alpha 1, so these values come from the resolved
    // colour and not from the stroke.
    EXPECT_FLOAT_EQ(lines[0].colour.g, 0.8f);
    EXPECT_FLOAT_EQ(lines[0].colour.a, 0.6f);
    // The current view becomes the comment's.
    Model().yaw = 2.0f;
    EXPECT_TRUE(UseCurrentView(board, history, a));
    // The comment now belongs to this view, in place of the one it was drawn from.
    EXPECT_FLOAT_EQ(Comment(a).mark->yaw, 2.0f);
}

TEST_F(CommentBoard, GoingToACommentFliesTheModelOnlyAndFocusesIt) {
    const uint64_t one = Draw(Circle({200, 150}, 20)).commentId;
    board.Find(one)->text = "one";
    // A copy, so the target view can be compared after the flight whatever happens to the
    // comment's mark.
    const ModelMark mark1 = *Comment(one).mark;
    Model().yaw += 1.5f;
    // A smaller zoom at the start makes the flight change the zoom as well as the orbit.
    Model().viewZoom = 0.5f;
    const uint64_t two = Draw(Circle({200, 150}, 40)).commentId;
    const Camera camera = board.camera;

    ASSERT_TRUE(GoToComment(board, state, one, 10));
    // The focused comment counts as shown before the flight has begun, even though the model still
    // faces another way.
    EXPECT_TRUE(IsCommentShown(state, board, Model(), Comment(one)));
    EXPECT_FALSE(IsCommentShown(state, board, Model(), Comment(two)));
    const ModelView from = ItemModelView(Model());
    // A step of no time returns false, since the flight is not finished, and must not move the
    // model.
    EXPECT_FALSE(StepModelFlight(board, state, 0, false));
    EXPECT_FLOAT_EQ(Model().yaw, from.yaw) << "the flight starts where the model is";
    EXPECT_TRUE(StepModelFlight(board, state, 1, false));
    EXPECT_TRUE(SameOrbit(ItemModelView(Model()), MarkModelView(mark1)));
    EXPECT_GE(Model().viewZoom, mark1.viewZoom);
    EXPECT_GT(Model().viewZoom, mark1.viewZoom) << "a small drawing is zoomed in on";
    // A model id of 0 means that no flight is under way.
    EXPECT_EQ(state.flight.modelId, 0u);
    EXPECT_EQ(board.camera.x, camera.x);
    // The flight turns the model inside its card; the board's own camera must stay where the user
    // left it.
    EXPECT_EQ(board.camera.zoom, camera.zoom);

    // A drag on the model ends a flight where it is.
    GoToComment(board, state, two, 11);
    StepModelFlight(board, state, 0.1f, false);
    const float partway = Model().yaw;
    // The last argument says that the user is dragging. It ends the flight without applying the
    // 0.1 of time, so the yaw remains partway, and false shows that the target was not reached.
    EXPECT_FALSE(StepModelFlight(board, state, 0.1f, true));
    EXPECT_EQ(Model().yaw, partway);
    EXPECT_EQ(state.flight.modelId, 0u);
}

TEST_F(CommentBoard, ALargeDrawingKeepsItsOwnView) {
    const uint64_t id = Draw(Circle({200, 150}, 140)).commentId;
    const ModelMark& mark = *Comment(id).mark;
    const ModelView target = CommentTargetView(Model(), mark);
    // The circle is 280 across on a card 300 high, which leaves no room to zoom in, so the target
    // is the view it was drawn from.
    EXPECT_EQ(target.viewZoom, mark.viewZoom);
    EXPECT_EQ(target.panX, mark.panX);
    EXPECT_EQ(target.yaw, mark.yaw);
}

TEST_F(CommentBoard, TabStepsThroughTheCommentsInNumberOrder) {
    selection = {modelId};
    // A model without comments and a selection without a model give different results, so the
    // caller can tell the two apart.
    EXPECT_EQ(NextComment(board, selection, state, 1, 0), NextCommentResult::NoComments);
    EXPECT_EQ(NextComment(board, {}, state, 1, 0), NextCommentResult::NoModel);
    uint64_t ids[3];
    // Turning by a radian after each stroke keeps the three from joining, so their numbers follow
    // the order of ids.
    for (int i = 0; i < 3; ++i) {
        ids[i] = Draw(Circle({200, 150}, 40)).commentId;
        board.Find(ids[i])->text = "c";
        Model().yaw += 1;
    }
    EXPECT_EQ(NextComment(board, selection, state, -1, 0), NextCommentResult::Went);
    EXPECT_EQ(state.focused, ids[2]) << "with none focused, back steps to the last";
    // The focus is on the third comment, so one step forward wraps round to the first.
    NextComment(board, selection, state, 1, 0);
    EXPECT_EQ(state.focused, ids[0]) << "after the last comes the first";
    // From a selected comment note its model is taken.
    selection = {ids[0]};
    // The selection holds a note and no model, so the model is found through the note's
    // attachment, and the focus goes from the first comment to the second.
    NextComment(board, selection, state, 1, 0);
    EXPECT_EQ(state.focused, ids[1]);
}

TEST_F(CommentBoard, MarkersPinWrittenCommentsAndDimHiddenPins) {
    const uint64_t id = Draw(Circle({200, 150}, 40)).commentId;
    MarkerFrame frame;
    frame.camera = board.camera;
    EXPECT_TRUE(LayoutCommentMarkers(board, state, frame).empty()) << "no markers before there is text";
    board.Find(id)->text = "Look here";
    board.Normalize();
    std::vector<CommentMarker> markers = LayoutCommentMarkers(board, state, frame);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_TRUE(markers[0].pin);
    EXPECT_FALSE(markers[0].occluded);
    EXPECT_TRUE(markers[0].chip);
    // PinAt is given the state and no board, so it answers from the pins of the latest layout.
    // LayoutCommentMarkers must run before it.
    EXPECT_EQ(PinAt(state, markers[0].pinCentre), id);
    // 40 units to the side is beyond the reach of the pin, and 0 means that none was hit.
    EXPECT_EQ(PinAt(state, markers[0].pinCentre + Vec2{40, 0}), 0u);

    // Seen from behind, the anchor is inside the box: the pin is drawn faint.
    Model().yaw += kPi;
    // Half a turn puts the anchor on the far side of the box, so the box itself hides it from the
    // viewer.
    markers = LayoutCommentMarkers(board, state, frame);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_TRUE(markers[0].occluded);
    EXPECT_NEAR(markers[0].alpha, 0.45f, 1e-5f);

    // Panned until the anchor leaves the card: no pin, the chip stays.
    Model().yaw -= kPi;
    Model().panX = 3;
    markers = LayoutCommentMarkers(board, state, frame);
    ASSERT_EQ(markers.size(), 1u);
    // Without a visible anchor there is nothing for a pin or a leader line to point at, while the
    // chip still gives access to the comment.
    EXPECT_FALSE(markers[0].pin);
    EXPECT_FALSE(markers[0].leader);
    EXPECT_TRUE(markers[0].chip);
}

TEST(PickTree, TheTreeFindsTheSameNearestHitAsEveryTriangle) {
    // A ball of many small boxes: deep enough for the tree to split many times.
    ModelData d;
    // The fixed seed repeats the same boxes and rays on each run, so a failing index can be
    // traced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(-5, 5);
    for (int i = 0; i < 300; ++i) {
        const Vec3 c{u(random), u(random), u(random)};
        ModelData b = Box(c - Vec3{0.3f, 0.3f, 0.3f}, c + Vec3{0.3f, 0.3f, 0.3f});
        // Taken before the vertices are appended, because the indices of the new box count from 0
        // and must be shifted past those already there.
        const uint32_t base = static_cast<uint32_t>(d.vertices.size());
        d.vertices.insert(d.vertices.end(), b.vertices.begin(), b.vertices.end());
        for (uint32_t k : b.indices) d.indices.push_back(base + k);
    }
    const PickTree tree = BuildPickTree(d);
    EXPECT_GT(tree.nodes.size(), 100u);
    PickTree flat;  // a single leaf over every triangle
    for (uint32_t t = 0; t < d.indices.size() / 3; ++t) flat.order.push_back(t);
    // The bounds are wide enough for any ray used here and the leaf lists all 300 * 12 = 3600
    // triangles, so this tree tests them one by one and serves as the reference.
    flat.nodes.push_back({{-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}, 0, static_cast<uint32_t>(flat.order.size())});
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        const Vec3 o{u(random) * 3, u(random) * 3, 20};
        // The ray starts at z 20, outside the ball, and aims at a random point within it. Some
        // rays hit a box and some slip between them, so both outcomes are compared.
        const Vec3 dir = NormalizeOr(Vec3{u(random), u(random), u(random)} - o, {0, 0, -1});
        const auto a = PickRay(tree, d, o, dir), b = PickRay(flat, d, o, dir);
        // Both trees must agree on a miss too; a wrongly skipped branch would show up here first.
        ASSERT_EQ(a.has_value(), b.has_value()) << i;
        if (!a) continue;
        ++hits;
        EXPECT_NEAR(Length(*a - *b), 0, 1e-4f) << i;
    }
    // Guards the comparison itself: if nearly all rays missed, the loop would pass without having
    // compared any points.
    EXPECT_GT(hits, 50);
}

TEST(PickTree, DegenerateAndDamagedMeshesPickSafely) {
    ModelData d = Box({-1, -1, -1}, {1, 1, 1});
    // Indices past the vertices and a pile of identical triangles.
    d.indices.insert(d.indices.end(), {0, 1, 99});
    // Identical triangles cannot be separated by any split, so building must stop and keep them
    // together instead of dividing without end.
    for (int i = 0; i < 50; ++i) d.indices.insert(d.indices.end(), {0, 1, 3});
    const PickTree tree = BuildPickTree(d);
    // The ray comes down the z axis and meets the side at z 1 on the diagonal shared by its two
    // triangles, so a hit on an edge has to count.
    const auto hit = PickRay(tree, d, {0, 0, 5}, {0, 0, -1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->z, 1, 1e-5f);
    // Axis-parallel rays take the large inverse, and a ray pointing away misses.
    EXPECT_TRUE(PickRay(tree, d, {0.5f, 0.5f, -5}, {0, 0, 1}).has_value());
    EXPECT_FALSE(PickRay(tree, d, {0, 0, 5}, {0, 0, 1}).has_value());
    // A mesh without triangles must still give a tree that can be searched and finds nothing.
    EXPECT_FALSE(PickRay(BuildPickTree(ModelData{}), ModelData{}, {0, 0, 5}, {0, 0, -1}).has_value());
}

}  // namespace
}  // namespace pinwall
