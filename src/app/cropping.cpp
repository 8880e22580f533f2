// Cropping in the frame: starting, the pointer while the crop frame is up, applying or cancelling,
// and the crop bar in place of the item toolbar.
#include <imgui.h>

#include <algorithm>

#include "app/app.h"
#include "ui/crop_bar.h"
#include "ui/widgets.h"

namespace pinwall {

void App::StartCropping(uint64_t itemId) {
    const CropStartResult r = StartCrop(tab.board, tab.history, tab.selection, tab.ui.crop, itemId, chrome.pinned);
    if (r.changed) MarkChanged();
    if (!r.started) return;
    SetTool(Tool::Select);
    ShowStatus(r.message);
    RequestRedraw();
}

void App::FinishCrop(bool apply) {
    if (!Cropping(tab.ui.crop)) return;
    if (apply) {
        const EditResult r = ApplyCrop(tab.board, tab.history, tab.selection, tab.ui.crop);
        if (r.changed) MarkChanged();
    } else {
        CancelCrop(tab.board, tab.selection, tab.ui.crop);
    }
    RequestRedraw();
}

bool App::HandleCropPointer(Vec2 mouse, bool uiHasMouse) {
    if (!Cropping(tab.ui.crop)) return false;
    if (EndCropIfGone(tab.board, tab.ui.crop)) return false;
    auto cursor = [](CropCursor c) {
        switch (c) {
            case CropCursor::Move:
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
                break;
            case CropCursor::ResizeHorizontal:
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
                break;
            case CropCursor::ResizeVertical:
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
                break;
            case CropCursor::ResizeNwSe:
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
                break;
            case CropCursor::ResizeNeSw:
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNESW);
                break;
            case CropCursor::Arrow:
                break;
        }
    };
    if (tab.ui.crop.handle != kCropNoHandle) {
        // The drag follows the pointer to where it is now, also when the button came up in the
        // same frame.
        RequestRedraw();
        UpdateCropDrag(tab.board, tab.ui.crop, mouse);
        cursor(CropCursorFor(tab.board, tab.ui.crop, tab.ui.crop.handle));
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) EndCropDrag(tab.ui.crop);
        return true;
    }
    if (uiHasMouse) return false;
    const int hover = CropHandleAt(tab.board, tab.ui.crop, mouse, win.uiScale);
    cursor(CropCursorFor(tab.board, tab.ui.crop, hover));
    if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left) || tab.ui.input.spaceHeld) return false;
    const CropPressResult r = PressCrop(tab.board, tab.history, tab.selection, tab.ui.crop, mouse, win.uiScale,
                                        ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left));
    if (r.changed) MarkChanged();
    RequestRedraw();
    // A press outside applied the crop and is used up: it selects nothing else.
    return true;
}

void App::DrawCropBar(const UiContext& ui) {
    const Item* it = tab.board.Find(tab.ui.crop.item);
    if (!it) return;
    const SelectionBox box = CropBoxFor(*it, tab.ui.crop.rect);
    Rect onScreen{1e9f, 1e9f, -1e9f, -1e9f};
    for (int corner = 0; corner < 4; ++corner) {
        const Vec2 p = CameraToWindow(tab.board.camera, SelectionBoxCorner(box, corner));
        onScreen = {std::min(onScreen.x0, p.x), std::min(onScreen.y0, p.y), std::max(onScreen.x1, p.x),
                    std::max(onScreen.y1, p.y)};
    }
    const CropBarAction act = pinwall::DrawCropBar(ui, CropSizeText(tab.ui.crop.rect, TexturePixelSize(*it)), onScreen,
                                                   static_cast<float>(win.width), static_cast<float>(win.height));
    if (act.wholePicture) CropWholePicture(tab.ui.crop);
    if (act.cancel) FinishCrop(false);
    if (act.apply) FinishCrop(true);
}

}  // namespace pinwall
