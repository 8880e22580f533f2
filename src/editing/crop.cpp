/*
 * Edits which part of a picture or video an item shows. The edit lives in a CropState as a
 * rectangle in texture space, and the item stays as it was until ApplyCrop writes the rectangle to
 * its uv and moves and resizes it to match. CropBoxFor maps texture to board and BoardToTexture
 * maps back, both through the item's current uv. PressCrop either applies the crop or begins a
 * drag, during which UpdateCropDrag recomputes the rectangle from the one saved at the press.
 */
#include "editing/crop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/camera.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"

namespace pinwall {

namespace {

// A visible span of the texture this narrow tells nothing about the item's scale.
constexpr float kDegenerateSpan = 0.000001f;
// The ends a handle moves are found within a quarter of the crop's size; this floor keeps float
// noise from losing the handle's own end on a crop that is hardly there.
constexpr float kLeastEndReach = 0.0001f;

// The lower bound wins when the bounds cross.
float ClampLow(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }
// The upper bound wins when the bounds cross.
float ClampHigh(float v, float lo, float hi) { return std::min(hi, std::max(v, lo)); }

// r's ends [rMin, rMax] as fractions of the item along one axis, lowest first, where the item
// shows [vMin, vMax] of the texture.
void SpanOnItem(float rMin, float rMax, float vMin, float vMax, float& lo, float& hi) {
    const float d = vMax - vMin;
    // Negated so that NaN takes this way out too, before the divisions by d.
    if (!(std::fabs(d) > kDegenerateSpan)) {
        lo = 0;
        hi = 1;
        return;
    }
    // With 0.2 to 0.6 showing, an r of 0.3 to 0.5 gives 0.25 and 0.75. On a flipped item d is
    // negative and the two come out swapped, which the min and max below put in order.
    const float a = (rMin - vMin) / d, b = (rMax - vMin) / d;
    lo = std::min(a, b);
    hi = std::max(a, b);
}

const Item* CropItem(const Board& board, const CropState& crop) {
    if (!Cropping(crop)) return nullptr;
    const Item* item = board.Find(crop.item);
    return item && Croppable(*item) ? item : nullptr;
}

// The frame's corners in window units, in the box's corner order.
void FrameCorners(const Board& board, const SelectionBox& box, Vec2 (&corners)[4]) {
    for (int i = 0; i < 4; ++i) corners[i] = CameraToWindow(board.camera, SelectionBoxCorner(box, i));
}

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float length2 = Dot(ab, ab);
    const float t = length2 > 0 ? std::clamp(Dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return Length(p - (a + ab * t));
}

// Turns the pointer back by the frame's rotation about its centre, so that a plain comparison with
// half the size on screen decides. The border counts as inside.
bool InsideFrame(const Board& board, const SelectionBox& box, Vec2 mouseWindow) {
    const Vec2 d = RotateAbout(mouseWindow, CameraToWindow(board.camera, box.centre), -box.rotation) -
                   CameraToWindow(board.camera, box.centre);
    const float zoom = board.camera.zoom;
    return std::fabs(d.x) <= box.w * zoom * 0.5f && std::fabs(d.y) <= box.h * zoom * 0.5f;
}

void PlaceAt(Item& item, const SelectionBox& box) {
    item.w = box.w;
    item.h = box.h;
    item.x = box.centre.x - box.w * 0.5f;
    item.y = box.centre.y - box.h * 0.5f;
}

}  // namespace

bool Croppable(const Item& item) { return item.kind == ItemKind::Picture || item.kind == ItemKind::Video; }

bool ShowsCrop(const Item& item) { return Croppable(item) && !(item.uv == UvRect{}); }

// Fractions outside 0 to 1 are expected: for an item 200 wide that shows 0.25 to 0.75, the whole
// texture spans -0.5 to 1.5, so the box is 400 wide around the same centre.
SelectionBox CropBoxFor(const Item& item, const UvRect& r) {
    const UvRect v = VisibleUv(item);
    float a = 0, b = 1, e = 0, f = 1;
    SpanOnItem(r.uMin, r.uMax, v.uMin, v.uMax, a, b);
    SpanOnItem(r.vMin, r.vMax, v.vMin, v.vMax, e, f);
    SelectionBox box;
    box.centre = LocalToBoard(item, {(a + b) * 0.5f, (e + f) * 0.5f});
    box.w = (b - a) * item.w;
    box.h = (f - e) * item.h;
    box.rotation = item.rotation;
    return box;
}

Vec2 BoardToTexture(const Item& item, Vec2 boardPoint) {
    const UvRect v = VisibleUv(item);
    const Vec2 local = BoardToLocal(item, boardPoint);
    return {v.uMin + local.x * (v.uMax - v.uMin), v.vMin + local.y * (v.vMax - v.vMin)};
}

CropStartResult StartCrop(Board& board, UndoHistory& history, Selection& selection, CropState& crop, uint64_t itemId,
                          bool pinnedOnTop) {
    CropStartResult result;
    if (pinnedOnTop) return result;
    const Item* target = board.Find(itemId);
    if (!target || !Croppable(*target)) return result;
    // The crop being edited may be of this same item, so it is applied before uv is read below,
    // and the item is looked up again because applying can change the board.
    if (Cropping(crop)) result.changed = ApplyCrop(board, history, selection, crop).changed;
    target = board.Find(itemId);
    if (!target) return result;
    crop = CropState{};
    crop.item = itemId;
    crop.rect = RepairCrop(target->uv);
    selection.clear();
    result.started = true;
    result.message = kCropStartMessage;
    return result;
}

bool EndCropIfGone(const Board& board, CropState& crop) {
    if (!Cropping(crop) || CropItem(board, crop)) return false;
    crop = CropState{};
    return true;
}

// Distances are in window units, so the reach is the same at every zoom. Corners are tested first
// because each one also lies on two edges, which would otherwise claim it.
int CropHandleAt(const Board& board, const CropState& crop, Vec2 mouseWindow, float uiScale) {
    const Item* item = CropItem(board, crop);
    if (!item) return kCropNoHandle;
    const SelectionBox box = CropBoxFor(*item, crop.rect);
    Vec2 corners[4];
    FrameCorners(board, box, corners);
    for (int i = 0; i < 4; ++i)
        if (Length(mouseWindow - corners[i]) <= kCropCornerReach * uiScale) return i;
    for (int j = 0; j < 4; ++j)
        if (DistanceToSegment(mouseWindow, corners[j], corners[(j + 1) & 3]) <= kCropEdgeReach * uiScale)
            return kCropFirstEdge + j;
    return InsideFrame(board, box, mouseWindow) ? kCropInside : kCropNoHandle;
}

CropCursor CropCursorFor(const Board& board, const CropState& crop, int handle) {
    const Item* item = CropItem(board, crop);
    if (!item || handle < 0 || handle > kCropInside) return CropCursor::Arrow;
    if (handle == kCropInside) return CropCursor::Move;
    const SelectionBox box = CropBoxFor(*item, crop.rect);
    Vec2 corners[4];
    FrameCorners(board, box, corners);
    if (handle < kCropFirstEdge) {
        const Vec2 d = corners[handle] - CameraToWindow(board.camera, box.centre);
        // The offset is taken on screen, so rotation counts: (50, 30) or (-50, -30) has a positive
        // product and gives the NW-SE shape, (50, -30) the other.
        return d.x * d.y > 0 ? CropCursor::ResizeNwSe : CropCursor::ResizeNeSw;
    }
    const int j = handle - kCropFirstEdge;
    const Vec2 along = corners[(j + 1) & 3] - corners[j];
    // An edge that runs across the screen is dragged up and down.
    return std::fabs(along.x) >= std::fabs(along.y) ? CropCursor::ResizeVertical : CropCursor::ResizeHorizontal;
}

void BeginCropDrag(const Board& board, CropState& crop, int handle, Vec2 pressWindow) {
    const Item* item = CropItem(board, crop);
    if (!item || handle < 0 || handle > kCropInside) return;
    crop.handle = handle;
    crop.press = pressWindow;
    crop.rectAtPress = crop.rect;
    crop.moveUMin = crop.moveUMax = crop.moveVMin = crop.moveVMax = false;
    if (handle == kCropInside) return;
    const SelectionBox box = CropBoxFor(*item, crop.rect);
    Vec2 point;
    if (handle < kCropFirstEdge) {
        point = SelectionBoxCorner(box, handle);
    } else {
        const int j = handle - kCropFirstEdge;
        point = (SelectionBoxCorner(box, j) + SelectionBoxCorner(box, j + 1)) * 0.5f;
    }
    // The moving ends are chosen by where the handle lies in the texture, not by its index, so
    // that on a flipped item the end under the pointer follows.
    const Vec2 t = BoardToTexture(*item, point);
    const UvRect& r = crop.rect;
    const float reachU = std::max(std::fabs(r.uMax - r.uMin) * 0.25f, kLeastEndReach);
    const float reachV = std::max(std::fabs(r.vMax - r.vMin) * 0.25f, kLeastEndReach);
    // For a u range of 0.2 to 0.6 the reach is 0.1. An edge midpoint at u 0.6 moves uMax alone;
    // along v it is half the span from both ends, beyond the quarter, so neither of those follows.
    crop.moveUMin = std::fabs(t.x - r.uMin) <= reachU;
    crop.moveUMax = std::fabs(t.x - r.uMax) <= reachU;
    crop.moveVMin = std::fabs(t.y - r.vMin) <= reachV;
    crop.moveVMax = std::fabs(t.y - r.vMax) <= reachV;
}

void UpdateCropDrag(const Board& board, CropState& crop, Vec2 mouseWindow) {
    const Item* item = CropItem(board, crop);
    if (!item || crop.handle == kCropNoHandle) return;
    // The whole offset since the press is added to the rectangle saved then, so clamping and
    // rounding do not build up from frame to frame.
    const Vec2 from = BoardToTexture(*item, CameraToBoard(board.camera, crop.press));
    const Vec2 to = BoardToTexture(*item, CameraToBoard(board.camera, mouseWindow));
    const float du = to.x - from.x, dv = to.y - from.y;
    if (!std::isfinite(du) || !std::isfinite(dv)) return;
    UvRect r = crop.rectAtPress;
    if (crop.handle == kCropInside) {
        const float spanU = r.uMax - r.uMin, spanV = r.vMax - r.vMin;
        // The limit is 1 minus the span, so the frame stops at the border without shrinking: 0.2
        // to 0.6 moved by 0.7 becomes 0.6 to 1.
        r.uMin = ClampLow(r.uMin + du, 0, 1 - spanU);
        r.vMin = ClampLow(r.vMin + dv, 0, 1 - spanV);
        r.uMax = r.uMin + spanU;
        r.vMax = r.vMin + spanV;
    } else {
        // Each end stays inside the texture; the smallest crop gives way only to that.
        if (crop.moveUMin) r.uMin = ClampLow(r.uMin + du, 0, r.uMax - kMinCropSpan);
        if (crop.moveUMax) r.uMax = ClampHigh(r.uMax + du, r.uMin + kMinCropSpan, 1);
        if (crop.moveVMin) r.vMin = ClampLow(r.vMin + dv, 0, r.vMax - kMinCropSpan);
        if (crop.moveVMax) r.vMax = ClampHigh(r.vMax + dv, r.vMin + kMinCropSpan, 1);
    }
    crop.rect = r;
}

CropPressResult PressCrop(Board& board, UndoHistory& history, Selection& selection, CropState& crop, Vec2 mouseWindow,
                          float uiScale, bool doubleClick) {
    CropPressResult result;
    if (EndCropIfGone(board, crop) || !Cropping(crop)) return result;
    const Item* item = CropItem(board, crop);
    const int handle = CropHandleAt(board, crop, mouseWindow, uiScale);
    const bool inside = InsideFrame(board, CropBoxFor(*item, crop.rect), mouseWindow);
    // A double-click inside applies even within reach of a corner or edge; on the outer side of
    // the border it still starts a drag.
    if (handle != kCropNoHandle && !(doubleClick && inside)) {
        BeginCropDrag(board, crop, handle, mouseWindow);
        result.dragging = true;
        return result;
    }
    result.applied = true;
    result.changed = ApplyCrop(board, history, selection, crop).changed;
    return result;
}

EditResult ApplyCrop(Board& board, UndoHistory& history, Selection& selection, CropState& crop) {
    // Copied out because the state is reset next, which leaves the mode on every path.
    const uint64_t id = crop.item;
    const UvRect r = crop.rect;
    crop = CropState{};
    EditResult result;
    Item* item = id ? board.Find(id) : nullptr;
    if (!item) return result;
    Select(selection, id, false);
    if (!Croppable(*item)) return result;
    const UvRect& uv = item->uv;
    const float difference = std::fabs(r.uMin - uv.uMin) + std::fabs(r.vMin - uv.vMin) + std::fabs(r.uMax - uv.uMax) +
                             std::fabs(r.vMax - uv.vMax);
    // Also taken when the difference is NaN. It comes before PushUndo so that an unchanged crop
    // leaves no undo step.
    if (!(difference >= kCropChangeEpsilon)) return result;
    PushUndo(history, board);
    // Must be found while the item has its old uv, size and place, since r is mapped through them.
    // After the assignment below, r would seem to fill the item and its size would not change.
    const SelectionBox box = CropBoxFor(*item, r);
    item->uv = r;
    PlaceAt(*item, box);
    board.Normalize();
    result.changed = true;
    return result;
}

void CancelCrop(const Board& board, Selection& selection, CropState& crop) {
    if (Cropping(crop) && board.Find(crop.item)) Select(selection, crop.item, false);
    crop = CropState{};
}

void CropWholePicture(CropState& crop) {
    if (Cropping(crop)) crop.rect = UvRect{};
}

EditResult UncropItem(Board& board, UndoHistory& history, uint64_t itemId) {
    EditResult result;
    Item* item = board.Find(itemId);
    if (!item || !ShowsCrop(*item)) return result;
    PushUndo(history, board);
    // As in ApplyCrop, the box has to be found before uv changes.
    const SelectionBox box = CropBoxFor(*item, UvRect{});
    item->uv = UvRect{};
    PlaceAt(*item, box);
    board.Normalize();
    result.changed = true;
    return result;
}

PixelSize TexturePixelSize(const Item& item) {
    if (item.kind == ItemKind::Picture && item.image) return {item.image->width, item.image->height};
    if (item.kind == ItemKind::Video && item.video) return {item.video->width, item.video->height};
    return {};
}

std::string CropSizeText(const UvRect& rect, PixelSize texture) {
    const auto side = [](float from, float to, int32_t pixels) {
        // The absolute value lets a flipped span count the same, and a negative pixel size counts
        // as zero. 0.25 to 0.75 of 1920 pixels gives 960.
        const double v = std::fabs(static_cast<double>(to) - static_cast<double>(from)) * std::max(0, pixels);
        // The cap keeps the rounded value within a 32-bit long.
        return std::isfinite(v) ? static_cast<long>(std::lround(std::min(v, 2147483647.0))) : 0L;
    };
    char text[64];
    std::snprintf(text, sizeof text, "%ld \xC3\x97 %ld px", side(rect.uMin, rect.uMax, texture.width),
                  side(rect.vMin, rect.vMax, texture.height));
    return text;
}

}  // namespace pinwall
