// The panel painter: soft shadows, gradient fills, outlines and the top highlight.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/theme.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

// PaintSoftShadow sizes its stack arrays from this: 4 corners of 13 points make 52.
// RoundedRectPoints checks no limit of its own, so n must not exceed it.
constexpr int kMaxCornerSegments = 12;
constexpr int kMaxRingPoints = 4 * (kMaxCornerSegments + 1);

// The outline of a rounded rectangle, clockwise from the top-left corner, n + 1 points per corner.
// Rectangles with the same n give matching points, so two of them can be joined into a ring.
int RoundedRectPoints(ImVec2 min, ImVec2 max, float r, int n, ImVec2* out) {
    // Half the shorter side is the most a corner can take before the centres cross: a 100 by 20
    // box asked for 16 gets 10.
    r = std::max(0.0f, std::min(r, 0.5f * std::min(max.x - min.x, max.y - min.y)));
    const ImVec2 centres[4] = {
        {min.x + r, min.y + r}, {max.x - r, min.y + r}, {max.x - r, max.y - r}, {min.x + r, max.y - r}};
    int count = 0;
    for (int corner = 0; corner < 4; ++corner) {
        // Screen y grows downwards, so a quarter turn from pi goes from the left side to the top,
        // and the next corner starts at the angle where this one ends.
        const float a0 = IM_PI * (1.0f + 0.5f * corner);
        for (int i = 0; i <= n; ++i) {
            const float a = a0 + 0.5f * IM_PI * i / n;
            out[count++] = {centres[corner].x + std::cos(a) * r, centres[corner].y + std::sin(a) * r};
        }
    }
    return count;
}

struct ShadowLayer {
    float blur, down, alpha;
};

// Level 0 or less leaves the count at zero and paints nothing; levels above 3 paint as 3. The
// layers run from the widest and softest to the tightest, with blur and offset scaled by ui.s.
void PaintShadowLevel(const UiContext& ui, ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding, int level) {
    static constexpr ShadowLayer kLevel1[] = {{5, 2, 0.22f}};
    static constexpr ShadowLayer kLevel2[] = {{16, 7, 0.3f}, {3, 1, 0.22f}};
    static constexpr ShadowLayer kLevel3[] = {{40, 18, 0.38f}, {10, 4, 0.2f}, {2, 1, 0.25f}};
    const ShadowLayer* layers = nullptr;
    int count = 0;
    if (level == 1) layers = kLevel1, count = 1;
    if (level == 2) layers = kLevel2, count = 2;
    if (level >= 3) layers = kLevel3, count = 3;
    for (int i = 0; i < count; ++i)
        PaintSoftShadow(dl, min, max, rounding, layers[i].blur * ui.s, layers[i].down * ui.s,
                        ToU32({0, 0, 0, layers[i].alpha}));
}

// Takes the rounding in pixels, already scaled. The shadow must come first, because both lists may
// be the same one and it would otherwise cover the fill.
void PaintPanelPx(const UiContext& ui, ImDrawList* fill, ImDrawList* shadow, ImVec2 min, ImVec2 max, float rounding,
                  PanelStyle style, int shadowLevel) {
    PaintShadowLevel(ui, shadow, min, max, rounding, shadowLevel);
    switch (style) {
        case PanelStyle::Bar:
            FillRoundedGradient(fill, min, max, rounding, ToU32({0.149f, 0.153f, 0.173f, 1}), ToU32(colours::kPanel));
            break;
        case PanelStyle::Popup:
            FillRoundedGradient(fill, min, max, rounding, ToU32({0.165f, 0.169f, 0.192f, 1}), ToU32(colours::kPopup));
            break;
        case PanelStyle::Tooltip:
            fill->AddRectFilled(min, max, ToU32({0.055f, 0.059f, 0.067f, 1}), rounding);
            break;
    }
    fill->AddRect(min, max, ToU32(colours::kHairline), rounding, 0, 1.0f);
    PaintTopHighlight(fill, min, max, rounding, 0.09f);
}

}  // namespace

// GetColorU32 also multiplies in the current style alpha, so colours made here fade with the ImGui
// style.
ImU32 ToU32(Rgba c) { return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a)); }

void PaintSoftShadow(ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding, float blur, float down, ImU32 colour) {
    if ((colour & IM_COL32_A_MASK) == 0 || max.x <= min.x || max.y <= min.y) return;
    blur = std::max(0.0f, blur);
    const ImVec2 innerMin{min.x, min.y + down}, innerMax{max.x, max.y + down};
    const float outerRadius = std::max(0.0f, rounding) + blur;
    // Larger arcs get more segments: an outer radius of 28 gives 9 + 2 = 11, and from 30 on the
    // cap of 12 holds. Both outlines use the same n, which pairs their points.
    const int n = std::clamp(static_cast<int>(outerRadius / 3.0f) + 2, 2, kMaxCornerSegments);
    ImVec2 inner[kMaxRingPoints], outer[kMaxRingPoints];
    const int m = RoundedRectPoints(innerMin, innerMax, rounding, n, inner);
    // The rounding is capped here as RoundedRectPoints caps the inner one. Adding blur to both the
    // box and the radius then keeps the corner centres shared, so the fade is equally wide around
    // the corners.
    RoundedRectPoints({innerMin.x - blur, innerMin.y - blur}, {innerMax.x + blur, innerMax.y + blur},
                      std::min(rounding, 0.5f * std::min(max.x - min.x, max.y - min.y)) + blur, n, outer);
    // Keeping the colour and dropping only the alpha makes the blend across the ring a pure fade.
    const ImU32 clear = colour & ~IM_COL32_A_MASK;
    const ImVec2 uv = dl->_Data->TexUvWhitePixel;
    // The ring, then the area under the panel, so that the shadow also shows where the panel was moved up.
    dl->PrimReserve(6 * m + 3 * (m - 2), 2 * m);
    // Read after PrimReserve, which may restart the index count for a large list, and before
    // PrimWriteVtx, which advances it. The writes below must match the reserved counts exactly: 11
    // segments give 48 points, 96 vertices and 426 indices.
    const unsigned base = dl->_VtxCurrentIdx;
    for (int i = 0; i < m; ++i) dl->PrimWriteVtx(inner[i], uv, colour);
    for (int i = 0; i < m; ++i) dl->PrimWriteVtx(outer[i], uv, clear);
    for (int i = 0; i < m; ++i) {
        // The wrap joins the last point back to the first and closes the ring.
        const unsigned j = (i + 1) % m;
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + j));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + m + j));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + m + j));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + m + i));
    }
    // A fan from point 0 fills the inside, which works because the outline is convex.
    for (int i = 1; i + 1 < m; ++i) {
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
}

void FillRoundedGradient(ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding, ImU32 top, ImU32 bottom,
                         ImDrawFlags corners) {
    if (max.x <= min.x || max.y <= min.y) return;
    const ImVec4 a = ImGui::ColorConvertU32ToFloat4(top), b = ImGui::ColorConvertU32ToFloat4(bottom);
    // Vertices from here on belong to the fill added next; earlier ones in the list must keep
    // their colours.
    const int first = dl->VtxBuffer.Size;
    dl->AddRectFilled(min, max, IM_COL32_WHITE, rounding, corners);
    const float h = max.y - min.y;
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        // Fringe vertices can lie slightly outside the box, so t is clamped to keep them from
        // overshooting the two end colours.
        const float t = std::clamp((v.pos.y - min.y) / h, 0.0f, 1.0f);
        // The fill's anti-aliased fringe keeps its own fading alpha.
        const float coverage = static_cast<float>((v.col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
        const ImVec4 c{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                       (a.w + (b.w - a.w) * t) * coverage};
        v.col = ImGui::ColorConvertFloat4ToU32(c);
    }
}

void PaintTopHighlight(ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding, float alpha) {
    const float x0 = min.x + 0.6f * rounding, x1 = max.x - 0.6f * rounding;
    // Nothing is drawn when the rounded ends leave no straight stretch between them.
    if (x1 <= x0 || alpha <= 0) return;
    const float mid = 0.5f * (x0 + x1), y = min.y + 1.0f;
    const ImU32 clear = ToU32({1, 1, 1, 0}), peak = ToU32({1, 1, 1, alpha});
    // Corner colours go clockwise from the top left, so each half blends sideways, and the two
    // meet at the peak in the middle.
    dl->AddRectFilledMultiColor({x0, y}, {mid, y + 1}, clear, peak, peak, clear);
    dl->AddRectFilledMultiColor({mid, y}, {x1, y + 1}, peak, clear, clear, peak);
}

void PaintPanel(const UiContext& ui, ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding, PanelStyle style,
                int shadowLevel) {
    PaintPanelPx(ui, dl, dl, min, max, rounding * ui.s, style, shadowLevel);
}

// Must run between Begin and End of the window. The shadow goes to the background list because the
// window's own list is clipped to the window here; WindowRounding is in pixels already and is not
// scaled again.
void PaintWindowPanel(const UiContext& ui, PanelStyle style, int shadowLevel) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 min = window->Pos, max{window->Pos.x + window->Size.x, window->Pos.y + window->Size.y};
    ImDrawList* dl = window->DrawList;
    // Passing false replaces the current clip rectangle instead of intersecting it, so the outline
    // can reach the window's edges.
    dl->PushClipRect(min, max, false);
    PaintPanelPx(ui, dl, ImGui::GetBackgroundDrawList(), min, max, window->WindowRounding, style, shadowLevel);
    dl->PopClipRect();
}

}  // namespace pinwall
