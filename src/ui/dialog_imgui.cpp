#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "ui/dialog_draw.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widget_math.h"

namespace pinwall {
namespace {

// Picks the icon from the exact label, with any "Don't" label getting the bin; 0 means no icon,
// and the width measurement below relies on that.
ImWchar IconFor(const std::string& label) {
    if (label == "Save") return icon::kSave;
    if (label == "Cancel") return icon::kClose;
    if (IsDontLabel(label)) return icon::kTrash;
    if (label == "Reset") return icon::kRefresh;
    return 0;
}

// Splits the text into lines no wider than width, skipping blanks at the start of wrapped lines.
std::vector<std::string> WrapLines(ImFont* font, const std::string& text, float width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Less than or equal, so a text ending in a line break still gives a last empty line, and an
    // empty text gives one line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string para = text.substr(start, end - start);
        const char* p = para.c_str();
        const char* stop = p + para.size();
        if (p == stop) lines.emplace_back();
        while (p < stop) {
            while (p < stop && *p == ' ' && !lines.empty() && p != para.c_str()) ++p;
            // Scale 1 measures at the font's own size, which is also the size the text is drawn
            // at, so the width has to be in the same pixels.
            const char* wrap = font->CalcWordWrapPositionA(1.0f, p, stop, width);
            // When not even one character fits, the library returns the start; moving on by one
            // keeps the loop from running for ever.
            if (wrap == p) wrap = p + 1;
            lines.emplace_back(p, wrap);
            p = wrap;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

int DrawDialog(const UiContext& ui, DialogState& state, double now, bool screenshot, float W, float H) {
    if (state.queue.empty()) return -2;
    const DialogRequest& d = state.queue.front();
    const float s = ui.s;
    if (state.openTime < 0) state.openTime = now;
    const float t = screenshot ? 1.0f : static_cast<float>(std::clamp((now - state.openTime) / 0.16, 0.0, 1.0));
    const float e = 1 - (1 - t) * (1 - t) * (1 - t);
    const float width = 470 * s;

    ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {W, H},
                                                  ImGui::ColorConvertFloat4ToU32({0.031f, 0.035f, 0.043f, 0.62f * e}));
    ImGui::SetNextWindowPos({W * 0.5f, H * 0.5f + 6 * s + (1 - e) * 6 * s}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSize({width, 0});
    ImGui::SetNextWindowBgAlpha(0);
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, e);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12 * s);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    int chosen = -2;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("##dialog", nullptr, flags)) {
        PaintWindowPanel(ui, PanelStyle::Popup, 3);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 wp = ImGui::GetWindowPos();

        // Title, with an amber dot when a button would discard something.
        ImFont* titleFont = LabelFont(*ui.fonts, 15);
        const ImVec2 ts = titleFont->CalcTextSizeA(titleFont->FontSize, 1e9f, 0, d.title.c_str());
        const bool dot = std::any_of(d.buttons.begin(), d.buttons.end(), IsDontLabel);
        const float groupW = ts.x + (dot ? 14 * s : 0);
        float tx = std::round(wp.x + (width - groupW) * 0.5f + (dot ? 14 * s : 0));
        const float ty = wp.y + 28 * s;
        if (dot)
            dl->AddCircleFilled({tx - 14 * s, ty + ts.y * 0.5f}, 4 * s,
                                ImGui::ColorConvertFloat4ToU32({0.961f, 0.710f, 0.267f, e}), 16);
        const Rgba br = colours::kBrightText;
        dl->AddText(titleFont, titleFont->FontSize, {tx, ty}, ImGui::ColorConvertFloat4ToU32({br.r, br.g, br.b, e}),
                    d.title.c_str());

        // Text, centred line by line.
        ImFont* textFont = DialogTextFont(*ui.fonts, 12.5f);
        float y = 55 * s;
        if (!d.text.empty()) {
            const Rgba sec = colours::kSecondaryText;
            for (const std::string& line : WrapLines(textFont, d.text, width - 48 * s)) {
                const float lw = textFont->CalcTextSizeA(textFont->FontSize, 1e9f, 0, line.c_str()).x;
                dl->AddText(textFont, textFont->FontSize, {std::round(wp.x + (width - lw) * 0.5f), wp.y + y},
                            ImGui::ColorConvertFloat4ToU32({sec.r, sec.g, sec.b, e}), line.c_str());
                y += 1.55f * 12.5f * s;
            }
        } else {
            y = 55 * s;
        }
        y += 20 * s;

        // Buttons: one row, equal widths, the default right-most.
        const std::vector<int> order = DialogButtonOrder(d);
        float largest = 0;
        for (int i : order)
            largest = std::max(largest, MeasureBigButton(ui, d.buttons[i].c_str(), IconFor(d.buttons[i]) != 0).x);
        const float bw = FittedDialogButtonWidth(largest / s, static_cast<int>(order.size()), 1.0f) * s;
        const float rowW = bw * order.size() + 10 * s * (order.size() - 1);
        float x = (width - rowW) * 0.5f;
        for (int i : order) {
            ImGui::SetCursorPos({x, y});
            ImGui::PushID(i);
            const std::string& label = d.buttons[i];
            const BigButtonKind kind = i == d.defaultIndex  ? BigButtonKind::Primary
                                       : IsDontLabel(label) ? BigButtonKind::QuietDanger
                                                            : BigButtonKind::Secondary;
            if (BigButton(ui, label.c_str(), kind, {bw / s, 42}, IconFor(label))) chosen = i;
            ImGui::PopID();
            x += bw + 10 * s;
        }
        ImGui::SetCursorPos({0, y + 42 * s});
        ImGui::Dummy({width, 24 * s});

        // Keys.
        if (ImGui::IsKeyPressed(GLFW_KEY_ENTER) || ImGui::IsKeyPressed(GLFW_KEY_KP_ENTER)) chosen = d.defaultIndex;
        if (ImGui::IsKeyPressed(GLFW_KEY_ESCAPE)) chosen = DialogEscapeChoice(d);
        if ((ImGui::GetIO().KeyCtrl || ImGui::GetIO().KeyAlt) && ImGui::IsKeyPressed(GLFW_KEY_D)) {
            const int dont = DialogDontChoice(d);
            if (dont >= 0) chosen = dont;
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(4);
    return chosen;
}

}  // namespace pinwall
