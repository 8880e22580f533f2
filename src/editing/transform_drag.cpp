/*
 * Turns mouse positions into moves, scales, rotations and rubber-band selections. A Begin function
 * resets DragState and records the starting state, the Update functions compute from that state
 * and the current mouse position, and EndDrag closes the gesture. Since no update builds on the
 * previous one, rounding errors do not pile up and returning the mouse returns the items. Item
 * drags push their undo step at the start, and EndDrag pops it if nothing moved; a rubber band
 * alters only the selection and pushes none.
 */
#include "editing/transform_drag.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "board/camera.h"
#include "editing/membership.h"

namespace pinwall {

namespace {

// Turns v about the origin. With the negated box rotation it leads into the box's own frame, with
// the positive one back out.
Vec2 Turn(Vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Drawings, groups, tables and palettes are not in this list, so BeginMove does not raise them.
bool BringsToFront(uint8_t kind) {
    return kind == ItemKind::Picture || kind == ItemKind::Model || kind == ItemKind::Note || kind == ItemKind::Video;
}

// A palette or comment whose target takes part in the same scale is placed by the layout.
bool LeftToLayout(const Item& item, const std::unordered_set<uint64_t>& scaled) {
    if (item.attachedTo == 0 || !scaled.count(item.attachedTo)) return false;
    return item.kind == ItemKind::Palette || IsCommentNote(item);
}

std::unordered_set<uint64_t> StartIds(const DragState& drag) {
    std::unordered_set<uint64_t> ids;
    for (const Item& copy : drag.startItems) ids.insert(copy.id);
    return ids;
}

// Shared start of scaling and rotating. Without a selection box it returns false before touching
// the history or the drag.
bool BeginTransform(Board& board, UndoHistory& history, const Selection& selection, DragState& drag, DragKind kind,
                    int handle, Vec2 pressWindow) {
    const std::optional<SelectionBox> box = SelectionBoxOf(board, selection);
    if (!box) return false;
    PushUndo(history, board);
    drag = DragState{};
    drag.kind = kind;
    drag.press = pressWindow;
    // Keeps the corner index within 0 to 3.
    drag.handle = handle & 3;
    drag.startSelectionBox = *box;
    drag.selectedAtStart = selection;
    // Whole items are copied because the updates need their original size, place and rotation
    // after the live ones have changed. Pinned items are left out and so stay put.
    for (uint64_t id : ExpandSelection(board, selection, true))
        if (const Item* item = board.Find(id); item && !item->pinned) drag.startItems.push_back(*item);
    return true;
}

}  // namespace

// Stores a new attachment point for each palette or comment in `ids` that was placed without its
// target. If the target is in `moving`, the relative position is left as it was. Call it only
// after the new positions are written, since it reads them from the items.
void ReattachMoved(Board& board, const std::vector<uint64_t>& ids, const std::vector<uint64_t>& moving) {
    const std::unordered_set<uint64_t> movingSet(moving.begin(), moving.end());
    for (uint64_t id : ids) {
        Item* item = board.Find(id);
        if (!item || item->attachedTo == 0) continue;
        if (item->kind != ItemKind::Palette && !IsCommentNote(*item)) continue;
        if (movingSet.count(item->attachedTo)) continue;
        const Item* target = board.Find(item->attachedTo);
        if (!target) continue;
        // The attachment point is the item's x, y corner, not its centre, as fractions of the
        // target's frame.
        const Vec2 local = BoardToLocal(*target, {item->x, item->y});
        item->attachU = local.x;
        item->attachV = local.y;
    }
}

bool PressOnItem(Board& board, UndoHistory& history, Selection& selection, DragState& drag, uint64_t itemId,
                 Vec2 pressWindow, bool addModifier) {
    if (!board.Find(itemId)) return false;
    // Must be read before the selection changes below; afterwards a freshly pressed item would
    // also look as if it had been the only one selected.
    const bool onlySelected = selection.size() == 1 && selection[0] == itemId;
    if (addModifier) {
        if (IsSelected(selection, itemId)) {
            Deselect(selection, itemId);
            // A press that deselects starts no drag and pushes no undo step.
            return false;
        }
        Select(selection, itemId, true);
    } else if (!IsSelected(selection, itemId)) {
        // Pressing an item that is already selected keeps the whole selection, so that several
        // items can be dragged by any one of them.
        Select(selection, itemId, false);
    }
    BeginMove(board, history, selection, drag, pressWindow);
    // Set after BeginMove, which resets the drag and would wipe both fields.
    drag.pressedId = itemId;
    drag.pressedWasOnlySelected = onlySelected;
    return true;
}

void BeginMove(Board& board, UndoHistory& history, const Selection& selection, DragState& drag, Vec2 pressWindow) {
    // Comes before the items are raised, so that undoing also restores the z-order.
    PushUndo(history, board);
    const std::vector<uint64_t> expanded = ExpandSelection(board, selection, true);
    for (uint64_t id : expanded)
        if (const Item* item = board.Find(id); item && BringsToFront(item->kind)) board.BringToFront(id);
    drag = DragState{};
    drag.kind = DragKind::Move;
    drag.press = pressWindow;
    drag.selectedAtStart = selection;
    bool any = false;
    for (uint64_t id : expanded) {
        const Item* item = board.Find(id);
        if (!item || item->pinned) continue;
        drag.startEntries.push_back({id, item->x, item->y});
        // A comment sits beside its model and would only make the box snap oddly.
        if (IsCommentNote(*item) && any) continue;
        Unite(drag.startBox, any, ItemBounds(*item));
    }
}

void UpdateMove(Board& board, DragState& drag, Vec2 mouseWindow, bool snapOn, bool altHeld, float uiScale) {
    if (drag.kind != DragKind::Move) return;
    const Vec2 travel = mouseWindow - drag.press;
    const float distance = Length(travel);
    if (!drag.moveStarted) {
        // Small jitter during a click moves nothing. Once the distance has been passed,
        // moveStarted stays set and the items follow the mouse even back near the press point.
        if (!(distance > kMoveStartDistance)) return;
        drag.moveStarted = true;
    }
    drag.guides.clear();
    // With only pinned items there is nothing to move; `moved` stays false and EndDrag drops the
    // undo step.
    if (drag.startEntries.empty()) return;
    const float zoom = board.camera.zoom;
    // From window to board units: 100 pixels of travel at zoom 2 are 50 units.
    Vec2 d = travel * (1.0f / zoom);
    if (snapOn && !altHeld) {
        std::vector<uint64_t> excluded = drag.selectedAtStart;
        // The moving items must not be candidates, or the box would snap to its own parts.
        for (const MoveStart& e : drag.startEntries) excluded.push_back(e.id);
        const std::vector<Rect> candidates = SnapCandidates(board, excluded);
        auto shifted = [&](Vec2 by) {
            return Rect{drag.startBox.x0 + by.x, drag.startBox.y0 + by.y, drag.startBox.x1 + by.x,
                        drag.startBox.y1 + by.y};
        };
        // The box is snapped from its unsnapped place each time, so it lets go once the mouse has
        // gone far enough. At zoom 2 and UI scale 1 the threshold is 3.5 board units, which is 7
        // pixels on screen.
        d = d + SnapBox(candidates, shifted(d), kSnapDistance * uiScale / zoom);
        const Rect box = shifted(d);
        drag.guides = GuidesFor(candidates, VerticalLines(box), HorizontalLines(box), box, kGuideTolerance / zoom);
    }
    std::vector<uint64_t> ids;
    ids.reserve(drag.startEntries.size());
    for (const MoveStart& e : drag.startEntries) {
        Item* item = board.Find(e.id);
        if (!item) continue;
        item->x = e.x + d.x;
        item->y = e.y + d.y;
        ids.push_back(e.id);
    }
    // Passing the same list twice means that a palette or comment moving together with its target
    // keeps its attachment.
    ReattachMoved(board, ids, ids);
    // Measured on the mouse's travel without the snap correction, and never reset during the drag,
    // so returning to the start still counts as a move.
    if (distance > kMovedDistance) drag.moved = true;
}

bool BeginScale(Board& board, UndoHistory& history, const Selection& selection, DragState& drag, int handle,
                Vec2 pressWindow) {
    return BeginTransform(board, history, selection, drag, DragKind::Scale, handle, pressWindow);
}

bool BeginRotate(Board& board, UndoHistory& history, const Selection& selection, DragState& drag, int handle,
                 Vec2 pressWindow) {
    return BeginTransform(board, history, selection, drag, DragKind::Rotate, handle, pressWindow);
}

// Calculates in the selection box's frame: origin at its centre, axes turned with it. The anchor
// is the point that stays fixed, the opposite corner or, with shift, the centre. The factors come
// from the mouse, may be corrected by snapping, and are then applied to the copies in startItems.
void UpdateScale(Board& board, DragState& drag, Vec2 mouseWindow, bool shiftHeld, bool ctrlHeld, bool snapOn,
                 bool altHeld, float uiScale) {
    if (drag.kind != DragKind::Scale) return;
    const SelectionBox& box = drag.startSelectionBox;
    const float zoom = board.camera.zoom;
    const Vec2 c = box.centre;
    const float r = box.rotation;
    const Vec2 signs = CornerSigns(drag.handle);
    const Vec2 corner{signs.x * box.w * 0.5f, signs.y * box.h * 0.5f};
    const Vec2 anchor = shiftHeld ? Vec2{0, 0} : Vec2{-corner.x, -corner.y};
    // From the fixed point to the dragged corner. A box of 200 by 100 held at its (+, +) corner
    // has k = (200, 100), or (100, 50) with shift.
    const Vec2 k = corner - anchor;
    const Vec2 m = Turn(CameraToBoard(board.camera, mouseWindow) - c, -r);
    // The smallest factor allowed: it leaves the box's shorter side kMinScaledSide window units
    // long. The 1e-6 avoids a division by zero for a flat box.
    const float fmin = kMinScaledSide / zoom / std::max(1e-6f, std::min(box.w, box.h));

    const std::unordered_set<uint64_t> scaledIds = StartIds(drag);
    size_t scaledCount = 0;
    // Items placed by the layout do not count, so a single picture selected with its palette can
    // still be stretched freely.
    for (const Item& copy : drag.startItems)
        if (!LeftToLayout(copy, scaledIds)) ++scaledCount;
    const bool freeScale = ctrlHeld && scaledCount == 1;

    float fx, fy;
    if (freeScale) {
        // Each axis has its own factor. A side without extent divides by 1 instead of 0.
        fx = std::max(fmin, (m.x - anchor.x) / (k.x != 0 ? k.x : 1.0f));
        fy = std::max(fmin, (m.y - anchor.y) / (k.y != 0 ? k.y : 1.0f));
    } else {
        // Projects the mouse onto the diagonal. With k = (200, 100) and the mouse at (300, 50)
        // from the anchor, the factor is 65000 / 50000 = 1.3. Dragging past the anchor makes it
        // negative, and fmin then holds.
        fx = fy = std::max(fmin, Dot(m - anchor, k) / std::max(1e-12f, Dot(k, k)));
    }

    drag.guides.clear();
    // Candidate lines run along the board's axes, so a turned box has no edges to match them.
    if (snapOn && !altHeld && std::fabs(r) < 1e-4f) {
        std::vector<uint64_t> excluded = drag.selectedAtStart;
        excluded.insert(excluded.end(), scaledIds.begin(), scaledIds.end());
        const std::vector<Rect> candidates = SnapCandidates(board, excluded);
        const float threshold = kSnapDistance * uiScale / zoom;
        // The corner where the factors put it, which in a uniform scale is usually not where the
        // mouse is.
        const Vec2 dragged = c + anchor + Vec2{k.x * fx, k.y * fy};
        const float xs[1] = {dragged.x}, ys[1] = {dragged.y};
        const AxisSnap sx = SnapLines(candidates, xs, true, threshold);
        const AxisSnap sy = SnapLines(candidates, ys, false, threshold);
        // The factor that puts the corner on the line it snapped to.
        const bool useX = sx.snapped && k.x != 0;
        const bool useY = sy.snapped && k.y != 0;
        const float snapFx = useX ? std::max(fmin, (dragged.x + sx.delta - c.x - anchor.x) / k.x) : fx;
        const float snapFy = useY ? std::max(fmin, (dragged.y + sy.delta - c.y - anchor.y) / k.y) : fy;
        // A free scale can meet a line on each axis. A uniform one has a single factor, so the
        // nearer line wins, and x wins a tie.
        if (freeScale) {
            fx = snapFx;
            fy = snapFy;
        } else if (useX && (!useY || sx.distance <= sy.distance)) {
            fx = fy = snapFx;
        } else if (useY) {
            fx = fy = snapFy;
        }
        // Worked out again from the final factors, because fmin may have kept the corner off its
        // line, and then no guide should appear there.
        const Vec2 landed = c + anchor + Vec2{k.x * fx, k.y * fy};
        const float bx0 = c.x + anchor.x + (-box.w * 0.5f - anchor.x) * fx;
        const float bx1 = c.x + anchor.x + (box.w * 0.5f - anchor.x) * fx;
        const float by0 = c.y + anchor.y + (-box.h * 0.5f - anchor.y) * fy;
        const float by1 = c.y + anchor.y + (box.h * 0.5f - anchor.y) * fy;
        const Rect scaled{std::min(bx0, bx1), std::min(by0, by1), std::max(bx0, bx1), std::max(by0, by1)};
        const float fxs[1] = {landed.x}, fys[1] = {landed.y};
        drag.guides = GuidesFor(candidates, fxs, fys, scaled, kGuideTolerance / zoom);
    }

    std::vector<uint64_t> placed;
    const std::vector<uint64_t> scaledList(scaledIds.begin(), scaledIds.end());
    for (const Item& copy : drag.startItems) {
        Item* item = board.Find(copy.id);
        if (!item || LeftToLayout(copy, scaledIds)) continue;
        // The centre goes into the box's frame, is scaled about the anchor and is turned back. The
        // item's own rotation stays the same, and its width and height are scaled along its own
        // sides.
        const Vec2 p = Turn(ItemCentre(copy) - c, -r);
        const Vec2 q = anchor + Vec2{(p.x - anchor.x) * fx, (p.y - anchor.y) * fy};
        const Vec2 centre = c + Turn(q, r);
        float wf = fx, hf = fy;
        if (copy.kind == ItemKind::Palette) {
            // A palette keeps its proportions by taking the larger factor for both sides and for
            // its swatches.
            wf = hf = std::max(fx, fy);
            item->swatchSize = copy.swatchSize * wf;
            item->paletteScale = copy.paletteScale * wf;
        }
        // The smaller factor sets the text: a note stretched by 2 and 1.5 gets letters 1.5 times
        // as large.
        if (copy.kind == ItemKind::Note) item->fontSize = copy.fontSize * std::min(fx, fy);
        item->w = copy.w * wf;
        item->h = copy.h * hf;
        // Uses the new width and height, so both must be assigned before this.
        item->x = centre.x - item->w * 0.5f;
        item->y = centre.y - item->h * 0.5f;
        placed.push_back(copy.id);
    }
    ReattachMoved(board, placed, scaledList);
    // There is no minimum distance here: one update is enough for EndDrag to keep the undo step.
    drag.moved = true;
}

// Turns the items by the angle between the press point and the mouse, seen from the centre of the
// starting box.
void UpdateRotate(Board& board, DragState& drag, Vec2 mouseWindow, bool shiftHeld) {
    if (drag.kind != DragKind::Rotate) return;
    const SelectionBox& box = drag.startSelectionBox;
    const Vec2 c = box.centre;
    const Vec2 mouse = CameraToBoard(board.camera, mouseWindow) - c;
    const Vec2 press = CameraToBoard(board.camera, drag.press) - c;
    float a = std::atan2(mouse.y, mouse.x) - std::atan2(press.y, press.x);
    // Rounds the resulting rotation of the box, not the turn itself. If the step were 15°, a box
    // at 10° turned by 12° would round from 22° to 15°, making the turn 5°.
    if (shiftHeld) a = std::round((box.rotation + a) / kRotateStep) * kRotateStep - box.rotation;
    drag.angle = WrapAngle(a);
    for (const Item& copy : drag.startItems) {
        // These are neither carried round the centre nor turned, though DraggedIds still lists
        // them.
        if (copy.kind == ItemKind::Group || copy.kind == ItemKind::Palette || IsCommentNote(copy)) continue;
        Item* item = board.Find(copy.id);
        if (!item) continue;
        const Vec2 centre = RotateAbout(ItemCentre(copy), c, a);
        item->x = centre.x - copy.w * 0.5f;
        item->y = centre.y - copy.h * 0.5f;
        item->rotation = WrapAngle(copy.rotation + a);
    }
    drag.moved = true;
}

void BeginRubberBand(Selection& selection, DragState& drag, Vec2 pressWindow, bool shiftHeld) {
    drag = DragState{};
    drag.kind = DragKind::RubberBand;
    drag.press = pressWindow;
    if (!shiftHeld) selection.clear();
}

void UpdateRubberBand(const Board& board, Selection& selection, DragState& drag, Vec2 mouseWindow, bool shiftHeld) {
    if (drag.kind != DragKind::RubberBand) return;
    const Vec2 a = CameraToBoard(board.camera, drag.press);
    const Vec2 b = CameraToBoard(board.camera, mouseWindow);
    const Rect band{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    drag.band = band;
    // Without shift the selection is rebuilt on each update, so an item drops out when the band
    // shrinks away from it. With shift, whatever was caught stays selected.
    if (!shiftHeld) selection.clear();
    for (const auto& p : board.items) {
        const Item& item = *p;
        if (item.hidden) continue;
        const Rect r = ItemBounds(item);
        // Groups and tables must lie wholly inside the band, so that one can be drawn among their
        // members without catching the container. Other items need only overlap it, and touching
        // edges are not enough.
        const bool caught = item.kind == ItemKind::Group || item.kind == ItemKind::Table
                                ? r.x0 >= band.x0 && r.x1 <= band.x1 && r.y0 >= band.y0 && r.y1 <= band.y1
                                : r.x0 < band.x1 && r.x1 > band.x0 && r.y0 < band.y1 && r.y1 > band.y0;
        if (caught) Select(selection, item.id, true);
    }
}

// Tests the corners for scaling first, then a zone outside the box for rotating. Distances are
// measured in window units, so the reach does not depend on the zoom.
HandleHover HoverHandle(const Board& board, const Selection& selection, Vec2 mouseWindow, float uiScale) {
    HandleHover hover;
    const std::optional<SelectionBox> box = SelectionBoxOf(board, selection);
    if (!box) return hover;
    const std::vector<uint64_t> expanded = ExpandSelection(board, selection, true);
    // If everything is pinned, no handle responds, as a drag would have nothing to change.
    const bool anyFree = std::any_of(expanded.begin(), expanded.end(), [&](uint64_t id) {
        const Item* item = board.Find(id);
        return item && !item->pinned;
    });
    if (!anyFree) return hover;
    const Vec2 centre = CameraToWindow(board.camera, box->centre);
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = CameraToWindow(board.camera, SelectionBoxCorner(*box, i));
    for (int i = 0; i < 4; ++i) {
        if (Length(corners[i] - mouseWindow) <= kHandleReach * uiScale) {
            hover.handle = i;
            const Vec2 d = corners[i] - centre;
            float degrees = std::atan2(d.y, d.x) * 57.29578f;
            // Opposite corners need the same cursor, so their angles are folded together. The
            // lower right at 45° and the upper left at -135° both give 45° and the NW–SE cursor;
            // the upper right at -45° gives 135° and the other one.
            if (degrees < 0) degrees += 180.0f;
            hover.resizeNwSe = degrees < 90.0f;
            return hover;
        }
    }
    const std::vector<const Item*> selected = SelectedItems(board, selection);
    // A selection of palettes alone offers no rotation, since UpdateRotate skips them.
    if (std::none_of(selected.begin(), selected.end(), [](const Item* i) { return i->kind != ItemKind::Palette; }))
        return hover;
    // Tested in the box's own frame, so that inside and outside are right for a turned box as
    // well.
    const Vec2 local = Turn(CameraToBoard(board.camera, mouseWindow) - box->centre, -box->rotation);
    const bool outside = std::fabs(local.x) > box->w * 0.5f || std::fabs(local.y) > box->h * 0.5f;
    if (!outside) return hover;
    for (int i = 0; i < 4; ++i) {
        if (Length(corners[i] - mouseWindow) <= kRotateReach * uiScale) {
            hover.handle = i;
            hover.rotateZone = true;
            return hover;
        }
    }
    return hover;
}

std::vector<uint64_t> DraggedIds(const DragState& drag) {
    std::vector<uint64_t> ids;
    if (drag.kind == DragKind::Move)
        for (const MoveStart& e : drag.startEntries) ids.push_back(e.id);
    if (drag.kind == DragKind::Scale || drag.kind == DragKind::Rotate)
        for (const Item& copy : drag.startItems) ids.push_back(copy.id);
    // The table whose line moves is left alone by the table layout until the line is let go.
    if (drag.kind == DragKind::TableLine) ids.push_back(drag.tableLine.tableId);
    return ids;
}

// Copies what the caller needs into the result before the drag is reset.
DragEnd EndDrag(Board& board, UndoHistory& history, DragState& drag) {
    DragEnd end;
    end.pressedId = drag.pressedId;
    end.pressedWasOnlySelected = drag.pressedWasOnlySelected;
    const DragKind kind = drag.kind;
    if (kind == DragKind::Move || kind == DragKind::Scale || kind == DragKind::Rotate || kind == DragKind::TableLine) {
        if (drag.moved) {
            end.moved = true;
            end.movedIds = DraggedIds(drag);
            // Only a move updates membership; scaling and rotating leave it alone.
            if (kind == DragKind::Move) end.messages = UpdateMembershipAfterMove(board, end.movedIds);
        } else {
            // Drops the step pushed when the drag began. Whoever starts a TableLine drag must
            // therefore push one too, or an older step would be lost here.
            PopUndo(history);
        }
    }
    drag = DragState{};
    return end;
}

}  // namespace pinwall
