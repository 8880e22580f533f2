/*
 * Draws the loading card straight onto ImGui's foreground draw list, so it needs no window of its
 * own and lies over the windows of the interface. One overall fraction feeds both the percentage
 * and the bar. Nothing is kept between frames: the spinner's angle and the moving highlight are
 * computed from the time passed in, so they advance just as often as the card is drawn.
 */
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/loading_card.h"
#include "ui/theme.h"

namespace pinwall {
namespace {

// A negative alpha keeps the colour's own; 0 or more replaces it.
ImU32 U(Rgba c, float a = -1) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, a < 0 ? c.a : a}); }

}  // namespace

void DrawLoadingCard(const LoadingCardInputs& in, const FontSet& fonts, float s, float W, float H) {
    // The 0.15 s wait keeps short loads from flashing the card; a screenshot skips the wait but
    // still needs a pending file.
    if (in.pending < 1 || (!in.screenshot && in.loadingTime < 0.15f)) return;
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float w = 300 * s, h = 92 * s;
    const float x0 = std::round((W - w) * 0.5f), y0 = std::round((H - h) * 0.5f);
    dl->AddRectFilled({x0, y0 + 4 * s}, {x0 + w, y0 + h + 6 * s}, IM_COL32(0, 0, 0, 70), 14 * s);
    dl->AddRectFilled({x0, y0}, {x0 + w, y0 + h}, U({0.133f, 0.137f, 0.153f, 0.98f}), 14 * s);
    dl->AddRect({x0, y0}, {x0 + w, y0 + h}, U({1, 1, 1, 0.08f}), 14 * s);

    const ImVec2 sc{x0 + 30 * s, y0 + 34 * s};
    dl->AddCircle(sc, 9 * s, U(colours::kSecondaryText, 0.25f), 32, 2.2f * s);
    const float a0 = static_cast<float>(5 * in.now);
    dl->PathArcTo(sc, 9 * s, a0, a0 + 1.885f, 16);
    dl->PathStroke(U(colours::kAccent), 0, 2.2f * s);

    ImFont* bold15 = UiFont(fonts, 15, true);
    ImFont* regular13 = UiFont(fonts, 13);
    ImFont* bold14 = UiFont(fonts, 14, true);
    ImFont* regular11 = UiFont(fonts, 11);
    const std::string title = LoadingTitle(in.total, in.done);
    dl->AddText(bold15, bold15->FontSize, {x0 + 52 * s, y0 + 16 * s}, U(colours::kBrightText), title.c_str());
    const std::string name = ShortenedFileName(in.currentName);
    dl->AddText(regular13, regular13->FontSize, {x0 + 52 * s, y0 + 36 * s}, U(colours::kSecondaryText), name.c_str());

    const float f = LoadingFraction(in.total, in.done, in.progress);
    char pct[16];
    std::snprintf(pct, sizeof pct, "%d%%", static_cast<int>(std::lround(f * 100)));
    const float pw = bold14->CalcTextSizeA(bold14->FontSize, 1e9f, 0, pct).x;
    dl->AddText(bold14, bold14->FontSize, {x0 + w - 18 * s - pw, y0 + 17 * s}, U(colours::kLightAccent), pct);

    const float bx0 = x0 + 18 * s, bx1 = x0 + w - 18 * s, by0 = y0 + h - 24 * s, by1 = by0 + 4 * s;
    dl->AddRectFilled({bx0, by0}, {bx1, by1}, U({1, 1, 1, 0.08f}), 2 * s);
    const float len = bx1 - bx0;
    if (f > 0.002f) {
        dl->AddRectFilled({bx0, by0}, {bx0 + f * len, by1}, U(colours::kAccent), 2 * s);
        // The highlight is 20 s wide and starts just left of the bar. It wraps after the filled
        // length plus 40 s, so it has passed the filled end before it comes back.
        const float start =
            bx0 + std::fmod(40 * s * static_cast<float>(in.now), std::max(0.08f, f) * len + 40 * s) - 20 * s;
        // Cut to the filled part; while the highlight is outside it, b is not above a and nothing
        // is drawn.
        const float a = std::max(start, bx0), b = std::min(start + 20 * s, bx0 + f * len);
        if (b > a) dl->AddRectFilled({a, by0}, {b, by1}, U({1, 1, 1, 0.35f}), 2 * s);
    }
    if (in.total >= 2)
        dl->AddRectFilled({bx0, by0 + 6 * s}, {bx0 + std::clamp(in.progress, 0.0f, 1.0f) * len, by0 + 7.5f * s},
                          U(colours::kAccent, 0.45f), 1 * s);
    const char* hint = "Esc to cancel";
    const ImVec2 hs = regular11->CalcTextSizeA(regular11->FontSize, 1e9f, 0, hint);
    dl->AddText(regular11, regular11->FontSize, {bx1 - hs.x, by0 - 5 * s - hs.y}, U(colours::kSecondaryText, 0.8f),
                hint);
}

}  // namespace pinwall
