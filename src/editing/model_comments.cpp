/*
 * Turns strokes drawn over a 3D model into comment notes tied to a point on it, and keeps those
 * strokes in place as the view zooms and pans. A mark stores its strokes in the model item's local
 * coordinates together with the view they were made in; showing, joining and erasing go through a
 * CommentReprojection, which is active only while yaw and pitch match that view. CommentState
 * carries the focused comment of each model and the notes still being placed, which
 * StepCommentPlacement advances until they settle. Marks are edited by swapping in a changed copy
 * after the undo step is pushed.
 */
#include "editing/model_comments.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "editing/shape_recognition.h"
#include "media/model/model_asset.h"
#include "media/model/model_sphere.h"
#include "media/model/pick_tree.h"

namespace pinwall {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Needs at least one point, since the box starts from the first.
Rect BoundsOf(const std::vector<Vec2>& points) {
    Rect r{points.front().x, points.front().y, points.front().x, points.front().y};
    for (Vec2 p : points) {
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

float Diagonal(const Rect& r) { return std::hypot(r.Width(), r.Height()); }

// Even-odd crossing test against the polyline closed from its last point to its first.
bool InsidePolygon(const std::vector<Vec2>& polygon, Vec2 p) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2 a = polygon[i], b = polygon[j];
        // The first test holds only for an edge that crosses p's height, so b.y - a.y is not zero
        // in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    // A segment of zero length gives t = 0, the distance to a; that is how a stroke of one point
    // can be hit.
    const float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Length(p - (a + ab * t));
}

// These shapes lose their arrow heads, and their comment is aimed at the average of their points.
bool ClosedShape(int kind) {
    return kind == kShapeEllipse || kind == kShapeCircle || kind == kShapeTriangle || kind == kShapeRectangle ||
           kind == kShapeRhombus || kind == kShapeShape;
}

// The comment's strokes as window points of the current view.
std::vector<Vec2> StrokeInWindow(const Item& model, const CommentReprojection& r, const CommentStroke& stroke,
                                 const Camera& camera) {
    std::vector<Vec2> out;
    out.reserve(stroke.points.size());
    for (Vec2 q : stroke.points) out.push_back(CameraToWindow(camera, ReprojectCommentPoint(model, r, q)));
    return out;
}

// Where the ray meets the model, or the plane through its centre facing the camera.
Vec3 PlaneHit(const ModelCamera& c, const ModelSphere& sphere, const Ray& ray) {
    // Computes the plane only. The ray is stretched by its slant: a centre 10 ahead and a
    // direction whose dot with forward is 0.8 give 12.5.
    const float along = Dot(sphere.centre - c.eye, c.forward) / std::max(0.0001f, Dot(ray.direction, c.forward));
    return c.eye + ray.direction * along;
}

bool ViewsEqual(const ModelMark& mark, const Item& model) {
    // Yaw is compared after wrapping, so a full turn counts as equal; the zoom tolerance grows
    // with the zoom.
    return std::fabs(WrapToPi(mark.yaw - model.yaw)) < 0.001f && std::fabs(mark.pitch - model.pitch) < 0.001f &&
           std::fabs(mark.viewZoom - model.viewZoom) < 0.001f * std::max(0.001f, mark.viewZoom) &&
           std::hypot(mark.panX - model.panX, mark.panY - model.panY) < 0.001f;
}

// Marks are held by shared pointer, so changing one in place would also change it for anyone else
// holding it. Callers edit this copy and then assign it.
std::shared_ptr<ModelMark> CopyOf(const Item& note) { return std::make_shared<ModelMark>(*note.mark); }

}  // namespace

float WrapToPi(float radians) {
    // Infinity and NaN pass through, and the tolerance tests on the result then fail.
    if (!std::isfinite(radians)) return radians;
    // The result lies between -pi and pi: 6.2 becomes about -0.083.
    return std::remainder(radians, kTwoPi);
}

// Zoom and pan are left out because the reprojection makes up for them; a changed direction it
// cannot.
bool SameOrbit(const ModelView& a, const ModelView& b) {
    return std::fabs(WrapToPi(a.yaw - b.yaw)) < 0.001f && std::fabs(a.pitch - b.pitch) < 0.001f;
}

CardBox BoardCardBox(const Item& item) {
    return {item.x + item.w * 0.5f, item.y + item.h * 0.5f, item.w, item.h, item.rotation};
}

CardBox WindowCardBox(const Item& item, const Camera& camera) {
    const Vec2 c = CameraToWindow(camera, ItemCentre(item));
    return {c.x, c.y, item.w * camera.zoom, item.h * camera.zoom, item.rotation};
}

// The card's units decide the units of the rays and projections, board or window. model.model must
// not be null.
ModelCamera ModelCameraOver(const Item& model, const CardBox& card, const ModelView& view) {
    const ModelSphere sphere = ModelBoundingSphere(model.model->data);
    return MakeModelCamera(sphere.centre, sphere.radius, card, view);
}

// Also tidies up: a focus entry whose note is gone or belongs elsewhere is erased, after which the
// model's comments all show again.
bool IsCommentShown(CommentState& state, const Board& board, const Item& model, const Item& comment) {
    auto it = state.focus.find(model.id);
    if (it == state.focus.end()) return true;
    const Item* focused = board.Find(it->second);
    if (focused && IsCommentNote(*focused) && focused->attachedTo == model.id) return focused->id == comment.id;
    state.focus.erase(it);
    return true;
}

// Both cameras look the same way, so the strokes can be treated as lying on one plane facing them
// at the anchor's depth. r.a is the view of the mark and r.b the current one.
CommentReprojection MakeCommentReprojection(const Item& model, const ModelMark& mark) {
    CommentReprojection r;
    if (!model.model || !SameOrbit(MarkModelView(mark), ItemModelView(model))) return r;
    const CardBox card = BoardCardBox(model);
    r.a = ModelCameraOver(model, card, MarkModelView(mark));
    r.b = ModelCameraOver(model, card, ItemModelView(model));
    const Vec3 anchor{mark.anchor[0], mark.anchor[1], mark.anchor[2]};
    r.depth = std::max(0.0001f, Dot(anchor - r.a.eye, r.a.forward));
    // The distance of that same plane from the current eye. With depth 10 and g 5 the scale is 2,
    // so strokes show twice as wide.
    const float g = Dot(r.a.eye + r.a.forward * r.depth - r.b.eye, r.b.forward);
    // The plane is at or behind the eye; the negated test also turns away NaN.
    if (!(g > 0.0001f)) return r;
    r.scale = r.depth / g;
    r.active = std::isfinite(r.scale);
    return r;
}

// Follows the ray through the stored point in the old view to the anchor plane, then projects that
// point into the current view. The division makes up for the ray's slant.
Vec2 ReprojectCommentPoint(const Item& model, const CommentReprojection& r, Vec2 local) {
    const Vec2 b = LocalToBoard(model, local);
    const Ray ray = RayThroughCard(r.a, b.x, b.y);
    const Vec3 p = ray.origin + ray.direction * (r.depth / std::max(0.0001f, Dot(ray.direction, r.a.forward)));
    const CardPoint q = ProjectToCard(r.b, p);
    if (!q.ok) return ItemCentre(model);
    return {q.x, q.y};
}

// The inverse of ReprojectCommentPoint, from the current view back to the mark's.
Vec2 UnprojectCommentPoint(const Item& model, const CommentReprojection& r, Vec2 board) {
    Vec2 mapped = board;
    const Ray ray = RayThroughCard(r.b, board.x, board.y);
    const float s = Dot(ray.direction, r.a.forward);
    // A ray almost parallel to the plane has no usable crossing, so the point is kept unmapped.
    if (std::fabs(s) >= 0.000001f) {
        const Vec3 p = ray.origin + ray.direction * ((r.depth - Dot(ray.origin - r.a.eye, r.a.forward)) / s);
        const CardPoint q = ProjectToCard(r.a, p);
        if (q.ok) mapped = {q.x, q.y};
    }
    return BoardToLocal(model, mapped);
}

// Tries four outcomes in order: a click that clears an empty comment, joining a comment whose
// outline surrounds the stroke, adding to the newest comment, and creating a new one. The order
// matters, since each case returns before the next.
ModelStrokeOutcome FinishModelStroke(Board& board, UndoHistory& history, Selection& selection, CommentState& state,
                                     const ModelStroke& in) {
    ModelStrokeOutcome out;
    Item* model = board.Find(in.modelId);
    if (!model || model->kind != ItemKind::Model || !model->model || in.points.empty()) return out;
    const Camera& cam = in.camera;
    const float zoom = std::max(1e-6f, cam.zoom);
    const float s = in.uiScale;
    // One point that is not finite drops the whole stroke before it reaches the bounds or the
    // stored mark.
    for (Vec2 p : in.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return out;

    // A click: the newest comment goes when it was left empty.
    const Rect drawn = BoundsOf(in.points);
    // Measured in window units, so 1.9 board units at zoom 2 is 3.8 and counts as a click.
    if (std::max(drawn.Width(), drawn.Height()) * zoom < 4) {
        const std::vector<Item*> comments = board.CommentsOf(model->id);
        if (!comments.empty() && comments.back()->text.empty() && comments.back()->id != in.editingNoteId) {
            const uint64_t id = comments.back()->id;
            board.Erase(id);
            Deselect(selection, id);
            state.placements.erase(id);
            out.changed = true;
        }
        return out;
    }

    // A copy, as recognition may replace it with the clean outline; drawn keeps the raw bounds,
    // which later place the note.
    std::vector<Vec2> points = in.points;
    int shape = kShapeNone;
    if (in.smartShapes && points.size() >= 3) {
        std::vector<Vec2> clean;
        const int kind = RecogniseShape(points, zoom, clean);
        // A recognised cross is kept as the raw stroke, with no shape.
        if (kind != kShapeNone && kind != kShapeCross && !clean.empty()) {
            points = std::move(clean);
            shape = kind;
        }
    }
    const bool closed = ClosedShape(shape);

    CommentStroke stroke;
    for (Vec2 p : points) stroke.points.push_back(BoardToLocal(*model, p));
    stroke.colour = shape == kShapeCheck ? kCheckGreen : in.colour;
    // Stored as a fraction of the model's height so it scales with the item. Pen size 4 at zoom 2
    // on a height of 400 gives 0.005, which AppendCommentLines turns back into a radius of 2 at
    // scale 1.
    stroke.width = in.penSize / zoom / std::max(0.0001f, std::fabs(model->h));
    stroke.arrows = closed ? 0 : in.arrows;
    stroke.style = in.style;

    // The window point the comment is about.
    std::vector<Vec2> window;
    window.reserve(points.size());
    for (Vec2 p : points) window.push_back(CameraToWindow(cam, p));
    const Rect windowBounds = BoundsOf(window);
    const size_t n = window.size();
    // The middle point is the default aim for an open stroke without arrow heads.
    Vec2 aim = window[n / 2];
    // A loop drawn by hand counts as closed when its ends are within 30% of the diagonal, such as
    // 30 for a diagonal of 100. Its average is what it circles, while its middle point would lie
    // on the rim.
    if (closed || (n >= 9 && Length(window.front() - window.back()) < 0.3f * Diagonal(windowBounds))) {
        Vec2 sum{0, 0};
        for (Vec2 p : window) sum = sum + p;
        aim = sum * (1.0f / static_cast<float>(n));
    } else if (stroke.arrows & 1) {
        // With heads at both ends, the end point wins.
        aim = window.back();
    } else if (stroke.arrows & 2) {
        aim = window.front();
    }

    // The anchor on the model's surface.
    const ModelSphere sphere = ModelBoundingSphere(model->model->data);
    // Built on the window card because aim and the stroke points are in window coordinates.
    const ModelCamera viewCam = ModelCameraOver(*model, WindowCardBox(*model, cam), ItemModelView(*model));
    const Ray aimRay = RayThroughCard(viewCam, aim.x, aim.y);
    std::optional<Vec3> anchor = PickModelRay(*model->model, aimRay.origin, aimRay.direction);
    if (!anchor) {
        // The aim missed the model, for example through a hole, so the hit belonging to the stroke
        // point closest to the aim is taken.
        float nearest = std::numeric_limits<float>::max();
        for (Vec2 p : window) {
            const Ray ray = RayThroughCard(viewCam, p.x, p.y);
            const std::optional<Vec3> hit = PickModelRay(*model->model, ray.origin, ray.direction);
            const float d = Length(p - aim);
            if (hit && d < nearest) {
                nearest = d;
                anchor = hit;
            }
        }
    }
    // From here on the anchor is set, which the new comment below relies on.
    if (!anchor) anchor = PlaneHit(viewCam, sphere, aimRay);

    // Joining a shown comment by drawing inside one of its outlines.
    for (Item* comment : board.CommentsOf(model->id)) {
        if (!IsCommentShown(state, board, *model, *comment)) continue;
        const CommentReprojection r = MakeCommentReprojection(*model, *comment->mark);
        if (!r.active) continue;
        bool joins = false;
        for (const CommentStroke& old : comment->mark->strokes) {
            if (old.points.size() < 3) continue;
            const std::vector<Vec2> outline = StrokeInWindow(*model, r, old, cam);
            const Rect b = BoundsOf(outline);
            // Only a nearly closed outline at least 12 window units wide and high can take in
            // strokes.
            if (Length(outline.front() - outline.back()) > 0.3f * Diagonal(b) || b.Width() < 12 || b.Height() < 12)
                continue;
            size_t inside = 0;
            for (Vec2 p : window)
                if (InsidePolygon(outline, p)) ++inside;
            // At least 70% of the points must lie inside: 14 of 20 join, 13 do not. Whole numbers
            // avoid rounding.
            if (10 * inside >= 7 * n) {
                joins = true;
                break;
            }
        }
        if (!joins) continue;
        PushUndo(history, board);
        out.changed = true;
        // A comment that already has text gains the stroke without opening its editor.
        if (comment->text.empty()) out.editNote = comment->id;
        CommentStroke mapped = stroke;
        mapped.points.clear();
        // The mark may have been made at another zoom or pan, so the points are taken back to its
        // own view before they are stored beside its older strokes.
        for (Vec2 p : points) mapped.points.push_back(UnprojectCommentPoint(*model, r, p));
        // Divided by the scale that drawing multiplies by, so the stroke keeps the width it was
        // drawn with.
        mapped.width = stroke.width / std::max(0.0001f, r.scale);
        std::shared_ptr<ModelMark> copy = CopyOf(*comment);
        copy->strokes.push_back(std::move(mapped));
        comment->mark = std::move(copy);
        state.focus[model->id] = comment->id;
        state.focused = comment->id;
        state.highlightEnd = in.now + 0.8;
        out.commentId = comment->id;
        return out;
    }

    PushUndo(history, board);
    out.changed = true;

    // Another stroke from the same view as the newest comment, still unwritten.
    const std::vector<Item*> comments = board.CommentsOf(model->id);
    // Zoom and pan must match here too, so the stroke can be added without mapping it back.
    if (!comments.empty() && comments.back()->text.empty() && ViewsEqual(*comments.back()->mark, *model)) {
        Item* newest = comments.back();
        std::shared_ptr<ModelMark> copy = CopyOf(*newest);
        copy->strokes.push_back(std::move(stroke));
        newest->mark = std::move(copy);
        state.focus[model->id] = newest->id;
        out.editNote = newest->id;
        out.commentId = newest->id;
        return out;
    }

    // A new comment.
    auto mark = std::make_shared<ModelMark>();
    // Read before the stroke is moved away on the next line.
    mark->colour = stroke.colour;
    mark->strokes.push_back(std::move(stroke));
    mark->yaw = model->yaw;
    mark->pitch = model->pitch;
    mark->viewZoom = model->viewZoom;
    mark->panX = model->panX;
    mark->panY = model->panY;
    mark->anchor = {anchor->x, anchor->y, anchor->z};
    uint32_t largest = 0;
    for (const Item* c : comments) largest = std::max(largest, c->mark->number);
    // One above the largest, so gaps are not refilled: after 1 and 4 comes 5. The lower bound
    // covers the wrap to 0.
    mark->number = std::max<uint32_t>(1, largest + 1);
    mark->resolved = false;

    // The limits are window sizes divided by zoom. At zoom 1 and uiScale 1, a height of 400 gives
    // 18 and one of 1000 gives 26 instead of 45.
    const float fontSize = std::clamp(0.045f * std::fabs(model->h), 18 * s / zoom, 26 * s / zoom);
    Item note = MakeNote("", {0, 0}, fontSize);
    note.name = "Comment " + std::to_string(mark->number);
    note.mark = std::move(mark);
    note.attachedTo = model->id;
    // Sized before it is added, because its height is needed to centre it on the stroke.
    ResizeNote(note, in.measure, NoteAnchor::TopLeft);
    Item* added = board.Add(std::move(note));
    const uint64_t noteId = added->id;
    board.Normalize();
    // Both pointers are looked up again after Normalize, which may have changed the list.
    added = board.Find(noteId);
    model = board.Find(in.modelId);
    if (!added || !model) return out;
    const float m = 14 * s / zoom;
    const float midY = (drawn.y0 + drawn.y1) * 0.5f - added->h * 0.5f;
    added->x = drawn.x1 + m;
    added->y = midY;
    CommentPlacement placement;
    // Both sides are kept in model coordinates so that the note follows the model and can switch
    // sides when the window edge is near.
    placement.right = BoardToLocal(*model, {drawn.x1 + m, midY});
    placement.left = BoardToLocal(*model, {drawn.x0 - m, midY});
    placement.start = {added->x, added->y};
    state.placements[noteId] = placement;
    state.focus[model->id] = noteId;
    out.editNote = noteId;
    out.commentId = noteId;
    out.created = true;
    return out;
}

bool ToggleResolved(Board& board, UndoHistory& history, uint64_t noteId) {
    Item* note = board.Find(noteId);
    if (!note || !IsCommentNote(*note)) return false;
    PushUndo(history, board);
    std::shared_ptr<ModelMark> copy = CopyOf(*note);
    copy->resolved = !copy->resolved;
    note->mark = std::move(copy);
    return true;
}

bool HasOpenComment(const Board& board, uint64_t modelId) {
    for (const Item* c : board.CommentsOf(modelId))
        if (!c->mark->resolved) return true;
    return false;
}

bool ResolveAll(Board& board, UndoHistory& history, uint64_t modelId) {
    // Checked first so that a model with nothing open gets no undo step.
    if (!HasOpenComment(board, modelId)) return false;
    PushUndo(history, board);
    for (Item* c : board.CommentsOf(modelId)) {
        if (c->mark->resolved) continue;
        std::shared_ptr<ModelMark> copy = CopyOf(*c);
        copy->resolved = true;
        c->mark = std::move(copy);
    }
    return true;
}

// Changes only the stored view. The strokes keep their local points, so they appear at those same
// places on the card from the current view; the anchor stays too.
bool UseCurrentView(Board& board, UndoHistory& history, uint64_t noteId) {
    Item* note = board.Find(noteId);
    if (!note || !IsCommentNote(*note)) return false;
    const Item* model = board.Find(note->attachedTo);
    if (!model || model->kind != ItemKind::Model) return false;
    PushUndo(history, board);
    std::shared_ptr<ModelMark> copy = CopyOf(*note);
    copy->yaw = model->yaw;
    copy->pitch = model->pitch;
    copy->viewZoom = model->viewZoom;
    copy->panX = model->panX;
    copy->panY = model->panY;
    note->mark = std::move(copy);
    return true;
}

// Works in two passes, because erasing notes while walking board.items would disturb the loop. The
// first only records which strokes the circle touches.
CommentErase EraseCommentStrokes(Board& board, UndoHistory& history, Selection& selection, CommentState& state,
                                 bool& snapshotTaken, const Camera& camera, Vec2 point, float radius,
                                 uint64_t editingNoteId) {
    CommentErase out;
    // What to take off which comment, found before anything changes.
    struct Cut {
        uint64_t noteId;
        std::vector<bool> hit;
    };
    std::vector<Cut> cuts;
    for (const auto& p : board.items) {
        const Item& model = *p;
        if (model.kind != ItemKind::Model || !model.model || model.hidden) continue;
        for (Item* comment : board.CommentsOf(model.id)) {
            if (!IsCommentShown(state, board, model, *comment)) continue;
            const CommentReprojection r = MakeCommentReprojection(model, *comment->mark);
            if (!r.active) continue;
            Cut cut{comment->id, std::vector<bool>(comment->mark->strokes.size(), false)};
            bool any = false;
            for (size_t i = 0; i < comment->mark->strokes.size(); ++i) {
                const std::vector<Vec2> line = StrokeInWindow(model, r, comment->mark->strokes[i], camera);
                for (size_t k = 0; k < line.size() && !cut.hit[i]; ++k) {
                    // The last point is paired with itself, so a stroke of one point is tested
                    // too.
                    const Vec2 b = k + 1 < line.size() ? line[k + 1] : line[k];
                    if (SegmentDistance(point, line[k], b) <= radius) cut.hit[i] = any = true;
                }
            }
            if (any) cuts.push_back(std::move(cut));
        }
    }
    for (const Cut& cut : cuts) {
        Item* note = board.Find(cut.noteId);
        if (!note || !IsCommentNote(*note)) continue;
        // The caller keeps this flag through the drag, so later calls add to the same undo step.
        if (!snapshotTaken) {
            PushUndo(history, board);
            snapshotTaken = true;
        }
        auto copy = std::make_shared<ModelMark>(*note->mark);
        copy->strokes.clear();
        for (size_t i = 0; i < note->mark->strokes.size(); ++i)
            if (!cut.hit[i]) copy->strokes.push_back(note->mark->strokes[i]);
        // Decided before the copy is moved into the note. A comment with text stays even without
        // strokes.
        const bool empty = copy->strokes.empty() && note->text.empty();
        note->mark = std::move(copy);
        out.erased = true;
        if (empty) {
            board.Erase(cut.noteId);
            Deselect(selection, cut.noteId);
            state.placements.erase(cut.noteId);
            if (cut.noteId == editingNoteId) out.editorGone = true;
        }
    }
    return out;
}

// A note has two phases. While it is empty or being edited it stays beside the stroke, held inside
// the window; after that it glides to its resting place and its record is removed.
void StepCommentPlacement(Board& board, CommentState& state, float dt, const PlacementFrame& f) {
    const float s = f.uiScale, zoom = std::max(1e-6f, f.zoom);
    for (auto it = state.placements.begin(); it != state.placements.end();) {
        Item* note = board.Find(it->first);
        const Item* model = note && IsCommentNote(*note) ? board.Find(note->attachedTo) : nullptr;
        if (!model || model->kind != ItemKind::Model) {
            it = state.placements.erase(it);
            continue;
        }
        CommentPlacement& rec = it->second;
        bool switched = false;
        if (rec.following) {
            if (note->text.empty() || note->id == f.editingNoteId) {
                Vec2 p = LocalToBoard(*model, rec.right);
                const float m = 16 * s / zoom, top = f.window.y0 + 48 * s / zoom;
                const float w = note->w, h = note->h;
                // When the right side has no room, the note's right edge goes to the left anchor.
                if (p.x + w > f.window.x1 - m) p.x = LocalToBoard(*model, rec.left).x - w;
                // The upper limit is raised to the lower one when the note is larger than the
                // window, since clamp needs them in order.
                note->x = std::clamp(p.x, f.window.x0 + m, std::max(f.window.x0 + m, f.window.x1 - m - w));
                note->y = std::clamp(p.y, top, std::max(top, f.window.y1 - m - h));
                ++it;
                continue;
            }
            rec.following = false;
            rec.start = {note->x, note->y};
            rec.progress = 0;
            rec.startFontSize = note->fontSize;
            rec.endFontSize = std::max(0.001f, 0.045f * std::fabs(model->h));
            // The first frame of the glide stays at progress 0, so the note starts from exactly
            // where it was.
            switched = true;
        }
        if (!switched) rec.progress = std::min(1.0f, rec.progress + dt / 0.45f);
        // Fast at first, then slowing: a dt of 0.09 gives progress 0.2 and e = 1 - 0.8 cubed =
        // 0.488.
        const float e = 1 - std::pow(1 - rec.progress, 3.0f);
        if (rec.endFontSize > 0) {
            note->fontSize = rec.startFontSize + (rec.endFontSize - rec.startFontSize) * e;
            ResizeNote(*note, f.measureFor ? f.measureFor(*note) : MeasureLine(), NoteAnchor::TopLeft);
        }
        // The position the note holds on entry is taken as the destination, and e blends towards
        // it from the start.
        note->x = rec.start.x + (note->x - rec.start.x) * e;
        note->y = rec.start.y + (note->y - rec.start.y) * e;
        if (rec.progress >= 1)
            it = state.placements.erase(it);
        else
            ++it;
    }
}

void AppendCommentLines(CommentState& state, const Board& board, const Item& model, const Camera& camera,
                        std::vector<CommentLine>& out) {
    if (model.kind != ItemKind::Model || !model.model) return;
    for (const Item* comment : board.CommentsOf(model.id)) {
        if (!IsCommentShown(state, board, model, *comment)) continue;
        const CommentReprojection r = MakeCommentReprojection(model, *comment->mark);
        if (!r.active) continue;
        const ModelMark& mark = *comment->mark;
        for (const CommentStroke& stroke : mark.strokes) {
            if (stroke.points.empty()) continue;
            CommentLine line;
            line.points = StrokeInWindow(model, r, stroke, camera);
            // A dot is doubled so that the line still has a segment.
            if (line.points.size() == 1) line.points.push_back(line.points.front());
            // The scale widens or narrows the line with the view, and the floor of 0.5 keeps thin
            // strokes visible when zoomed far out.
            line.radius = std::max(0.5f, 0.5f * std::fabs(model.h) * stroke.width * camera.zoom * r.scale);
            if (mark.resolved) {
                // Resolved comments share one colour whatever their strokes were drawn in.
                line.colour = {0.45f, 0.8f, 0.52f, 0.6f * model.opacity};
            } else {
                line.colour = stroke.colour;
                line.colour.a *= model.opacity;
            }
            line.style = stroke.style;
            line.arrows = stroke.arrows;
            out.push_back(std::move(line));
        }
    }
}

}  // namespace pinwall
