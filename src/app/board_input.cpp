// Board input: the pointer and the keyboard, each frame, handed to the camera, the selection and
// the editing commands.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>

#include "app/app.h"
#include "board/views.h"
#include "editing/commands.h"
#include "editing/model_view_commands.h"
#include "ui/context_menu.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "editing/model_view_controls.h"

namespace pinwall {
namespace {

bool Ctrl() { return ImGui::GetIO().KeyCtrl; }
bool Shift() { return ImGui::GetIO().KeyShift; }
bool Alt() { return ImGui::GetIO().KeyAlt; }
// Repeat is off by default, so a held key fires once per press; callers pass true where holding
// the key should go on stepping, as for rotating, nudging and undo.
bool Pressed(int key, bool repeat = false) { return ImGui::IsKeyPressed(key, repeat); }

}  // namespace

// Steps from the group in input.lastGroupId through the reading order, forward for 1 and back for
// -1. The id is remembered rather than the index, so the position is worked out again from the
// present order on each call.
void App::FlyToNextGroup(int direction) {
    const std::vector<uint64_t> order = GroupReadingOrder(board);
    if (order.empty()) {
        ShowStatus("No groups on this board yet: select references and press Ctrl+G");
        return;
    }
    const int next = NextGroupIndex(order, input.lastGroupId, direction);
    const Item* group = board.Find(order[next]);
    if (!group) return;
    // Stored before the flight ends, so a second tap during the flight goes on from this group and
    // not from the one the camera left.
    input.lastGroupId = group->id;
    const Camera target = FlyToItemTarget(board.camera, *group, win.uiScale);
    StartFlight(flight, board.camera, target.x, target.y, target.zoom);
    // The label counts from 1: index 0 of 3 groups is passed as 1 and 3. Setting itemLabelTime
    // makes Busy() keep frames coming for 1.6 seconds.
    input.itemLabel = GroupLabel(group->name, next + 1, static_cast<int>(order.size()));
    input.itemLabelTime = glfwGetTime();
}

// Works as a chain of priorities in which the first claimant returns: a model drag, an Alt press
// on a model, a running pan, a running item drag, then hover and new presses. The running gestures
// stand above the uiHasMouse test because they must see their button's release even when it
// happens over a panel.
void App::HandleBoardPointer() {
    ImGuiIO& io = ImGui::GetIO();
    // Space: pressed and released without a pan and without Ctrl or Alt flies to the next group.
    const bool space = ImGui::IsKeyDown(GLFW_KEY_SPACE) && !io.WantTextInput;
    // Judged on the frame Space goes down; starting a pan later also sets spaceUsed. Shift, by
    // contrast, is read at the release and picks the direction.
    if (space && !input.spaceHeld) input.spaceUsed = Ctrl() || Alt();
    if (!space && input.spaceHeld && !input.spaceUsed && !input.panning) FlyToNextGroup(Shift() ? -1 : 1);
    input.spaceHeld = space;
    Camera& cam = board.camera;
    const Vec2 mouse{io.MousePos.x, io.MousePos.y};
    const bool uiHasMouse = io.WantCaptureMouse;
    // Cleared ahead of every early return, so it is true just for a frame that reaches the hover
    // test below and finds a rotate zone.
    input.rotateHover = false;

    // A model view drag acts on its model until its button is released, wherever the pointer goes.
    if (input.modelDrag != DragKind::None) {
        // Looked up by id each frame, since the model may have left the board during the drag; a
        // null result ends the drag just as a release does.
        Item* m = board.Find(input.modelDragId);
        if (!ImGui::IsMouseDown(input.modelDragButton) || !m) {
            input.modelDrag = DragKind::None;
        } else if (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) {
            const float dx = io.MouseDelta.x, dy = io.MouseDelta.y;
            if (input.modelDrag == DragKind::ModelOrbit) OrbitModel(*m, dx, dy);
            // The last argument is the model's shorter side in window units: 200 by 100 at zoom 2
            // gives 200. The absolute values keep it positive if a width or height is negative.
            if (input.modelDrag == DragKind::ModelPan)
                PanModel(*m, dx, dy, m->rotation, std::min(std::fabs(m->w), std::fabs(m->h)) * cam.zoom);
            if (input.modelDrag == DragKind::ModelZoom) ZoomModelByDrag(*m, dx, dy);
        }
        return;
    }
    // With Alt, a press or the wheel over a model works its own view.
    if (Alt() && !uiHasMouse) {
        // The reach of 6 scaled window units is divided by the zoom because Pick works in board
        // units: at UI scale 1 and zoom 2 it becomes 3, so it feels the same at any zoom.
        Item* hit = board.Pick(CameraToBoard(cam, mouse), 6 * win.uiScale / cam.zoom);
        if (hit && hit->kind == ItemKind::Model && !hit->viewLocked) {
            // Paired by index with kinds below: left orbits, middle pans, right zooms. Both arrays
            // must keep the same order.
            const int buttons[3] = {ImGuiMouseButton_Left, ImGuiMouseButton_Middle, ImGuiMouseButton_Right};
            const DragKind kinds[3] = {DragKind::ModelOrbit, DragKind::ModelPan, DragKind::ModelZoom};
            for (int i = 0; i < 3; ++i) {
                if (!ImGui::IsMouseClicked(buttons[i])) continue;
                input.modelDrag = kinds[i];
                input.modelDragButton = buttons[i];
                input.modelDragId = hit->id;
                // Returning here keeps the same press from also selecting the item, starting a pan
                // or arming the context menu. A model with viewLocked set never gets this far and
                // is pressed like other items.
                return;
            }
            if (io.MouseWheel != 0) {
                ZoomModelByWheel(*hit, io.MouseWheel);
                return;
            }
        }
    }

    // A running pan follows the pointer until its button is released.
    if (input.panning) {
        if (!ImGui::IsMouseDown(input.panButton)) {
            input.panning = false;
        } else if (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) {
            // A flight still under way would move the camera against the pointer, so the first
            // real movement cancels it; holding the button still does not.
            CancelFlight(flight);
            Pan(cam, {io.MouseDelta.x, io.MouseDelta.y});
        }
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
        return;
    }
    // A running drag of items continues wherever the pointer goes, even over panels.
    if (drag.kind != DragKind::None) {
        const bool snapOn = settings.snap;
        switch (drag.kind) {
            case DragKind::Move: UpdateMove(board, drag, mouse, snapOn, Alt(), win.uiScale); break;
            case DragKind::Scale:
                UpdateScale(board, drag, mouse, Shift(), Ctrl(), snapOn, Alt(), win.uiScale);
                // The hover code chose this cursor before the press. It is reused because the
                // pointer can leave the handle while scaling.
                ImGui::SetMouseCursor(input.scaleCursor);
                break;
            case DragKind::Rotate:
                UpdateRotate(board, drag, mouse, Shift());
                ImGui::SetMouseCursor(ImGuiMouseCursor_None);
                break;
            case DragKind::RubberBand: UpdateRubberBand(board, selection, drag, mouse, Shift()); break;
            case DragKind::TableLine:
                if (DragTableLine(board, drag.tableLine, CameraToBoard(cam, mouse))) drag.moved = true;
                ImGui::SetMouseCursor(drag.tableLine.column ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
                break;
            default: break;
        }
        // Tested after the update above, so the pointer position of the release frame still counts
        // towards the result.
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            DragEnd end = EndDrag(board, history, drag);
            // A press that EndDrag reports as not moved leaves the document's changed state alone,
            // so merely clicking an item does not make it dirty.
            if (end.moved) MarkChanged();
            for (const std::string& m : end.messages) ShowStatus(m);
        }
        return;
    }
    if (uiHasMouse) return;

    // Over an inner table line the cursor shows which way it can be dragged; over a corner handle,
    // the diagonal it scales along; in a rotate zone the board draws its own rotate cursor.
    if (auto line = TableLineAt(board, CameraToBoard(cam, mouse), 5 * win.uiScale / cam.zoom)) {
        // The reach of 5 scaled window units matches the one in HandleLeftPress; change both
        // together, or the cursor will promise a drag that the press does not start.
        ImGui::SetMouseCursor(line->column ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    } else if (const HandleHover h = HoverHandle(board, selection, mouse, win.uiScale); h.handle >= 0) {
        input.rotateHover = h.rotateZone;
        input.scaleCursor = h.resizeNwSe ? ImGuiMouseCursor_ResizeNWSE : ImGuiMouseCursor_ResizeNESW;
        ImGui::SetMouseCursor(h.rotateZone ? ImGuiMouseCursor_None : input.scaleCursor);
    }

    // With Space held, the left button belongs to the pan started further down.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !input.spaceHeld) {
        HandleLeftPress(mouse);
        // A press that began a drag ends this frame's work. Presses that were used up without a
        // drag, such as a click on the pin button, carry on to the wheel and the other buttons.
        if (drag.kind != DragKind::None) return;
    }

    if (io.MouseWheel != 0) {
        CancelFlight(flight);
        // Each wheel notch multiplies the zoom by 1.15: two notches up from 1 give 1.3225, one
        // down gives about 0.87. The power also handles fractional steps from a touchpad.
        ZoomAt(cam, mouse, cam.zoom * std::pow(1.15f, io.MouseWheel));
    }
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Middle) ||
        (input.spaceHeld && ImGui::IsMouseClicked(ImGuiMouseButton_Left))) {
        input.panning = true;
        // Remembers which button began the pan, as that is the one whose release ends it.
        input.panButton = ImGui::IsMouseClicked(ImGuiMouseButton_Middle) ? ImGuiMouseButton_Middle : ImGuiMouseButton_Left;
        // Marks Space as used so that letting go of it after the pan does not fly to the next
        // group.
        input.spaceUsed = input.spaceUsed || input.spaceHeld;
        return;
    }
    // The right button pans once it travels more than 4 window units (moving the window instead
    // arrives with the window chrome); a click without travel opens the context menu.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        // Nothing is decided at the press: release without travel opens the menu, travel turns it
        // into a pan.
        input.rightPressed = true;
        input.rightPress = mouse;
    }
    if (input.rightPressed) {
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Right)) {
            input.rightPressed = false;
            const float s = win.uiScale;
            // Picks at the point of the press, not of the release, so a small slip of the hand
            // does not change which item the menu is for.
            const Item* hit = board.Pick(CameraToBoard(board.camera, input.rightPress), 6 * s / board.camera.zoom);
            OpenContextMenu(menu, selection, input.rightPress, hit);
            RequestRedraw();
        } else if (std::fabs(mouse.x - input.rightPress.x) + std::fabs(mouse.y - input.rightPress.y) > 4) {
            // Travel is the sum of both axes, so 3 across and 2 down make 5 and start the pan.
            // Clearing rightPressed keeps the later release from opening the menu.
            input.rightPressed = false;
            input.panning = true;
            input.panButton = ImGuiMouseButton_Right;
        }
    }
}

// Runs one undo or redo step and then brings the state kept beside the board back in line with it.
// When nothing changed it shows the message and touches nothing else.
void App::StepHistory(bool undo) {
    const UndoResult r = undo ? Undo(history, board) : Redo(history, board);
    if (!r.changed) {
        ShowStatus(r.message);
        return;
    }
    // Glides were started for the board as it was before the step, so they are dropped instead of
    // running on over the restored items.
    glides.clear();
    // The step may have removed selected items; their ids must not stay in the selection.
    std::erase_if(selection, [&](uint64_t id) { return board.Find(id) == nullptr; });
    MarkChanged();
}

// Offers the press to one target after another: a double-click action, the pin button, a table
// line, a handle of the selection, the item itself, and last the empty board. Each taker returns,
// so the order decides what wins where targets overlap.
void App::HandleLeftPress(Vec2 mouse) {
    const float s = win.uiScale;
    Item* hit = board.Pick(CameraToBoard(board.camera, mouse), 6 * s / board.camera.zoom);
    // The second click of a double-click also counts as a click, which is why it arrives here; the
    // first one was already handled as a normal press.
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && hit) {
        switch (hit->kind) {
            case ItemKind::Picture:
                if (hit->image && hit->image->IsAnimated()) {
                    hit->playing = !hit->playing;
                    return;
                }
                break;
            case ItemKind::Model:
                if (!hit->viewLocked) {
                    hit->yaw = 0.6f, hit->pitch = 0.35f, hit->viewZoom = 1, hit->panX = hit->panY = 0;
                    hit->turntable = false;
                    MarkChanged();
                }
                // Returns even for a locked view, so a double-click on a model neither fits the
                // camera to it nor starts a drag.
                return;
            case ItemKind::Table:
            case ItemKind::Palette:
                return;
            default:
                break;
        }
        if (hit->kind == ItemKind::Video && hit->video && hit->video->decoder) {
            hit->video->decoder->SetPaused(!hit->video->decoder->paused.load());
            return;
        }
        // Notes, and videos without a decoder, fall through and are treated as a single press.
        // Still pictures and the remaining kinds are fitted into the view.
        if (hit->kind != ItemKind::Note && hit->kind != ItemKind::Video) {
            CancelFlight(flight);
            FitRect(board.camera, ItemBounds(*hit), 24 * s);
            return;
        }
    }
    // The pin button in the bottom-left corner of the reference under the pointer.
    if (hit && std::fabs(hit->rotation) <= 1e-4f && !hit->hidden &&
        (hit->kind == ItemKind::Picture || hit->kind == ItemKind::Model || hit->kind == ItemKind::Note ||
         hit->kind == ItemKind::Video)) {
        // Sizes in window units, because the button keeps its size on screen while the item
        // shrinks with the zoom: 200 wide at zoom 0.4 is 80, too narrow for the button at UI scale
        // 1.
        const float w = hit->w * board.camera.zoom, h = hit->h * board.camera.zoom;
        const Vec2 bottomLeft = CameraToWindow(board.camera, {hit->x, hit->y + hit->h});
        // With the corner at (100, 500) and UI scale 1 the centre is (124, 476), and presses from
        // 110 to 138 across and 462 to 490 down hit it. The sum ignores rotation, hence the test
        // for an unrotated item above.
        const float cx = bottomLeft.x + 24 * s, cy = bottomLeft.y - 24 * s;
        if (w >= 90 * s && h >= 60 * s && std::fabs(mouse.x - cx) <= 14 * s && std::fabs(mouse.y - cy) <= 14 * s) {
            // The undo state is taken before the flag flips, so that it holds the old value. hit
            // is used afterwards, so PushUndo must leave the board's items in place.
            PushUndo(history, board);
            hit->pinned = !hit->pinned;
            ShowStatus(hit->pinned ? "Pinned: it stays where it is" : "Unpinned");
            MarkChanged();
            return;
        }
    }
    // An inner line of a table under the pointer: drag it.
    if (auto line = TableLineAt(board, CameraToBoard(board.camera, mouse), 5 * s / board.camera.zoom)) {
        // Taken once at the press; the per-frame updates of the drag then change the table without
        // pushing further states.
        PushUndo(history, board);
        // Starts from a fresh state so that nothing of an earlier drag, such as its moved flag,
        // carries over.
        drag = DragState{};
        drag.kind = DragKind::TableLine;
        drag.press = mouse;
        drag.tableLine = *line;
        return;
    }
    // Handles come before the item under the pointer, so a handle can be grabbed even where it
    // lies over another item.
    const HandleHover handle = HoverHandle(board, selection, mouse, s);
    if (handle.handle >= 0) {
        if (handle.rotateZone)
            BeginRotate(board, history, selection, drag, handle.handle, mouse);
        else
            BeginScale(board, history, selection, drag, handle.handle, mouse);
        return;
    }
    if (hit) {
        PressOnItem(board, history, selection, drag, hit->id, mouse, Shift() || Ctrl());
        return;
    }
    BeginRubberBand(selection, drag, mouse, Shift());
}

void App::HandleKeyboard() {
    ImGuiIO& io = ImGui::GetIO();
    // Typing, an open dialog or an open context menu silences every shortcut below, F1 and Escape
    // included.
    if (io.WantTextInput || !dialogs.queue.empty() || menu.open) return;
    Camera& cam = board.camera;
    const float s = win.uiScale;

    if (Pressed(GLFW_KEY_F1)) panels.helpOpen = !panels.helpOpen;

    // Each press of Escape undoes one thing, in this order: loading, help, about, views, and the
    // selection when none of these is active.
    if (Pressed(GLFW_KEY_ESCAPE)) {
        if (load.loader.pending.load() > 0) {
            load.loader.Cancel();
            ShowStatus("Loading cancelled");
        } else if (panels.helpOpen) {
            panels.helpOpen = false;
        } else if (panels.aboutOpen) {
            panels.aboutOpen = false;
        } else if (panels.viewsOpen) {
            panels.viewsOpen = false;
        } else {
            selection.clear();
        }
    }

    // Editing keys.
    const bool plain = !Ctrl() && !Alt();
    // The key test comes first, so DeleteSelection runs just on a press, and its result decides
    // whether the document is marked changed. The other editing keys follow the same pattern.
    if (plain && (Pressed(GLFW_KEY_DELETE) || Pressed(GLFW_KEY_BACKSPACE)) && DeleteSelection(board, history, selection))
        MarkChanged();
    if (Ctrl() && !Shift() && Pressed(GLFW_KEY_A)) SelectAll(board, selection);
    if (Ctrl() && Pressed(GLFW_KEY_D) && DuplicateSelection(board, history, selection)) MarkChanged();
    if (plain && !selection.empty()) {
        // In radians: 15 degrees is about 0.262, and 90 with Shift about 1.571.
        const float step = (Shift() ? 90.0f : 15.0f) * 3.14159265f / 180.0f;
        if (Pressed(GLFW_KEY_LEFT_BRACKET, true) && RotateSelection(board, history, selection, -step)) MarkChanged();
        if (Pressed(GLFW_KEY_RIGHT_BRACKET, true) && RotateSelection(board, history, selection, step)) MarkChanged();
        if (Pressed(GLFW_KEY_H) && FlipSelection(board, history, selection, true)) MarkChanged();
        if (Pressed(GLFW_KEY_V) && FlipSelection(board, history, selection, false)) MarkChanged();
        const float d = Shift() ? 10.0f : 1.0f;
        // Collects all arrows of the frame, so two keys give a diagonal and opposite keys cancel
        // to zero, in which case Nudge is not called.
        Vec2 nudge;
        if (Pressed(GLFW_KEY_LEFT, true)) nudge.x -= d;
        if (Pressed(GLFW_KEY_RIGHT, true)) nudge.x += d;
        if (Pressed(GLFW_KEY_UP, true)) nudge.y -= d;
        if (Pressed(GLFW_KEY_DOWN, true)) nudge.y += d;
        if ((nudge.x != 0 || nudge.y != 0) && Nudge(board, history, nudges, selection, nudge, glfwGetTime()))
            MarkChanged();
    }

    // Videos and animated pictures: K plays and pauses, Shift+K grabs frames, "," and "." step.
    if (plain && Pressed(GLFW_KEY_K)) {
        if (Shift()) {
            // Loops over a copy, so the loop stays valid even if grabbing a frame changes the
            // selection.
            const Selection chosen = selection;
            for (uint64_t id : chosen)
                if (const Item* it = board.Find(id); it && it->kind == ItemKind::Video) GrabVideoFrame(id);
        } else {
            ToggleSelectedPlayback();
        }
    }
    if (plain && Pressed(GLFW_KEY_COMMA, true)) StepSelectedVideos(-1);
    if (plain && Pressed(GLFW_KEY_PERIOD, true)) StepSelectedVideos(1);

    // Model views: shading, wire overlay, turntable and reset for the selected models.
    if (plain) {
        bool changed = false;
        // Keys 1 to 3 map to k from 0 to 2. The plain test keeps them apart from Ctrl with a
        // digit, which is for saved views.
        for (int k = 0; k < 3; ++k)
            if (Pressed(GLFW_KEY_1 + k)) changed |= ApplyModelView(board, selection, ShadingCommand(k));
        if (Pressed(GLFW_KEY_W)) changed |= ApplyModelView(board, selection, ModelViewCommand::Wireframe);
        if (Pressed(GLFW_KEY_T)) changed |= ApplyModelView(board, selection, ModelViewCommand::Turntable);
        if (Pressed(GLFW_KEY_R)) changed |= ApplyModelView(board, selection, ModelViewCommand::Reset);
        if (changed) MarkChanged();
    }

    // Files.
    if (Ctrl() && !Shift() && Pressed(GLFW_KEY_S)) SaveThen(nullptr);
    if (Ctrl() && Shift() && Pressed(GLFW_KEY_S)) SaveAs();
    if (Ctrl() && Pressed(GLFW_KEY_O)) OpenBoardDialog();
    if (Ctrl() && Pressed(GLFW_KEY_I)) AddFilesDialog();

    if (Ctrl() && Pressed(GLFW_KEY_0)) ZoomAt(cam, {cam.viewW * 0.5f, cam.viewH * 0.5f}, 1.0f);
    if (!Ctrl() && !Alt() && (Pressed(GLFW_KEY_F) || Pressed(GLFW_KEY_HOME))) {
        Rect r;
        bool any = false;
        if (Pressed(GLFW_KEY_F)) {
            for (uint64_t id : selection) {
                const Item* it = board.Find(id);
                if (!it) continue;
                const Rect b = ItemBounds(*it);
                // The first bounds are taken as they are; a union with the still unset r could
                // stretch the result.
                r = any ? Union(r, b) : b;
                any = true;
            }
        }
        // Reached for Home, and for F when no selected item was found. On an empty board any stays
        // false and the camera does not move.
        if (!any && !board.items.empty()) r = board.Bounds(), any = true;
        if (any) {
            CancelFlight(flight);
            FitRect(cam, r, 40 * s);
        }
    }
    if (Ctrl()) {
        for (int i = 0; i < 9; ++i) {
            // Slots count from 0, so Ctrl+1 is slot 0 and Ctrl+9 slot 8. With Shift the view is
            // saved, without it the camera flies there.
            if (!Pressed(GLFW_KEY_1 + i)) continue;
            if (Shift()) {
                // Saving a view changes the board, so it gets an undo state first and marks the
                // document changed; flying to one does neither.
                PushUndo(history, board);
                SaveViewResult saved = SaveView(board, i);
                ShowStatus(saved.message);
                MarkChanged();
            } else if (auto view = GoToViewTarget(board, i)) {
                StartFlight(flight, cam, view->x, view->y, view->zoom);
            } else {
                ShowStatus(NoViewMessage(i));
            }
        }
        const bool redo = Pressed(GLFW_KEY_Y, true) || (Shift() && Pressed(GLFW_KEY_Z, true));
        // Shift is excluded here because Ctrl+Shift+Z means redo. If undo and redo keys arrive in
        // the same frame, one step is taken and undo wins.
        const bool undo = !Shift() && Pressed(GLFW_KEY_Z, true);
        if (undo || redo) StepHistory(undo);
    }
}

}  // namespace pinwall
