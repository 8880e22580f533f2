#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <cstdio>

#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/views_panel.h"

namespace pinwall {

ViewsPanelAction DrawViewsPanel(const UiContext& ui, Board& board, float railWidth) {
    ViewsPanelAction act;
    const float s = ui.s;
    ImGui::SetNextWindowPos({12 * s + railWidth, 52 * s});
    ImGui::SetNextWindowSize({300 * s, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {12 * s, 10 * s});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{0, 0, 0, 0});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;
    if (ImGui::Begin("##views", nullptr, flags)) {
        PaintWindowPanel(ui, PanelStyle::Popup, 3);
        ImGui::PushFont(UiFont(*ui.fonts, 15, true));
        ImGui::TextUnformatted("Views");
        ImGui::PopFont();
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 28 * s);
        if (IconButton(ui, icon::kClose, "##close", false, true, 28)) act.close = true;
        ImGui::Dummy({0, 4 * s});
        ImGui::PushFont(UiFont(*ui.fonts, 13.5f));
        if (board.views.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{colours::kSecondaryText.r, colours::kSecondaryText.g,
                                                        colours::kSecondaryText.b, 1});
            ImGui::TextUnformatted("Save camera positions and jump\nbetween them: overview, details...");
            ImGui::PopStyleColor();
        }
        for (size_t i = 0; i < board.views.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            const int slot = static_cast<int>(i) + 1;
            if (IconButton(ui, icon::kEye, "##go")) act.goTo = static_cast<int>(i);
            char tip[48];
            if (slot <= 9)
                std::snprintf(tip, sizeof tip, "Go  ({go-to-view-%d})", slot);
            else
                std::snprintf(tip, sizeof tip, "Go");
            Tooltip(ui, tip);
            ImGui::SameLine();
            ImGui::SetNextItemWidth(130 * s);
            if (ImGui::InputText("##name", &board.views[i].name)) act.renamed = true;
            ImGui::SameLine();
            char command[32] = "";
            if (slot <= 9) std::snprintf(command, sizeof command, "{go-to-view-%d}", slot);
            const std::string shortcut = ExpandTooltipKeys(command);
            ImGui::AlignTextToFramePadding();
            ImGui::PushStyleColor(ImGuiCol_Text,
                                  ImVec4{colours::kDimText.r, colours::kDimText.g, colours::kDimText.b, 1});
            ImGui::TextUnformatted(shortcut.empty() ? "      " : shortcut.c_str());
            ImGui::PopStyleColor();
            ImGui::SameLine();
            if (IconButton(ui, icon::kRefresh, "##update")) act.save = static_cast<int>(i);
            Tooltip(ui, "Replace with the current view");
            ImGui::SameLine();
            if (IconButton(ui, icon::kTrash, "##delete")) act.remove = static_cast<int>(i);
            ImGui::PopID();
        }
        ImGui::Dummy({0, 4 * s});
        if (TextButton(ui, "Save current view", icon::kPlus)) act.save = -1;
        Tooltip(ui, "{save-view} saves into a slot");
        ImGui::PopFont();
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    return act;
}

bool DrawZoomReadout(const UiContext& ui, const Board& board) {
    if (board.items.empty()) return false;
    const float s = ui.s;
    ImGui::SetNextWindowPos({board.camera.viewW - 10 * s, board.camera.viewH - 10 * s}, 0, {1, 1});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{0, 0, 0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    bool clicked = false;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("##zoom", nullptr, flags)) {
        char text[32];
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::lround(board.camera.zoom * 100)));
        ImGui::PushFont(UiFont(*ui.fonts, 12.5f, true));
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4{0, 0, 0, 0});
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4{1, 1, 1, 0.07f});
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4{1, 1, 1, 0.1f});
        ImGui::PushStyleColor(
            ImGuiCol_Text, ImVec4{colours::kSecondaryText.r, colours::kSecondaryText.g, colours::kSecondaryText.b, 1});
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {8 * s, 4 * s});
        clicked = ImGui::Button(text);
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(4);
        ImGui::PopFont();
        Tooltip(ui, "Click for 100%  ({actual-size})");
    }
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    return clicked;
}

}  // namespace pinwall
