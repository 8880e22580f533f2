// Cropping in the frame: starting, the pointer while the crop frame is up, applying or cancelling,
// and the crop bar in place of the item toolbar.
#include <imgui.h>

#include <algorithm>

#include "app/app.h"
#include "app/command_table.h"
#include "ui/crop_bar.h"
#include "ui/widgets.h"

namespace pinwall {

void App::StartCropping(uint64_t itemId) {
    const CropStartResult r =
        StartCrop(Active().board, Active().history, Active().selection, Active().ui.crop, itemId, chrome.pinned);
    if (r.changed) MarkChanged();
    if (!r.started) return;
    SetTool(Tool::Select);
    ShowStatus(r.message);
    RequestRedraw();
}

void App::FinishCrop(bool apply) {
    if (!Cropping(Active().ui.crop)) return;
    if (apply) {
        const EditResult r = ApplyCrop(Active().board, Active().history, Active().selection, Active().ui.crop);
        if (r.changed) MarkChanged();
    } else {
        CancelCrop(Active().board, Active().selection, Active().ui.crop);
    }
    RequestRedraw();
}

bool App::HandleCropPointer(Vec2 mouse, bool uiHasMouse) {
    if (!Cropping(Active().ui.crop)) return false;
    if (EndCropIfGone(Active().board, Active().ui.crop)) return false;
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
    if (Active().ui.crop.handle != kCropNoHandle) {
        // The drag follows the pointer to where it is now, also when the button came up in the
        // same frame.
        RequestRedraw();
        UpdateCropDrag(Active().board, Active().ui.crop, mouse);
        cursor(CropCursorFor(Active().board, Active().ui.crop, Active().ui.crop.handle));
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) EndCropDrag(Active().ui.crop);
        return true;
    }
    if (uiHasMouse) return false;
    const int hover = CropHandleAt(Active().board, Active().ui.crop, mouse, win.uiScale);
    cursor(CropCursorFor(Active().board, Active().ui.crop, hover));
    if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left) || Active().ui.input.spaceHeld) return false;
    const CropPressResult r = PressCrop(Active().board, Active().history, Active().selection, Active().ui.crop, mouse,
                                        win.uiScale, ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left));
    if (r.changed) MarkChanged();
    RequestRedraw();
    // A press outside applied the crop and is used up: it selects nothing else.
    return true;
}

void App::DrawCropBar(const UiContext& ui) {
    const Item* it = Active().board.Find(Active().ui.crop.item);
    if (!it) return;
    const SelectionBox box = CropBoxFor(*it, Active().ui.crop.rect);
    Rect onScreen{1e9f, 1e9f, -1e9f, -1e9f};
    for (int corner = 0; corner < 4; ++corner) {
        const Vec2 p = CameraToWindow(Active().board.camera, SelectionBoxCorner(box, corner));
        onScreen = {std::min(onScreen.x0, p.x), std::min(onScreen.y0, p.y), std::max(onScreen.x1, p.x),
                    std::max(onScreen.y1, p.y)};
    }
    const CropBarAction act =
        pinwall::DrawCropBar(ui, CropSizeText(Active().ui.crop.rect, TexturePixelSize(*it)), onScreen,
                             static_cast<float>(win.width), static_cast<float>(win.height));
    if (act.wholePicture) RunCommand(*this, CommandId::CropWholePicture);
    if (act.cancel) RunCommand(*this, CommandId::CancelCrop);
    if (act.apply) RunCommand(*this, CommandId::ApplyCrop);
}

}  // namespace pinwall
