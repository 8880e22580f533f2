#include <imgui.h>

#include "ui/help_and_about.h"
#include "ui/theme.h"

namespace pinwall {
namespace {

struct Row {
    const char* keys;
    const char* meaning;
};

const Row kBoard[] = {
    {"Drag files / Ctrl+V", "Add images, GIFs, videos, models"},
    {"Wheel", "Zoom"},
    {"Middle drag / Space+drag", "Pan the board"},
    {"Right drag", "Move the window"},
    {"Right-click", "Menu"},
    {"F  /  Home", "Fit selection  /  fit all"},
    {"Ctrl+1..9", "Jump to a saved view"},
    {"Ctrl+Shift+1..9", "Save the view in that slot"},
    {"Ctrl+Z  /  Ctrl+Shift+Z", "Undo  /  redo"},
    {"Ctrl+L", "Board library"},
    {"Ctrl+N / Ctrl+W", "New tab / close tab"},
    {"Tab / Ctrl+Tab", "Next tab (Shift: previous)"},
    {"Space", "Fly to the next group (Shift: previous)"},
    {"Mouse at the right edge", "List of groups"},
    {"Ctrl+T / pin button", "On top, clicks go through"},
};
const Row kItems[] = {
    {"Click / Shift+click", "Select / add to selection"},
    {"Drag a corner", "Scale  (Shift from centre, Ctrl free)"},
    {"Drag just outside a corner", "Rotate  (Shift snaps 15\xC2\xB0)"},
    {"Alt while dragging", "No snapping"},
    {"[  ]  /  H  V", "Rotate 15\xC2\xB0  /  flip"},
    {"Ctrl+C  X  V  D", "Copy, cut, paste, duplicate"},
    {"Ctrl+G  /  Ctrl+Shift+G", "Group  /  ungroup"},
    {"Ctrl+Shift+A", "Arrange as tidy rows"},
    {"Pin (bottom-left on hover)", "Keep a reference in place"},
    {"Right-click > Move to group", "Into a group, or a new one"},
    {"Right-click > Export", "The files, into a folder"},
    {"Right-click > Normalize", "Same height / width / size"},
    {"C", "Crop a picture or video (Enter applies)"},
};
const Row kDraw[] = {
    {"D  L  A  E", "Pen, line, arrow, eraser"},
    {"Hover a draw tool", "Variants: arrows, dashed, dotted"},
    {"Alt on release", "Keep a rough shape as drawn"},
    {"Tick / two crossing lines", "Green check / red X"},
    {"N  /  double-click", "New note  /  edit"},
    {"I", "Colour picker \xE2\x86\x92 palette"},
    {"Click a swatch / its x", "Copy HEX / remove colour"},
};
const Row kModels[] = {
    {"Alt + left drag", "Orbit  (any model, any tool)"},
    {"Alt + middle drag", "Pan"},
    {"Alt + right drag / wheel", "Zoom"},
    {"1 2 3  W T R", "Shading, wire, turntable, reset (selected or under the cursor)"},
    {"D / L / A inside a model", "Comment for this view (Shift: plain)"},
    {"Click callout or pin", "Fly back to that comment"},
    {"Tab / Shift+Tab", "Next / previous comment (model selected)"},
    {"Draw inside a comment", "Adds to that comment"},
    {"K / double-click video", "Play / pause"},
    {"Shift+K", "Grab the frame as a picture"},
    {",  /  .", "Previous / next video frame"},
};
const Row kFile[] = {
    {"Ctrl+N / Ctrl+O", "New / open (.wall, PureRef .pur)"},
    {"Ctrl+S / Ctrl+Shift+S", "Save / save as  (.wall)"},
    {"Ctrl+I", "Add files"},
};

template <size_t N>
void Section(const UiContext& ui, const char* title, const Row (&rows)[N]) {
    const float s = ui.s;
    ImGui::PushFont(UiFont(*ui.fonts, 13.5f, true));
    ImGui::TextUnformatted(title);
    ImGui::PopFont();
    ImGui::Dummy({0, 2 * s});
    if (ImGui::BeginTable(title, 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableSetupColumn("keys", ImGuiTableColumnFlags_WidthFixed, 180 * s);
        ImGui::TableSetupColumn("meaning", ImGuiTableColumnFlags_WidthFixed);
        const Rgba sec = colours::kSecondaryText;
        for (const Row& r : rows) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextColored({sec.r, sec.g, sec.b, 1}, "%s", r.keys);
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(r.meaning);
        }
        ImGui::EndTable();
    }
    ImGui::Dummy({0, 6 * s});
}

}  // namespace

bool DrawHelpOverlay(const UiContext& ui, float W, float H) {
    const float s = ui.s;
    bool open = true;
    ImGui::SetNextWindowPos({W * 0.5f, H * 0.5f + 20 * s}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {22 * s, 18 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {0, 1.5f * s});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{0, 0, 0, 0});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoScrollbar;
    if (ImGui::Begin("##help", nullptr, flags)) {
        PaintWindowPanel(ui, PanelStyle::Popup, 3);
        ImGui::PushFont(UiFont(*ui.fonts, 13.5f));
        ImGui::BeginGroup();
        Section(ui, "Board", kBoard);
        Section(ui, "Items", kItems);
        ImGui::EndGroup();
        ImGui::SameLine(0, 30 * s);
        ImGui::BeginGroup();
        Section(ui, "Draw, notes, tables", kDraw);
        Section(ui, "3D models & video", kModels);
        Section(ui, "File", kFile);
        ImGui::EndGroup();
        const Rgba sec = colours::kSecondaryText;
        ImGui::TextColored({sec.r, sec.g, sec.b, 1}, "Press F1 or Esc to close");
        ImGui::PopFont();
        // A click that lands on no interface window closes the overlay.
        if ((ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)) &&
            !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow))
            open = false;
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    return open;
}

}  // namespace pinwall
