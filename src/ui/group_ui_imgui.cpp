#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/group_ui.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widget_paint.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

using namespace paint;

// The name shortened from its end, with "...", until it fits the width.
std::string Fitted(ImFont* font, const std::string& name, float width) {
    if (TextWidth(font, name.c_str()) <= width) return name;
    std::string cut = name;
    while (!cut.empty()) {
        cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
        if (!cut.empty()) cut.pop_back();  // the lead byte of a cut character, or one more byte
        std::string tried = cut + "...";
        if (TextWidth(font, tried.c_str()) <= width) return tried;
    }
    return "...";
}

}  // namespace

uint64_t DrawGroupNavigator(const UiContext& ui, const std::vector<NavigatorRow>& rows, uint64_t current, float fade,
                            Vec2 mouse, float windowW, float windowH, bool& hovered) {
    const float s = ui.s;
    hovered = false;
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    const float fromEdge = windowW - mouse.x;
    if (fade <= 0 && fromEdge >= 0 && fromEdge <= 180 * s && mouse.y >= 48 * s) {
        const float y = std::clamp(mouse.y, 90 * s, windowH - 90 * s);
        const float a = (1 - fade) * 0.75f * std::clamp((mouse.x - (windowW - 180 * s)) / (110 * s), 0.0f, 1.0f);
        fg->AddRectFilled({windowW - 6 * s, y - 34 * s}, {windowW - 2 * s, y + 34 * s},
                          ToU32(WithAlpha(colours::kAccent, a)), 2 * s);
    }
    if (fade <= 0) return 0;
    const float width = 260 * s;
    const float listH = std::min(windowH - 200 * s, rows.size() * 34 * s + 4 * s);
    const float panelH = listH + 8 * s * 2 + 20 * s + 6 * s;
    const float left = windowW - 12 * s - width + (1 - fade) * 36 * s;
    const float top = 48 * s + std::max(0.0f, (windowH - 48 * s - panelH) * 0.5f);
    ImGui::SetNextWindowPos({left, top});
    ImGui::SetNextWindowSize({width, 0});
    ImGui::SetNextWindowBgAlpha(0);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, fade);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {10 * s, 8 * s});
    uint64_t clicked = 0;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin("##groupnavigator", nullptr, flags)) {
        // It slides in over the library and settings windows, not behind them.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        PaintWindowPanel(ui, PanelStyle::Bar, 2);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImFont* bold = Font(ui, 13.5f, true);
        ImFont* regular = Font(ui, 13.5f);
        ImFont* small = Font(ui, 12);
        const ImVec2 head = ImGui::GetCursorScreenPos();
        const float inner = width - 20 * s;
        Text(dl, bold, head, colours::kBrightText, "Groups");
        const std::string count = std::to_string(rows.size());
        Text(dl, small, {head.x + TextWidth(bold, "Groups") + 8 * s, head.y + 1 * s}, colours::kDimText, count.c_str());
        Text(dl, small, {head.x + inner - TextWidth(small, "Space"), head.y + 1 * s}, colours::kDimText, "Space");
        ImGui::Dummy({inner, 20 * s + 6 * s});
        ImGui::BeginChild("##grouplist", {inner, listH}, false, ImGuiWindowFlags_NoBackground);
        for (const NavigatorRow& row : rows) {
            ImGui::PushID(static_cast<int>(row.id));
            const ImVec2 at = ImGui::GetCursorScreenPos();
            if (ImGui::InvisibleButton("##row", {ImGui::GetContentRegionAvail().x, 34 * s})) clicked = row.id;
            const bool over = ImGui::IsItemHovered();
            if (over) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            const float rw = ImGui::GetItemRectSize().x;
            ImDrawList* ldl = ImGui::GetWindowDrawList();
            if (row.id == current)
                ldl->AddRectFilled(at, {at.x + rw, at.y + 34 * s}, ToU32(WithAlpha(colours::kAccent, 0.16f)), 7 * s);
            if (over) ldl->AddRectFilled(at, {at.x + rw, at.y + 34 * s}, ToU32(White(0.07f)), 7 * s);
            const Rgba c = row.colour;
            const Rgba chip{std::min(1.0f, c.r * 1.7f + 0.12f), std::min(1.0f, c.g * 1.7f + 0.12f),
                            std::min(1.0f, c.b * 1.7f + 0.12f), 1};
            ldl->AddRectFilled({at.x + 9 * s, at.y + 9 * s}, {at.x + 23 * s, at.y + 23 * s}, ToU32(chip), 4 * s);
            const std::string members = std::to_string(row.members);
            const float countW = TextWidth(small, members.c_str());
            Text(ldl, small, {at.x + rw - 12 * s - countW, at.y + 17 * s - 0.5f * small->FontSize}, colours::kDimText,
                 members.c_str());
            ImFont* nameFont = row.id == current ? bold : regular;
            const std::string name = Fitted(nameFont, row.name, rw - 32 * s - countW - 20 * s);
            Text(ldl, nameFont, {at.x + 32 * s, at.y + 17 * s - 0.5f * nameFont->FontSize},
                 over || row.id == current ? colours::kBrightText : colours::kSecondaryText, name.c_str());
            ImGui::PopID();
        }
        ImGui::EndChild();
        hovered =
            ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    return clicked;
}

void DrawFlyBanner(const UiContext& ui, const std::string& text, double since, float windowW) {
    // A negative start time means that there is no banner.
    if (since < 0 || text.empty()) return;
    const float elapsed = static_cast<float>(ui.now - since);
    if (elapsed < 0 || elapsed >= 1.6f) return;
    // Asks for the next animation frame. After 1.6 s the return above is taken first, so the
    // requests stop by themselves.
    RequestFrameAt(ui, ui.now + 1.0 / 60);
    const float s = ui.s;
    // The smallest of the three wins: the banner fades in over the first 1/6 s, stays at 1, and
    // fades out over the last 1/3 s, from about 1.27 s on.
    const float a = std::max(0.0f, std::min({1.0f, 6 * elapsed, 3 * (1.6f - elapsed)}));
    ImFont* bold = Font(ui, 15, true);
    // 36 s to the left of the text for the icon and 16 s to the right of it.
    const float w = TextWidth(bold, text.c_str()) + 52 * s, h = 36 * s;
    const float top = 56 * s - (1 - a) * 8 * s;
    const ImVec2 min{0.5f * (windowW - w), top}, max{min.x + w, top + h};
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, a);
    PaintPanel(ui, dl, min, max, 18 * s, PanelStyle::Popup, 2);
    IconGlyph(ui, dl, icon::kGroup, {min.x + 20 * s, min.y + 0.5f * h}, ToU32({0.553f, 0.706f, 1.0f, 1}), 15);
    TextCentredY(dl, bold, min.x + 36 * s, min.y + 0.5f * h, colours::kBrightText, text.c_str());
    ImGui::PopStyleVar();
}

int DrawGroupRenameField(const UiContext& ui, GroupRenameState& state, Vec2 titleTopLeft, float titleHeight,
                         float groupWidthOnScreen, const std::string& boardFont) {
    const float s = ui.s;
    const float h = std::max(12 * s, titleHeight);
    const float width = std::max(160 * s, std::min(900 * s, groupWidthOnScreen - 1.3f * h));
    ImGui::SetNextWindowPos({titleTopLeft.x + 0.65f * h - 4 * s, titleTopLeft.y + 0.42f * h - 3 * s});
    ImGui::SetNextWindowBgAlpha(0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {4 * s, 3 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 5 * s);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.5f * s);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.08f, 0.085f, 0.10f, 0.92f));
    int answer = 0;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin("##grouprename", nullptr, flags)) {
        // The press that opened the field (a double-click) is no click outside it.
        const bool opening = state.renameFocus;
        if (state.renameFocus) {
            ImGui::SetKeyboardFocusHere();
            state.renameFocus = false;
        }
        char buffer[512];
        const size_t n = std::min(state.renameBuffer.size(), sizeof buffer - 1);
        std::copy_n(state.renameBuffer.data(), n, buffer);
        buffer[n] = 0;
        // The name is typed in the board font at the title's size.
        ImFont* font = ui.fonts ? BoardFontNamed(*ui.fonts, boardFont) : nullptr;
        if (!font) font = Font(ui, h / s);
        ImGui::PushFont(font);
        ImGui::SetWindowFontScale(h / font->FontSize);
        ImGui::SetNextItemWidth(width);
        const bool enter =
            ImGui::InputTextWithHint("##name", "Group name", buffer, sizeof buffer,
                                     ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
        state.renameBuffer = buffer;
        const bool active = ImGui::IsItemActive();
        if (enter) answer = 1;
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) answer = -1;
        const bool clickOutside = !ImGui::IsWindowHovered() && (ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                                                                ImGui::IsMouseClicked(ImGuiMouseButton_Right));
        if (answer == 0 && clickOutside && !opening) answer = 1;
        (void)active;
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
    return answer;
}

}  // namespace pinwall
