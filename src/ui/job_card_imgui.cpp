#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/icons.h"
#include "ui/job_card_draw.h"
#include "ui/theme.h"

namespace pinwall {
namespace {

ImU32 U(Rgba c, float alpha) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a * alpha}); }

}  // namespace

void DrawJobCard(const UiContext& ui, JobDisplay& d, bool running, double now, bool screenshot, float W, float H) {
    if (!d.showing) return;
    if (running && now - d.startTime < 0.12 && !screenshot) return;
    if (!running && d.shownSince < 0 && !screenshot) {
        d.showing = false;  // a quick job flashes nothing
        return;
    }
    if (d.shownSince < 0) d.shownSince = now;
    float q = screenshot ? 1.0f : std::min(1.0f, static_cast<float>(7 * (now - d.shownSince)));
    if (!running && d.finishTime >= 0 && !screenshot)
        q = std::min(q, std::clamp(static_cast<float>(3 * (d.finishTime + 1.1 - now)), 0.0f, 1.0f));
    const float s = ui.s;
    const float w = 320 * s, h = 78 * s;
    const float x0 = W - 16 * s - w, y0 = H - 44 * s - h + (1 - q) * 10 * s;
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    PaintPanel(ui, dl, {x0, y0}, {x0 + w, y0 + h}, 14 * s, PanelStyle::Popup, 3);

    const Rgba state = running ? colours::kAccent : d.ok ? colours::kSuccess : colours::kDanger;
    // Badge: a diskette filling from the bottom for saves, a progress ring otherwise.
    const ImVec2 b0{x0 + 16 * s, y0 + 16 * s}, b1{b0.x + 40 * s, b0.y + 40 * s};
    if (d.kind == JobKind::Save) {
        dl->AddRect(b0, b1, U(colours::kBrightText, 0.8f * q), 6 * s, 0, 2 * s);
        const float fill = std::clamp(d.progress, 0.0f, 1.0f);
        dl->AddRectFilled({b0.x + 4 * s, b1.y - 4 * s - fill * 32 * s}, {b1.x - 4 * s, b1.y - 4 * s},
                          U(state, 0.8f * q), 3 * s);
        dl->AddRectFilled({b0.x + 11 * s, b0.y + 3 * s}, {b1.x - 11 * s, b0.y + 13 * s},
                          U(colours::kBrightText, 0.8f * q), 2 * s);
    } else {
        const ImVec2 c{(b0.x + b1.x) * 0.5f, (b0.y + b1.y) * 0.5f};
        dl->AddCircleFilled(c, 20 * s, U({colours::kAccent.r, colours::kAccent.g, colours::kAccent.b, 0.18f}, q), 32);
        const float a0 = -3.14159265f / 2;
        dl->PathArcTo(c, 0.42f * 40 * s, a0, a0 + std::clamp(d.progress, 0.0f, 1.0f) * 6.2831853f, 32);
        dl->PathStroke(U(state, q), 0, 2.4f * s);
        const float bob = running ? static_cast<float>(std::sin(6 * now)) * 2 * s : 0.0f;
        IconGlyph(ui, dl, d.kind == JobKind::Export ? icon::kDownload : icon::kWand, {c.x, c.y + bob},
                  U(colours::kBrightText, q), 18);
    }
    ImFont* bold15 = UiFont(*ui.fonts, 15, true);
    ImFont* bold14 = UiFont(*ui.fonts, 14, true);
    ImFont* regular13 = UiFont(*ui.fonts, 13);
    const char* first = running                     ? d.title.c_str()
                        : !d.ok                     ? "Failed"
                        : d.kind == JobKind::Save   ? "Saved"
                        : d.kind == JobKind::Export ? "Exported"
                                                    : "Done";
    dl->AddText(bold15, bold15->FontSize, {x0 + 70 * s, y0 + 15 * s}, U(colours::kBrightText, q), first);
    if (running) {
        char pct[16];
        std::snprintf(pct, sizeof pct, "%d%%", static_cast<int>(std::lround(d.progress * 100)));
        const float pw = bold14->CalcTextSizeA(bold14->FontSize, 1e9f, 0, pct).x;
        dl->AddText(bold14, bold14->FontSize, {x0 + w - 18 * s - pw, y0 + 16 * s}, U(colours::kLightAccent, q), pct);
    }
    // A job that Escape stops says so at the right, where the detail then ends sooner.
    const bool hint = running && d.cancellable;
    const std::string detail = ShortenDetail(
        d.detail,
        [&](const std::string& t) { return regular13->CalcTextSizeA(regular13->FontSize, 1e9f, 0, t.c_str()).x; },
        (hint ? 150 : 230) * s);
    if (hint) {
        ImFont* regular11 = UiFont(*ui.fonts, 11);
        const char* text = "Esc to cancel";
        const float hw = regular11->CalcTextSizeA(regular11->FontSize, 1e9f, 0, text).x;
        dl->AddText(regular11, regular11->FontSize, {x0 + w - 18 * s - hw, y0 + 37 * s},
                    U(colours::kSecondaryText, 0.8f * q), text);
    }
    dl->AddText(regular13, regular13->FontSize, {x0 + 70 * s, y0 + 35 * s}, U(colours::kSecondaryText, q),
                detail.c_str());

    const float bx0 = x0 + 70 * s, bx1 = x0 + w - 18 * s, by0 = y0 + h - 18 * s, by1 = by0 + 4 * s;
    dl->AddRectFilled({bx0, by0}, {bx1, by1}, U({1, 1, 1, 0.08f}, q), 2 * s);
    if (d.progress > 0.002f) {
        const float filled = std::clamp(d.progress, 0.0f, 1.0f) * (bx1 - bx0);
        dl->AddRectFilled({bx0, by0}, {bx0 + filled, by1}, U(state, q), 2 * s);
        if (running) {
            const float start =
                bx0 + std::fmod(50 * s * static_cast<float>(now), std::max(1.0f, filled) + 30 * s) - 20 * s;
            const float a = std::max(start, bx0), b = std::min(start + 20 * s, bx0 + filled);
            if (b > a) dl->AddRectFilled({a, by0}, {b, by1}, U({1, 1, 1, 0.35f}, q), 2 * s);
        }
    }
}

}  // namespace pinwall
