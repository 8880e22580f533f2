// Pointer input on the board, each frame, handed to the camera, the selection and the editing
// commands.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>

#include "app/app.h"
#include "board/views.h"
#include "editing/commands.h"
#include "editing/comment_navigation.h"
#include "editing/model_view_commands.h"
#include "editing/model_view_controls.h"
#include "editing/palette_edits.h"
#include "formats/palette_files.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "ui/context_menu.h"
#include "ui/top_bar_layout.h"

namespace pinwall {
namespace {

// HandleBoardPointer is a chain of early returns: whatever claims the pointer first ends the
// frame's handling, so the order of the blocks is their precedence. A drag, a pan or a model view
// drag lives in tab.drag or input between frames and is served before anything new can start.
// HandleLeftPress decides what a fresh press means and may fill tab.drag; later frames advance
// that drag and finish it when the button comes up. StepHistory applies undo and redo and then
// drops state that no longer fits the board.
bool Ctrl() { return ImGui::GetIO().KeyCtrl; }
bool Shift() { return ImGui::GetIO().KeyShift; }
bool Alt() { return ImGui::GetIO().KeyAlt; }

}  // namespace

void App::FlyToNextGroup(int direction) {
    const std::vector<uint64_t> order = GroupReadingOrder(Active().board);
    if (order.empty()) {
        ShowStatus("No groups on this board yet: select references and press Ctrl+G");
        return;
    }
    const int next = NextGroupIndex(order, Active().ui.input.lastGroupId, direction);
    const Item* group = Active().board.Find(order[next]);
    if (!group) return;
    Active().ui.input.lastGroupId = group->id;
    const Camera target = FlyToItemTarget(Active().board.camera, *group, win.uiScale, ChromeInsets());
    StartFlight(Active().flight, Active().board.camera, target.x, target.y, target.zoom);
    Active().ui.input.itemLabel = GroupLabel(group->name, next + 1, static_cast<int>(order.size()));
    Active().ui.input.itemLabelTime = glfwGetTime();
}

void App::HandleBoardPointer() {
    ImGuiIO& io = ImGui::GetIO();
    // Space: pressed and released without a pan and without Ctrl or Alt flies to the next group.
    const bool space = ImGui::IsKeyDown(GLFW_KEY_SPACE) && !io.WantTextInput;
    if (space && !Active().ui.input.spaceHeld) Active().ui.input.spaceUsed = Ctrl() || Alt();
    if (!space && Active().ui.input.spaceHeld && !Active().ui.input.spaceUsed && !Active().ui.input.panning)
        FlyToNextGroup(Shift() ? -1 : 1);
    Active().ui.input.spaceHeld = space;
    Camera& cam = Active().board.camera;
    const Vec2 mouse{io.MousePos.x, io.MousePos.y};
    const bool uiHasMouse = io.WantCaptureMouse;
    Active().ui.input.rotateHover = false;
    // A crop being edited takes the pointer before anything else.
    if (HandleCropPointer(mouse, uiHasMouse)) return;

    // The window's edges resize it; the board gives way there.
    const bool maximised = Maximised();
    if (!maximised && win.window && Active().drag.kind == DragKind::None && !Active().ui.input.panning &&
        !ImGui::IsAnyItemActive()) {
        const int edges =
            ResizeEdgesAt(mouse.x, mouse.y, static_cast<float>(win.width), static_cast<float>(win.height), win.uiScale);
        if (edges != 0) {
            const bool horizontal = edges == 1 || edges == 2, vertical = edges == 4 || edges == 8;
            ImGui::SetMouseCursor(horizontal                    ? ImGuiMouseCursor_ResizeEW
                                  : vertical                    ? ImGuiMouseCursor_ResizeNS
                                  : (edges == 5 || edges == 10) ? ImGuiMouseCursor_ResizeNWSE
                                                                : ImGuiMouseCursor_ResizeNESW);
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && chrome.windowDragRequest == 0) {
                chrome.windowDragRequest = 2;
                chrome.windowDragEdges = edges;
                chrome.windowDragFrom = mouse;
            }
            return;
        }
    }

    // A model view drag acts on its model until its button is released, wherever the pointer goes.
    if (Active().ui.input.modelDrag != DragKind::None) {
        Item* m = Active().board.Find(Active().ui.input.modelDragId);
        if (!ImGui::IsMouseDown(Active().ui.input.modelDragButton) || !m) {
            Active().ui.input.modelDrag = DragKind::None;
        } else if (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) {
            const float dx = io.MouseDelta.x, dy = io.MouseDelta.y;
            if (Active().ui.input.modelDrag == DragKind::ModelOrbit) OrbitModel(*m, dx, dy);
            if (Active().ui.input.modelDrag == DragKind::ModelPan)
                PanModel(*m, dx, dy, m->rotation, std::min(std::fabs(m->w), std::fabs(m->h)) * cam.zoom);
            if (Active().ui.input.modelDrag == DragKind::ModelZoom) ZoomModelByDrag(*m, dx, dy);
        }
        return;
    }
    // With Alt, a press or the wheel over a model works its own view.
    if (Alt() && !uiHasMouse) {
        Item* hit = Active().board.Pick(CameraToBoard(cam, mouse), 6 * win.uiScale / cam.zoom);
        if (hit && hit->kind == ItemKind::Model && !hit->viewLocked) {
            const int buttons[3] = {ImGuiMouseButton_Left, ImGuiMouseButton_Middle, ImGuiMouseButton_Right};
            const DragKind kinds[3] = {DragKind::ModelOrbit, DragKind::ModelPan, DragKind::ModelZoom};
            for (int i = 0; i < 3; ++i) {
                if (!ImGui::IsMouseClicked(buttons[i])) continue;
                Active().ui.input.modelDrag = kinds[i];
                Active().ui.input.modelDragButton = buttons[i];
                Active().ui.input.modelDragId = hit->id;
                return;
            }
            if (io.MouseWheel != 0) {
                ZoomModelByWheel(*hit, io.MouseWheel);
                return;
            }
        }
    }

    // A running pan follows the pointer until its button is released.
    if (Active().ui.input.panning) {
        if (!ImGui::IsMouseDown(Active().ui.input.panButton)) {
            Active().ui.input.panning = false;
        } else if (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) {
            CancelFlight(Active().flight);
            Pan(cam, {io.MouseDelta.x, io.MouseDelta.y});
        }
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
        return;
    }
    // A running drag of items continues wherever the pointer goes, even over panels.
    if (Active().drag.kind != DragKind::None) {
        const bool snapOn = settings.snap;
        switch (Active().drag.kind) {
            case DragKind::Move:
                UpdateMove(Active().board, Active().drag, mouse, snapOn, Alt(), win.uiScale);
                break;
            case DragKind::Scale:
                UpdateScale(Active().board, Active().drag, mouse, Shift(), Ctrl(), snapOn, Alt(), win.uiScale);
                ImGui::SetMouseCursor(Active().ui.input.scaleCursor);
                break;
            case DragKind::Rotate:
                UpdateRotate(Active().board, Active().drag, mouse, Shift());
                ImGui::SetMouseCursor(ImGuiMouseCursor_None);
                break;
            case DragKind::RubberBand:
                UpdateRubberBand(Active().board, Active().selection, Active().drag, mouse, Shift());
                break;
            case DragKind::TableLine:
                if (DragTableLine(Active().board, Active().drag.tableLine, CameraToBoard(cam, mouse)))
                    Active().drag.moved = true;
                ImGui::SetMouseCursor(Active().drag.tableLine.column ? ImGuiMouseCursor_ResizeEW
                                                                     : ImGuiMouseCursor_ResizeNS);
                break;
            default:
                break;
        }
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            DragEnd end = EndDrag(Active().board, Active().history, Active().drag);
            if (end.moved) MarkChanged();
            // A click on a comment without moving it goes to the comment.
            if (const Item* pressed = end.moved ? nullptr : Active().board.Find(end.pressedId);
                pressed && IsCommentNote(*pressed))
                GoToCommentNote(pressed->id);
            for (const std::string& m : end.messages) ShowStatus(m);
            // A click on the title of a group that was already the only one selected renames it,
            // once it is clear that no double-click follows.
            if (const Item* pressed = end.moved ? nullptr : Active().board.Find(end.pressedId);
                pressed && pressed->kind == ItemKind::Group && end.pressedWasOnlySelected &&
                InGroupTitleBand(*pressed, CameraToBoard(cam, mouse))) {
                Active().ui.rename.pendingRename = pressed->id;
                Active().ui.rename.pendingRenameAt = glfwGetTime() + ImGui::GetIO().MouseDoubleClickTime + 0.1;
            }
            // A click on a swatch without moving anything copies its colour.
            if (!end.moved && Active().ui.swatchPress.paletteId) {
                const Item* p = Active().board.Find(Active().ui.swatchPress.paletteId);
                if (p && Active().ui.swatchPress.index >= 0 &&
                    Active().ui.swatchPress.index < static_cast<int>(p->colours.size())) {
                    const std::string hex = ColourHex(p->colours[static_cast<size_t>(Active().ui.swatchPress.index)]);
                    CopyTextWithStatus(hex, hex + " copied");
                }
            }
            Active().ui.swatchPress = {};
        }
        return;
    }
    // Pen, lines, arrows and the eraser take the left button; the table tool and the colour
    // picker too.
    if (HandleDrawingPointer(mouse, uiHasMouse)) return;
    if (HandleTableToolPointer(mouse, uiHasMouse)) return;
    if (tool == Tool::ColourPicker && !uiHasMouse && !Active().ui.input.spaceHeld &&
        ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        PickColourAt(mouse);
        return;
    }
    UpdateSwatchHover(mouse, uiHasMouse);
    if (uiHasMouse) return;

    // Over an inner table line the cursor shows which way it can be dragged; over a corner handle,
    // the diagonal it scales along; in a rotate zone the board draws its own rotate cursor.
    if (auto line = TableLineAt(Active().board, CameraToBoard(cam, mouse), 5 * win.uiScale / cam.zoom)) {
        ImGui::SetMouseCursor(line->column ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    } else if (const HandleHover h = HoverHandle(Active().board, Active().selection, mouse, win.uiScale);
               h.handle >= 0) {
        Active().ui.input.rotateHover = h.rotateZone;
        Active().ui.input.scaleCursor = h.resizeNwSe ? ImGuiMouseCursor_ResizeNWSE : ImGuiMouseCursor_ResizeNESW;
        ImGui::SetMouseCursor(h.rotateZone ? ImGuiMouseCursor_None : Active().ui.input.scaleCursor);
    }

    // A comment's pin: the hand, and a click goes to the comment.
    if (tool == Tool::Select && !Active().ui.input.spaceHeld) {
        uint64_t pin = PinAt(Active().comments, mouse);
        // A pin is drawn with its model: where something lies over the model, it hides the pin.
        if (pin) {
            const Item* comment = Active().board.Find(pin);
            const Item* top = Active().board.Pick(CameraToBoard(cam, mouse), 0);
            if (!comment || !top || top->id != comment->attachedTo) pin = 0;
        }
        if (pin && HoverHandle(Active().board, Active().selection, mouse, win.uiScale).handle < 0) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                GoToCommentNote(pin);
                return;
            }
        }
    }
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !Active().ui.input.spaceHeld) {
        if (tool == Tool::Select && HandleSwatchPress(mouse)) return;
        Active().ui.swatchPress = tool == Tool::Select ? Active().ui.swatch : SwatchHover{};
        HandleLeftPress(mouse);
        if (Active().drag.kind != DragKind::None) return;
    }

    if (io.MouseWheel != 0) {
        CancelFlight(Active().flight);
        ZoomAt(cam, mouse, cam.zoom * std::pow(1.15f, io.MouseWheel));
    }
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Middle) ||
        (Active().ui.input.spaceHeld && ImGui::IsMouseClicked(ImGuiMouseButton_Left))) {
        Active().ui.input.panning = true;
        Active().ui.input.panButton =
            ImGui::IsMouseClicked(ImGuiMouseButton_Middle) ? ImGuiMouseButton_Middle : ImGuiMouseButton_Left;
        Active().ui.input.spaceUsed = Active().ui.input.spaceUsed || Active().ui.input.spaceHeld;
        return;
    }
    // The right button moves the window once it travels more than 4 window units (it pans a
    // maximised window); a click without travel opens the context menu.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        Active().ui.input.rightPressed = true;
        Active().ui.input.rightPress = mouse;
    }
    if (Active().ui.input.rightPressed) {
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Right)) {
            Active().ui.input.rightPressed = false;
            const float s = win.uiScale;
            const Item* hit = Active().board.Pick(CameraToBoard(Active().board.camera, Active().ui.input.rightPress),
                                                  6 * s / Active().board.camera.zoom);
            OpenContextMenu(Active().ui.menu, Active().selection, Active().ui.input.rightPress, hit);
            // A swatch under the pointer makes its colour the menu's target.
            const SwatchHit sw =
                SwatchAt(Active().board, CameraToBoard(Active().board.camera, Active().ui.input.rightPress),
                         Active().board.camera.zoom, s);
            Active().ui.menu.colourPalette = sw.paletteId;
            Active().ui.menu.colourIndex = sw.paletteId ? sw.index : -1;
            RequestRedraw();
        } else if (std::fabs(mouse.x - Active().ui.input.rightPress.x) +
                       std::fabs(mouse.y - Active().ui.input.rightPress.y) >
                   4) {
            Active().ui.input.rightPressed = false;
            if (!maximised && !ScreenshotMode() && win.window) {
                StartWindowDrag(0, 4, false, Active().ui.input.rightPress);
            } else {
                Active().ui.input.panning = true;
                Active().ui.input.panButton = ImGuiMouseButton_Right;
            }
        }
    }
}

void App::StepHistory(bool undo) {
    const UndoResult r = undo ? Undo(Active().history, Active().board) : Redo(Active().history, Active().board);
    if (!r.changed) {
        ShowStatus(r.message);
        return;
    }
    Active().glides.clear();
    std::erase_if(Active().selection, [&](uint64_t id) { return Active().board.Find(id) == nullptr; });
    MarkChanged();
}

void App::HandleLeftPress(Vec2 mouse) {
    const float s = win.uiScale;
    Item* hit = Active().board.Pick(CameraToBoard(Active().board.camera, mouse), 6 * s / Active().board.camera.zoom);
    // A double-click on empty board adds a note there.
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !hit && tool == Tool::Select) {
        AddNoteAt(mouse);
        return;
    }
    // A double-click on a group's title band renames the group in place (and a slow second click
    // waiting to rename it has come too late).
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) Active().ui.rename.pendingRename = 0;
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && tool == Tool::Select) {
        const Vec2 p = CameraToBoard(Active().board.camera, mouse);
        for (auto it = Active().board.items.rbegin(); it != Active().board.items.rend(); ++it) {
            const Item& g = **it;
            if (g.kind != ItemKind::Group || g.hidden) continue;
            if (InGroupTitleBand(g, p)) {
                Active().selection = {g.id};
                StartGroupRename(g.id);
                return;
            }
        }
    }
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && hit) {
        switch (hit->kind) {
            case ItemKind::Note:
                EditNote(hit->id);
                return;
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
        if (hit->kind != ItemKind::Note && hit->kind != ItemKind::Video) {
            CancelFlight(Active().flight);
            FitRect(Active().board.camera, ItemBounds(*hit), 24 * s, ChromeInsets());
            return;
        }
    }
    // The pin button in the bottom-left corner of the reference under the pointer.
    if (hit && std::fabs(hit->rotation) <= 1e-4f && !hit->hidden &&
        (hit->kind == ItemKind::Picture || hit->kind == ItemKind::Model || hit->kind == ItemKind::Note ||
         hit->kind == ItemKind::Video)) {
        const float w = hit->w * Active().board.camera.zoom, h = hit->h * Active().board.camera.zoom;
        const Vec2 bottomLeft = CameraToWindow(Active().board.camera, {hit->x, hit->y + hit->h});
        const float cx = bottomLeft.x + 24 * s, cy = bottomLeft.y - 24 * s;
        if (w >= 90 * s && h >= 60 * s && std::fabs(mouse.x - cx) <= 14 * s && std::fabs(mouse.y - cy) <= 14 * s) {
            PushUndo(Active().history, Active().board);
            hit->pinned = !hit->pinned;
            ShowStatus(hit->pinned ? "Pinned: it stays where it is" : "Unpinned");
            MarkChanged();
            return;
        }
    }
    // An inner line of a table under the pointer: drag it.
    if (auto line = TableLineAt(Active().board, CameraToBoard(Active().board.camera, mouse),
                                5 * s / Active().board.camera.zoom)) {
        PushUndo(Active().history, Active().board);
        Active().drag = DragState{};
        Active().drag.kind = DragKind::TableLine;
        Active().drag.press = mouse;
        Active().drag.tableLine = *line;
        return;
    }
    const HandleHover handle = HoverHandle(Active().board, Active().selection, mouse, s);
    if (handle.handle >= 0) {
        if (handle.rotateZone)
            BeginRotate(Active().board, Active().history, Active().selection, Active().drag, handle.handle, mouse);
        else
            BeginScale(Active().board, Active().history, Active().selection, Active().drag, handle.handle, mouse);
        return;
    }
    if (hit) {
        PressOnItem(Active().board, Active().history, Active().selection, Active().drag, hit->id, mouse,
                    Shift() || Ctrl());
        return;
    }
    BeginRubberBand(Active().selection, Active().drag, mouse, Shift());
}

}  // namespace pinwall
