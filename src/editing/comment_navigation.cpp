#include "editing/comment_navigation.h"

#include <algorithm>
#include <cmath>

#include "media/model/model_asset.h"
#include "media/model/model_sphere.h"
#include "media/model/pick_tree.h"

namespace pinwall {
namespace {

// The item itself, or the model a comment note is attached to; null when that model is gone or the
// item is neither.
const Item* ModelOf(const Board& board, const Item& item) {
    if (item.kind == ItemKind::Model) return &item;
    if (!IsCommentNote(item)) return nullptr;
    const Item* model = board.Find(item.attachedTo);
    return model && model->kind == ItemKind::Model ? model : nullptr;
}

Rect WindowRect(const Item& item, const Camera& camera) {
    const Rect b = ItemBounds(item);
    const Vec2 a = CameraToWindow(camera, {b.x0, b.y0}), c = CameraToWindow(camera, {b.x1, b.y1});
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Touching edges count as overlapping.
bool Overlap(const Rect& a, const Rect& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// Inside the card's rotated rectangle.
bool InsideCard(const CardBox& card, Vec2 p) {
    const float dx = p.x - card.cx, dy = p.y - card.cy;
    // Turning the point back by the card's angle lets it be compared with plain half sizes.
    const float c = std::cos(-card.angle), s = std::sin(-card.angle);
    const float a = dx * c - dy * s, b = dx * s + dy * c;
    return std::fabs(a) <= std::fabs(card.w) * 0.5f && std::fabs(b) <= std::fabs(card.h) * 0.5f;
}

}  // namespace

ModelView CommentTargetView(const Item& model, const ModelMark& mark) {
    ModelView view = MarkModelView(mark);
    if (!model.model) return view;
    bool any = false;
    float uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    for (const CommentStroke& stroke : mark.strokes)
        for (Vec2 p : stroke.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            if (!any) {
                uMin = uMax = p.x;
                vMin = vMax = p.y;
                any = true;
            }
            uMin = std::min(uMin, p.x), uMax = std::max(uMax, p.x);
            vMin = std::min(vMin, p.y), vMax = std::max(vMax, p.y);
        }
    if (!any) return view;
    const float size = std::max(
        {vMax - vMin, (uMax - uMin) * std::max(0.0001f, std::fabs(model.w)) / std::max(0.0001f, std::fabs(model.h)),
         0.05f});
    const CardBox card = BoardCardBox(model);
    const ModelCamera a = ModelCameraOver(model, card, view);
    const Vec3 anchor{mark.anchor[0], mark.anchor[1], mark.anchor[2]};
    const float depth = std::max(0.0001f, Dot(anchor - a.eye, a.forward));
    const float wanted = depth * size / 0.6f;
    if (depth <= wanted || !std::isfinite(wanted)) return view;

    const Vec2 middle = LocalToBoard(model, {(uMin + uMax) * 0.5f, (vMin + vMax) * 0.5f});
    const Ray ray = RayThroughCard(a, middle.x, middle.y);
    const Vec3 focus = ray.origin + ray.direction * (depth / std::max(0.0001f, Dot(ray.direction, a.forward)));
    ModelView unit = view;
    unit.viewZoom = 1;
    const ModelCamera one = ModelCameraOver(model, card, unit);
    const float l1 = Length(one.target - one.eye);
    const ModelSphere sphere = ModelBoundingSphere(model.model->data);
    const Vec3 offset = focus - sphere.centre;
    float zoom = l1 / std::max(0.05f * sphere.radius, wanted - Dot(offset, a.forward));
    zoom = std::min(40.0f, std::max(zoom, mark.viewZoom));
    if (!std::isfinite(zoom)) return view;
    view.viewZoom = zoom;
    view.panX = Dot(offset, a.right) / sphere.radius;
    view.panY = Dot(offset, a.up) / sphere.radius;
    return view;
}

// Only sets up the flight and the focus; the model's camera first moves in StepModelFlight. A
// flight already running is replaced and the new one starts from the view reached so far.
bool GoToComment(Board& board, CommentState& state, uint64_t noteId, double now) {
    const Item* note = board.Find(noteId);
    if (!note || !IsCommentNote(*note)) return false;
    Item* model = board.Find(note->attachedTo);
    if (!model || model->kind != ItemKind::Model) return false;
    ModelFlight& f = state.flight;
    f.modelId = model->id;
    f.progress = 0;
    f.from = ItemModelView(*model);
    f.to = CommentTargetView(*model, *note->mark);
    // Shading and wire overlay are taken from the present view, so the flight alters the camera
    // alone.
    f.to.shading = f.from.shading;
    f.to.wireframe = f.from.wireframe;
    // Takes the short way round: from 3.0 to -3.0 the difference of -6.0 wraps to about 0.28, so
    // the yaw runs to 3.28. The end value may therefore lie outside one turn.
    f.to.yaw = f.from.yaw + WrapToPi(f.to.yaw - f.from.yaw);
    model->turntable = false;
    state.focused = noteId;
    state.focus[model->id] = noteId;
    // Compared with the layout frame's clock, so both times must come from the same clock.
    state.highlightEnd = now + 1.6;
    return true;
}

// True only on the step that lands. It is false while flying, when idle and when the flight is
// dropped.
bool StepModelFlight(Board& board, CommentState& state, float dt, bool modelDragged) {
    ModelFlight& f = state.flight;
    if (f.modelId == 0) return false;
    Item* model = board.Find(f.modelId);
    // A drag takes over at once, leaving the view where the last step put it.
    if (!model || model->kind != ItemKind::Model || modelDragged) {
        f = ModelFlight{};
        return false;
    }
    // A flight lasts 0.55 s, so a dt of 0.11 adds a fifth. A negative dt counts as zero and cannot
    // run it backwards.
    f.progress = std::min(1.0f, f.progress + std::max(0.0f, dt) / 0.55f);
    // The end values are written directly, so no rounding is left over, and they are read before
    // the flight is cleared.
    if (f.progress >= 1) {
        model->yaw = f.to.yaw;
        model->pitch = f.to.pitch;
        model->viewZoom = f.to.viewZoom;
        model->panX = f.to.panX;
        model->panY = f.to.panY;
        model->shading = f.to.shading;
        model->wireframe = f.to.wireframe;
        f = ModelFlight{};
        return true;
    }
    const float p = f.progress;
    // An easing curve with no speed at either end: p = 0.25 gives about 0.10 and p = 0.5 gives
    // 0.5.
    const float a = p * p * p * (p * (6 * p - 15) + 10);
    model->yaw = f.from.yaw + (f.to.yaw - f.from.yaw) * a;
    model->pitch = f.from.pitch + (f.to.pitch - f.from.pitch) * a;
    model->panX = f.from.panX + (f.to.panX - f.from.panX) * a;
    model->panY = f.from.panY + (f.to.panY - f.from.panY) * a;
    const float ratio = f.to.viewZoom / std::max(0.001f, f.from.viewZoom);
    // Zoom changes by equal ratios, which looks even: halfway from 1 to 4 is 2, not 2.5. A ratio
    // that is not positive and finite falls back to a straight blend.
    model->viewZoom = ratio > 0 && std::isfinite(ratio) ? f.from.viewZoom * std::pow(ratio, a)
                                                        : f.from.viewZoom + (f.to.viewZoom - f.from.viewZoom) * a;
    return false;
}

bool SelectionHasComments(const Board& board, const Selection& selection) {
    for (uint64_t id : selection) {
        const Item* item = board.Find(id);
        if (!item) continue;
        if (IsCommentNote(*item)) return true;
        if (item->kind == ItemKind::Model && !board.CommentsOf(item->id).empty()) return true;
    }
    return false;
}

NextCommentResult NextComment(Board& board, const Selection& selection, CommentState& state, int direction,
                              double now) {
    const Item* model = nullptr;
    for (uint64_t id : selection) {
        const Item* item = board.Find(id);
        // The assignment is intended: the first selected item that leads to a model decides.
        if (item && (model = ModelOf(board, *item))) break;
    }
    if (!model) return NextCommentResult::NoModel;
    const std::vector<Item*> comments = board.CommentsOf(model->id);
    if (comments.empty()) return NextCommentResult::NoComments;
    const int n = static_cast<int>(comments.size());
    // Used when the focused comment is not on this model: forward starts at the first, backward at
    // the last.
    int next = direction >= 0 ? 0 : n - 1;
    for (int i = 0; i < n; ++i)
        if (comments[i]->id == state.focused) next = ((i + (direction >= 0 ? 1 : -1)) % n + n) % n;
    GoToComment(board, state, comments[next]->id, now);
    return NextCommentResult::Went;
}

std::vector<CommentMarker> LayoutCommentMarkers(const Board& board, CommentState& state, const MarkerFrame& f) {
    std::vector<CommentMarker> markers;
    state.pins.clear();
    const float s = f.uiScale, z = f.camera.zoom;
    const Rect window{0, 0, f.camera.viewW, f.camera.viewH};
    const Rect near{-600 * s, -600 * s, f.camera.viewW + 600 * s, f.camera.viewH + 600 * s};
    for (const auto& p : board.items) {
        const Item& model = *p;
        if (model.kind != ItemKind::Model || !model.model || model.hidden) continue;
        const std::vector<Item*> comments = board.CommentsOf(model.id);
        if (comments.empty() || !Overlap(WindowRect(model, f.camera), near)) continue;
        const CardBox card = WindowCardBox(model, f.camera);
        const ModelCamera cam = ModelCameraOver(model, card, ItemModelView(model));
        const ModelSphere sphere = ModelBoundingSphere(model.model->data);
        const float pinBase = std::clamp(0.025f * std::min(std::fabs(card.w), std::fabs(card.h)), 6 * s, 9 * s);
        for (const Item* comment : comments) {
            if (comment->text.empty()) continue;
            const ModelMark& mark = *comment->mark;
            CommentMarker m;
            m.commentId = comment->id;
            m.modelId = model.id;
            m.number = mark.number;
            m.resolved = mark.resolved;
            m.colour =
                mark.resolved ? Rgba{0.36f, 0.78f, 0.46f, 1} : Rgba{mark.colour.r, mark.colour.g, mark.colour.b, 1};
            const float lum = 0.3f * m.colour.r + 0.59f * m.colour.g + 0.11f * m.colour.b;
            m.textColour = lum > 0.62f ? Rgba{20 / 255.0f, 20 / 255.0f, 24 / 255.0f, 1} : Rgba{1, 1, 1, 1};
            m.flashing = f.clock < state.highlightEnd && comment->id == state.focused;
            const float t = m.flashing ? 0.5f + 0.5f * static_cast<float>(std::sin(9 * f.clock)) : 0.0f;
            m.pulse = t;
            const bool visible =
                SameOrbit(MarkModelView(mark), ItemModelView(model)) && IsCommentShown(state, board, model, *comment);
            m.note = WindowRect(*comment, f.camera);
            const Rect& nb = m.note;
            const float chipR = std::clamp(0.5f * comment->fontSize * z, 6 * s, 10 * s);
            const Vec3 anchor{mark.anchor[0], mark.anchor[1], mark.anchor[2]};
            const CardPoint at = ProjectToCard(cam, anchor);
            const bool right = at.ok && at.x > (nb.x0 + nb.x1) * 0.5f;
            m.chipCentre = {right ? nb.x1 + 0.45f * chipR : nb.x0 - 0.45f * chipR,
                            std::min((nb.y0 + nb.y1) * 0.5f, nb.y0 + 0.9f * comment->fontSize * z)};
            m.chipRadius = chipR;
            if (m.flashing) {
                m.outlineGrow = (4 * t + 3) * s;
                m.outlineAlpha = 0.75f - 0.4f * t;
            } else if (visible) {
                m.outlineGrow = 2 * s;
                m.outlineAlpha = 0.45f;
            }
            m.outlineRadius = m.outlineGrow + std::clamp(0.175f * comment->fontSize * z, 1.0f, 5 * s);

            const Vec2 pin{at.x, at.y};
            m.pin = at.ok && InsideCard(card, pin);
            if (m.pin) {
                const Vec3 toAnchor = anchor - cam.eye;
                const float distance = Length(toAnchor);
                const Vec3 dir = NormalizeOr(toAnchor, cam.forward);
                const std::optional<Vec3> hit = PickModelRay(*model.model, cam.eye, dir);
                m.occluded = hit && Length(*hit - cam.eye) < distance - 0.01f * sphere.radius;
                m.alpha = model.opacity * (mark.resolved ? 0.6f : 1.0f) * (m.occluded ? 0.45f : 1.0f);
                m.pinCentre = pin;
                m.pinRadius = pinBase * (m.flashing ? 1 + 0.25f * t : 1.0f);
                // The leader line from the pin to the note.
                Vec2 end, elbow;
                if (pin.x >= nb.x0 && pin.x <= nb.x1) {
                    end = {std::clamp(pin.x, nb.x0 + 6 * s, std::max(nb.x0 + 6 * s, nb.x1 - 6 * s)),
                           nb.y0 > pin.y ? nb.y0 : nb.y1};
                    elbow = end;
                } else {
                    end = {right ? m.chipCentre.x + chipR : m.chipCentre.x - chipR, m.chipCentre.y};
                    const bool noteSide = right ? pin.x <= end.x : pin.x >= end.x;
                    const float step = std::min(std::fabs(pin.x - end.x) * 0.5f, 64 * s);
                    elbow = noteSide ? end : Vec2{right ? end.x + step : end.x - step, m.chipCentre.y};
                }
                Vec2 start = pin;
                const Vec2 toElbow = elbow - pin;
                const float reach = Length(toElbow);
                if (reach > pinBase) start = pin + toElbow * (pinBase / reach);
                m.leader = true;
                m.leaderStart = start;
                m.leaderElbow = elbow;
                m.leaderEnd = end;
                m.leaderWidth = (m.flashing ? 2.2f : 1.5f) * s;
                state.pins.push_back({comment->id, pin, m.pinRadius + 3 * s});
            }
            m.chip = Overlap(nb, window) && nb.x1 - nb.x0 > 12 * s;
            m.chipAlpha = mark.resolved ? 0.7f : 1.0f;
            markers.push_back(m);
        }
    }
    return markers;
}

uint64_t PinAt(const CommentState& state, Vec2 point) {
    // Searched backwards, so where pins overlap the one laid out last wins; 0 means no pin was
    // hit.
    for (auto it = state.pins.rbegin(); it != state.pins.rend(); ++it)
        if (Length(point - it->centre) <= it->radius) return it->commentId;
    return 0;
}

}  // namespace pinwall
