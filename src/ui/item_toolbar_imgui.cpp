#include <algorithm>
#include <string>

#include "ui/icons.h"
#include "ui/item_toolbar.h"
#include "ui/organise_toolbars.h"
#include "ui/theme.h"
#include "ui/widget_paint.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

constexpr const char* kNavigationHelp =
    "3D navigation (any model, any tool)\n\nAlt + left drag  \xE2\x80\x94  orbit\nAlt + middle drag  \xE2\x80\x94  "
    "pan\n"
    "Alt + right drag / Alt + wheel  \xE2\x80\x94  zoom\nDouble-click / {reset-view}  \xE2\x80\x94  reset the view";

// Keeps the next control on the same line with no gap; without it ImGui would start a new line.
void Next() { ImGui::SameLine(0, 0); }

void ModelControls(const UiContext& ui, const Item& model, ToolbarAction& act) {
    static constexpr const char* kLabels[3] = {"Lit", "Clay", "Normals"};
    static constexpr const char* kTips[3] = {"Textures and materials  ({lit})",
                                             "Clean clay shading to read the form  ({clay})",
                                             "Normal directions  ({normals})"};
    static constexpr ImWchar kIcons[3] = {icon::kSun, icon::kCircle, icon::kAxis3d};
    static constexpr CommandId kShading[3] = {CommandId::Lit, CommandId::Clay, CommandId::Normals};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) ImGui::SameLine(0, 4 * ui.s);
        if (TextButton(ui, kLabels[k], kIcons[k], model.shading == k)) Ask(act, kShading[k]);
        Tooltip(ui, kTips[k]);
    }
    Next();
    ToolbarSeparator(ui);
    Next();
    if (IconButton(ui, icon::kGrid, "wire", model.wireframe)) Ask(act, CommandId::Wireframe);
    Tooltip(ui, "Wireframe  ({wireframe})");
    Next();
    if (IconButton(ui, icon::kRotate3d, "turntable", model.turntable)) Ask(act, CommandId::Turntable);
    Tooltip(ui, "Turntable  ({turntable})");
    Next();
    if (IconButton(ui, icon::kRotateCcw, "reset", false, !model.viewLocked)) Ask(act, CommandId::ResetView);
    Tooltip(ui, "Reset view  ({reset-view} or double-click)");
    Next();
    if (IconButton(ui, model.viewLocked ? icon::kLock : icon::kLockOpen, "lock", model.viewLocked))
        Ask(act, CommandId::LockView);
    Tooltip(ui, model.viewLocked ? "3D view locked: click to allow orbit, pan and zoom again"
                                 : "Lock the 3D view: no orbit, pan or zoom inside the card");
    Next();
    ToolbarSeparator(ui);
    Next();
    // Help rather than a button: the navigation shows while the pointer rests on the icon.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float side = ImGui::GetFrameHeight();
    ImGui::Dummy({side, side});
    IconGlyph(ui, ImGui::GetWindowDrawList(), icon::kInfo, {at.x + 0.5f * side, at.y + 0.5f * side},
              ToU32(colours::kSecondaryText), 16);
    Tooltip(ui, kNavigationHelp);
}

void VideoControls(const UiContext& ui, const ToolbarView& view, ToolbarAction& act) {
    if (IconButton(ui, icon::kStepBack, "previous", false, view.canPlay)) Ask(act, CommandId::PreviousFrame);
    Tooltip(ui, "Previous frame  ({previous-frame})");
    Next();
    if (IconButton(ui, view.playing ? icon::kPause : icon::kPlay, "play", false, view.canPlay))
        Ask(act, CommandId::PlayPause);
    Tooltip(ui, "Play / pause  ({play-pause} or double-click)");
    Next();
    if (IconButton(ui, icon::kStepForward, "next", false, view.canPlay)) Ask(act, CommandId::NextFrame);
    Tooltip(ui, "Next frame  ({next-frame})");
    ImGui::SameLine(0, 4 * ui.s);
    const float duration = std::max(0.01f, static_cast<float>(view.duration));
    float position = std::clamp(static_cast<float>(view.position), 0.0f, duration);
    if (ThinSlider(ui, "seek", position, 0, duration, 220) && view.canPlay)
        Ask(act, CommandId::Seek, {.number = position});
    ImGui::SameLine(0, 6 * ui.s);
    const std::string time = PlayTimeLabel(view.position) + " / " + PlayTimeLabel(view.duration);
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ToU32(colours::kSecondaryText));
    ImGui::TextUnformatted(time.c_str());
    ImGui::PopStyleColor();
    ImGui::SameLine(0, 4 * ui.s);
    ToolbarSeparator(ui);
    Next();
    if (TextButton(ui, "Frame", icon::kImageDown)) Ask(act, CommandId::GrabFrame);
    Tooltip(ui,
            "Grab this frame as a picture next to the video  ({grab-frame})\nScrub to another moment and grab again");
    Next();
    if (IconButton(ui, icon::kCrop, "crop")) Ask(act, CommandId::Crop);
    Tooltip(ui, "Crop the video  ({crop})");
    Next();
    if (IconButton(ui, icon::kPipette, "pick")) Ask(act, CommandId::PickColour);
    Tooltip(ui, "Pick colours from the frame  ({pick-colour})");
    Next();
    if (IconButton(ui, icon::kWand, "extract")) Ask(act, CommandId::ExtractPaletteFrame);
    Tooltip(ui, "Extract the main colours of the current frame");
}

void OpacityControl(const UiContext& ui, const ToolbarView& view, ToolbarAction& act) {
    Next();
    ToolbarSeparator(ui);
    Next();
    float opacity = view.item->opacity;
    bool first = false;
    if (OpacitySlider(ui, opacity, first, view.opacityTip.c_str()))
        Ask(act, CommandId::SetOpacity, {.number = opacity, .firstChange = first});
}

}  // namespace

ToolbarAction DrawItemToolbar(const UiContext& ui, ToolbarState& state, const ToolbarView& view, const Rect& selection,
                              float windowW, float windowH) {
    ToolbarAction act;
    if (view.kind == ToolbarKind::None || !view.item) {
        state.held = false;
        return act;
    }
    const Vec2 at = KeepHeldToolbar(
        state, PlaceItemToolbar(selection, state.lastWidth, state.lastHeight, windowW, windowH, ui.s), view.item->id);
    ImGui::SetNextWindowPos({at.x, at.y});
    ImGui::SetNextWindowBgAlpha(0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin("##itemtoolbar", nullptr, flags)) {
        PaintWindowPanel(ui, PanelStyle::Bar, 0);
        switch (view.kind) {
            case ToolbarKind::Model:
                ModelControls(ui, *view.item, act);
                OpacityControl(ui, view, act);
                break;
            case ToolbarKind::Video:
                VideoControls(ui, view, act);
                OpacityControl(ui, view, act);
                break;
            case ToolbarKind::Picture:
                if (view.animated) {
                    if (IconButton(ui, view.playing ? icon::kPause : icon::kPlay, "play"))
                        Ask(act, CommandId::PlayPause);
                    Tooltip(ui, "Play / pause the GIF  ({play-pause} or double-click)");
                    Next();
                    ToolbarSeparator(ui);
                    Next();
                }
                PictureColourControls(ui, view, act);
                OpacityControl(ui, view, act);
                break;
            case ToolbarKind::Selection:
                SelectionControls(ui, act);
                break;
            case ToolbarKind::Group:
                GroupControls(ui, view, act);
                break;
            case ToolbarKind::Table:
                TableControls(ui, *view.item, act);
                break;
            case ToolbarKind::Palette:
                PaletteControls(ui, *view.item, act);
                break;
            case ToolbarKind::Note:
                DrawNoteControls(ui, *view.item, view.note, act);
                break;
            case ToolbarKind::None:
                break;
        }
        // The bar is placed by its last measured size: a new size places it again at once.
        const ImVec2 size = ImGui::GetWindowSize();
        if (size.x != state.lastWidth || size.y != state.lastHeight) RequestFrameAt(ui, ui.now);
        state.lastWidth = size.x;
        state.lastHeight = size.y;
        state.held =
            ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByPopup) ||
            ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
        state.heldItem = view.item->id;
        state.heldAt = at;
    } else {
        state.held = false;
    }
    ImGui::End();
    return act;
}

}  // namespace pinwall
