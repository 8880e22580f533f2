#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "ui/help_and_about.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace pinwall {
namespace {

ImU32 U(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32({r, g, b, a}); }

// Lays out one row: a hairline, the label, the value in a fixed column and, when changeClicked is
// given, a clickable word. The flag is set to true on a click and otherwise left alone, so the
// caller must start it at false.
void InfoRow(const UiContext& ui, const char* label, const char* value, bool* changeClicked = nullptr) {
    const float s = ui.s;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The window's width less the margin of 24 s on both sides, matching where the rows' group
    // begins.
    const float w = ImGui::GetWindowWidth() - 48 * s;
    dl->AddLine({p.x, p.y}, {p.x + w, p.y}, U(1, 1, 1, 0.06f), 1);
    ImGui::Dummy({0, 7 * s});
    const Rgba dim = colours::kSecondaryText;
    ImGui::TextColored({dim.r, dim.g, dim.b, 1}, "%s", label);
    ImGui::SameLine(110 * s);
    // Printed without formatting, so a percent sign in the author's name appears as typed.
    ImGui::TextUnformatted(value);
    if (changeClicked) {
        ImGui::SameLine();
        const Rgba a = colours::kLightAccent;
        // Plain text has no click result of its own. The hover and click tests below refer to the
        // last item drawn, so they must directly follow this call.
        ImGui::TextColored({a.r, a.g, a.b, 1}, "Change");
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (ImGui::IsItemClicked()) *changeClicked = true;
    }
    ImGui::Dummy({0, 5 * s});
}

}  // namespace

void DrawLogo(ImDrawList* dl, ImVec2 min, float size, float alpha) {
    const ImVec2 max{min.x + size, min.y + size};
    const int a = static_cast<int>(255 * alpha);
    const float r = size * 0.22f;
    // A rounded square shaded from light blue at the top to violet at the bottom, in bands.
    const int bands = 24;
    for (int i = 0; i < bands; ++i) {
        // Each band has one flat colour taken at its upper edge. The first is (111, 162, 255) and
        // the last, at 23/24, is (87, 66, 231).
        const float t0 = static_cast<float>(i) / bands, t1 = static_cast<float>(i + 1) / bands;
        const ImU32 c = IM_COL32(static_cast<int>(111 - 25 * t0), static_cast<int>(162 - 100 * t0),
                                 static_cast<int>(255 - 25 * t0), a);
        const ImDrawFlags corners = i == 0           ? ImDrawFlags_RoundCornersTop
                                    : i == bands - 1 ? ImDrawFlags_RoundCornersBottom
                                                     : ImDrawFlags_RoundCornersNone;
        // Bands other than the last reach one unit into the next, which hides hairline seams where
        // their edges fall between pixels.
        dl->AddRectFilled({min.x, min.y + size * t0}, {max.x, min.y + size * t1 + (i + 1 < bands ? 1.0f : 0.0f)}, c,
                          (i == 0 || i == bands - 1) ? std::min(r, size / bands) : 0.0f, corners);
    }
    dl->AddRect(min, max, IM_COL32(255, 255, 255, static_cast<int>(40 * alpha)), r, 0, 1);
    // A pin: a round head with a needle.
    const ImVec2 c{min.x + size * 0.5f, min.y + size * 0.42f};
    dl->AddCircleFilled(c, size * 0.17f, IM_COL32(255, 255, 255, a), 32);
    dl->AddCircleFilled(c, size * 0.07f, IM_COL32(106, 91, 255, a), 24);
    // The needle starts inside the head's radius of 0.17, so the two white shapes join without a
    // gap.
    dl->AddTriangleFilled({c.x - size * 0.06f, c.y + size * 0.12f}, {c.x + size * 0.06f, c.y + size * 0.12f},
                          {c.x, min.y + size * 0.82f}, IM_COL32(255, 255, 255, a));
}

AboutAction DrawAboutWindow(const UiContext& ui, const AboutInputs& in, float W, float H) {
    AboutAction act;
    const float s = ui.s;
    const float t = in.screenshot ? 1.0f : static_cast<float>(std::clamp((in.now - in.openTime) / 0.16, 0.0, 1.0));
    const float e = 1 - (1 - t) * (1 - t) * (1 - t);

    ImGui::GetBackgroundDrawList();
    ImGui::GetForegroundDrawList();
    const float width = 400 * s;
    ImGui::SetNextWindowPos({W * 0.5f, H * 0.5f + 6 * s + (1 - e) * 6 * s}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSize({width, 0});
    ImGui::SetNextWindowBgAlpha(0);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, e);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 14 * s);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
    // The board behind is dimmed.
    ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {W, H}, IM_COL32(8, 9, 11, static_cast<int>(158 * e)));
    if (ImGui::Begin("##about", nullptr, flags)) {
        PaintWindowPanel(ui, PanelStyle::Popup, 3);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 wp = ImGui::GetWindowPos();
        const float band = 196 * s;
        // Header band: a blue gradient with a faint grid fading downward.
        const float round = 14 * s;
        dl->AddRectFilled(wp, {wp.x + width, wp.y + round * 2}, U(0.16f, 0.25f, 0.55f, e), round,
                          ImDrawFlags_RoundCornersTop);
        dl->AddRectFilledMultiColor({wp.x, wp.y + round}, {wp.x + width, wp.y + band}, U(0.16f, 0.25f, 0.55f, e),
                                    U(0.20f, 0.18f, 0.50f, e), U(0.10f, 0.11f, 0.16f, e), U(0.10f, 0.13f, 0.22f, e));
        for (float y = 20 * s; y < band; y += 20 * s)
            dl->AddLine({wp.x, wp.y + y}, {wp.x + width, wp.y + y}, U(1, 1, 1, 0.05f * (1 - y / band) * e), 1);
        for (float x = 20 * s; x < width; x += 20 * s)
            for (float y = 0; y < band; y += 10 * s)
                dl->AddLine({wp.x + x, wp.y + y}, {wp.x + x, wp.y + y + 10 * s},
                            U(1, 1, 1, 0.05f * (1 - (y + 5 * s) / band) * e), 1);
        // Logo over a soft glow.
        const float logo = 76 * s;
        const ImVec2 lmin{wp.x + (width - logo) * 0.5f, wp.y + 40 * s};
        for (int i = 4; i >= 1; --i) {
            const float g = i * 6 * s;
            dl->AddRectFilled({lmin.x - g, lmin.y - g}, {lmin.x + logo + g, lmin.y + logo + g},
                              U(0.37f, 0.45f, 1.0f, 0.05f * e), logo * 0.3f + g);
        }
        DrawLogo(dl, lmin, logo, e);
        auto centred = [&](ImFont* font, const char* text, float y, Rgba c) {
            const ImVec2 sz = font->CalcTextSizeA(font->FontSize, 1e9f, 0, text);
            dl->AddText(font, font->FontSize, {std::round(wp.x + (width - sz.x) * 0.5f), wp.y + y},
                        U(c.r, c.g, c.b, c.a * e), text);
            return sz;
        };
        centred(UiFont(*ui.fonts, 20, true), "Pinwall", 124 * s, colours::kBrightText);
        centred(UiFont(*ui.fonts, 13.5f), "Reference board for 3D artists", 150 * s, colours::kSecondaryText);
        ImFont* small = UiFont(*ui.fonts, 12, true);
        const char* version = "Version " PINWALL_VERSION;
        const ImVec2 vs = small->CalcTextSizeA(small->FontSize, 1e9f, 0, version);
        const ImVec2 pill0{std::round(wp.x + (width - vs.x) * 0.5f - 10 * s), wp.y + 170 * s};
        dl->AddRectFilled(pill0, {pill0.x + vs.x + 20 * s, pill0.y + vs.y + 6 * s}, U(1, 1, 1, 0.1f * e), 20 * s);
        dl->AddText(small, small->FontSize, {pill0.x + 10 * s, pill0.y + 3 * s}, U(0.86f, 0.9f, 1, e), version);

        ImGui::SetCursorPos({width - 12 * s - 28 * s, 12 * s});
        if (IconButton(ui, icon::kClose, "##close", false, true, 28)) act.close = true;

        ImGui::SetCursorPos({24 * s, band + 18 * s});
        ImGui::PushFont(UiFont(*ui.fonts, 13.5f));
        ImGui::PushTextWrapPos(width - 24 * s);
        const Rgba sec = colours::kSecondaryText;
        ImGui::TextColored(
            {sec.r, sec.g, sec.b, 1},
            "An infinite reference board for 3D artists \xE2\x80\x94 pictures, GIFs, videos and 3D models "
            "side by side, with notes, palettes, groups and a library of all your boards.");
        ImGui::PopTextWrapPos();
        ImGui::Dummy({0, 10 * s});
        ImGui::SetCursorPosX(24 * s);
        ImGui::BeginGroup();
        ImGui::PushItemWidth(width - 48 * s);
        const std::string author = in.authorName.empty() ? "(no name)" : in.authorName;
        InfoRow(ui, "Saving as", author.c_str(), &act.changeAuthor);
        InfoRow(ui, "Built with", "GLFW \xC2\xB7 Dear ImGui \xC2\xB7 stb \xC2\xB7 Assimp \xC2\xB7 SQLite");
        InfoRow(ui, "Media", "FFmpeg");
        InfoRow(ui, "Icons & fonts", "Lucide (ISC) \xC2\xB7 Open Sans, JetBrains Mono (OFL)");
        ImGui::PopItemWidth();
        ImGui::EndGroup();
        ImGui::Dummy({0, 8 * s});
        const ImVec2 bs = MeasureBigButton(ui, "Close", false);
        ImGui::SetCursorPosX((width - bs.x) * 0.5f);
        if (BigButton(ui, "Close", BigButtonKind::Secondary)) act.close = true;
        ImGui::Dummy({0, 6 * s});
        ImGui::PushFont(UiFont(*ui.fonts, 11));
        const char* notice = "Made for artists who collect. Your boards stay on your computer.";
        const float nw = ImGui::CalcTextSize(notice).x;
        ImGui::SetCursorPosX((width - nw) * 0.5f);
        const Rgba dim = colours::kDimText;
        ImGui::TextColored({dim.r, dim.g, dim.b, 1}, "%s", notice);
        ImGui::PopFont();
        ImGui::Dummy({0, 14 * s});
        ImGui::PopFont();
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow))
            act.close = true;
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)))
            act.close = true;
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
    return act;
}

}  // namespace pinwall
