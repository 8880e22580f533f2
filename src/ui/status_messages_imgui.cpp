#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <vector>

#include "ui/status_messages_draw.h"
#include "ui/theme.h"

namespace pinwall {

void DrawStatusMessages(const std::vector<StatusMessage>& messages, const FontSet& fonts, float s, float W, float H,
                        bool toolActive) {
    if (messages.empty()) return;
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = UiFont(fonts, 14);
    float bottom = H - (toolActive ? 80 : 24) * s;
    // The toolbars drawn this frame: a pill that would cover one moves up above it.
    std::vector<ImRect> bars;
    for (const char* name : {"##itemtoolbar", "##drawbar", "##cropbar", "##zoom"}) {
        const ImGuiWindow* bar = ImGui::FindWindowByName(name);
        if (bar && bar->Active && !bar->Hidden) bars.push_back(bar->Rect());
    }
    for (auto m = messages.rbegin(); m != messages.rend(); ++m) {
        const float alpha = StatusAlpha(m->age);
        const ImVec2 text = font->CalcTextSizeA(font->FontSize, 1e9f, 0, m->text.c_str());
        const float extra = m->error ? 14 * s : 0;
        const float w = 2 * 16 * s + text.x + extra, h = 2 * 9 * s + text.y;
        const float drop = (1 - alpha) * 8 * s;
        const float x0 = std::round(W * 0.5f - w * 0.5f);
        for (bool moved = true; moved;) {
            moved = false;
            const ImRect pill{{x0, bottom - h - 8 * s}, {x0 + w, bottom + 8 * s}};
            for (const ImRect& bar : bars)
                if (bar.Overlaps(pill) && bar.Min.y - 8 * s < bottom) {
                    bottom = bar.Min.y - 8 * s;
                    moved = true;
                }
        }
        const float y0 = std::round(bottom - h + drop);
        dl->AddRectFilled({x0, y0}, {x0 + w, y0 + h},
                          ImGui::ColorConvertFloat4ToU32({0.19f, 0.195f, 0.215f, 0.97f * alpha}), h * 0.5f);
        if (m->error)
            dl->AddCircleFilled({x0 + 19 * s, y0 + h * 0.5f}, 3.5f * s,
                                ImGui::ColorConvertFloat4ToU32({1.0f, 0.42f, 0.38f, alpha}), 16);
        const Rgba b = colours::kBrightText;
        dl->AddText(font, font->FontSize, {x0 + 16 * s + extra, y0 + 9 * s},
                    ImGui::ColorConvertFloat4ToU32({b.r, b.g, b.b, alpha}), m->text.c_str());
        bottom = y0 - drop - 8 * s;
    }
}

}  // namespace pinwall
