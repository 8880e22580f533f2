/*
 * Draws the shortcut overlay as one centred window that sizes itself to its contents.
 * DrawHelpOverlay lays the sections out in columns made of ImGui groups, and Section draws each as
 * a bold title over a table of keys and meanings. Nothing is kept between frames: the result tells
 * the caller whether to go on showing it. The keys named in the closing line are not read here,
 * only clicks are.
 */
#include <imgui.h>

#include "ui/help_and_about.h"
#include "ui/theme.h"

namespace pinwall {
namespace {

void Section(const UiContext& ui, const HelpSection& section) {
    const char* title = section.title.c_str();
    const float s = ui.s;
    ImGui::PushFont(UiFont(*ui.fonts, 13.5f, true));
    ImGui::TextUnformatted(title);
    ImGui::PopFont();
    ImGui::Dummy({0, 2 * s});
    // The title doubles as the table's id. EndTable may be called only when BeginTable returned
    // true.
    if (ImGui::BeginTable(title, 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableSetupColumn("keys", ImGuiTableColumnFlags_WidthFixed, 180 * s);
        ImGui::TableSetupColumn("meaning", ImGuiTableColumnFlags_WidthFixed);
        const Rgba sec = colours::kSecondaryText;
        for (const HelpRow& r : section.rows) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // The text goes through "%s" so that a percent sign among the keys is not read as a
            // format.
            ImGui::TextColored({sec.r, sec.g, sec.b, 1}, "%s", r.keys.c_str());
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(r.meaning.c_str());
        }
        ImGui::EndTable();
    }
    ImGui::Dummy({0, 6 * s});
}

}  // namespace

bool DrawHelpOverlay(const UiContext& ui, const std::vector<HelpSection>& sections, float W, float H) {
    const float s = ui.s;
    bool open = true;
    // The pivot of one half centres the window on the point, 20 s below the middle, whatever size
    // it takes.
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
        // A group is always open inside the loop, so a new column closes one and opens the next
        // beside it, and the EndGroup after the loop closes the last.
        ImGui::BeginGroup();
        for (const HelpSection& section : sections) {
            if (section.newColumn) {
                ImGui::EndGroup();
                ImGui::SameLine(0, 30 * s);
                ImGui::BeginGroup();
            }
            Section(ui, section);
        }
        ImGui::EndGroup();
        const Rgba sec = colours::kSecondaryText;
        // Comes after the last group, hence below the tallest column.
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
