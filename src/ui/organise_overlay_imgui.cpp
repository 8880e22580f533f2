// Group titles and HEX codes on swatches, drawn with their items; over the board, the swatch
// under the pointer with its remove mark and the rectangle the table tool is dragging.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "board/camera.h"
#include "editing/group_directory.h"
#include "editing/grouping.h"
#include "editing/palette_edits.h"
#include "formats/palette_files.h"
#include "ui/board_overlay.h"
#include "ui/fonts.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

ImU32 Col(Rgba c) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a}); }

// UiFont is asked for an unscaled size: 28 px on screen at ui scale 2 asks for 14. The lower limit
// avoids dividing by zero, and the current font stands in when none is found, so the result can be
// used without a null check.
ImFont* BoldFont(const OverlayInputs& in, float px) {
    ImFont* f = in.fonts ? UiFont(*in.fonts, px / std::max(0.01f, in.uiScale), true) : nullptr;
    return f ? f : ImGui::GetFont();
}

// Takes the first board font when it is loaded, not the one a setting or a note names.
ImFont* BoardTextFont(const OverlayInputs& in) {
    if (in.fonts && !in.fonts->boardFonts.empty() && in.fonts->boardFonts.front().font)
        return in.fonts->boardFonts.front().font;
    return ImGui::GetFont();
}

}  // namespace

void DrawGroupTitle(ImDrawList* dl, const Board& board, const Item& g, const Camera& cam, const OverlayInputs& in) {
    const float z = cam.zoom, s = in.uiScale, o = g.opacity;
    const float l = z * g.fontSize;
    if (l < 6) return;
    const Vec2 tl = CameraToWindow(cam, {g.x, g.y});
    const float w = g.w * z, h = g.h * z;
    if (tl.x > in.windowW || tl.y > in.windowH || tl.x + w < 0 || tl.y + h < 0) return;
    const Rgba f = g.fill;
    const Rgba band{f.r + (1 - f.r) * 0.16f, f.g + (1 - f.g) * 0.16f, f.b + (1 - f.b) * 0.16f,
                    std::max(0.35f, f.a) * 0.85f * o};
    const bool light = 0.3f * band.r + 0.59f * band.g + 0.11f * band.b > 0.6f && band.a > 0.5f;
    const Rgba text = light ? Rgba{0.08f, 0.08f, 0.10f, 0.95f * o} : Rgba{0.97f, 0.97f, 0.99f, 0.97f * o};
    const float L = std::min(h, 2.05f * l);
    dl->AddRectFilled({tl.x, tl.y}, {tl.x + w, tl.y + L}, Col(band), std::min(0.5f * l + 2, 14 * s),
                      ImDrawFlags_RoundCornersTop);
    const float line = std::max(1.0f, 0.05f * l);
    dl->AddRectFilled({tl.x, tl.y + L}, {tl.x + w, tl.y + L + line}, Col({1, 1, 1, 0.10f * o}));
    const Rgba pill{std::min(1.0f, f.r * 1.9f + 0.25f), std::min(1.0f, f.g * 1.9f + 0.25f),
                    std::min(1.0f, f.b * 1.9f + 0.25f), o};
    const float pw = std::max(2.0f, 0.14f * l);
    dl->AddRectFilled({tl.x + 0.45f * l, tl.y + 0.28f * L}, {tl.x + 0.45f * l + pw, tl.y + 0.72f * L}, Col(pill),
                      0.5f * pw);
    ImFont* font = BoldFont(in, l);
    const float size = l;
    const std::string name = ItemLabel(g.name);
    const float x = tl.x + 0.95f * l, y = tl.y + 0.5f * L - 0.5f * size;
    dl->AddText(font, size, {x, y}, Col(text), name.c_str());
    const float extra = std::max(1.2f, 0.025f * l);
    if (extra > 0.3f) dl->AddText(font, size, {x + extra, y}, Col(text), name.c_str());
    // The member count on a small pill after the name, when it fits.
    const float nameEnd = x + font->CalcTextSizeA(size, 1e9f, 0, name.c_str()).x;
    const std::string count =
        std::to_string(in.groups ? DirectoryMemberCount(*in.groups, g.id) : GroupMemberCount(board, g.id));
    const float cs = 0.62f * l;
    ImFont* small = BoldFont(in, cs);
    const float cw = small->CalcTextSizeA(cs, 1e9f, 0, count.c_str()).x;
    const float cx = nameEnd + 0.5f * l, pad = 0.45f * cs;
    if (cx + cw + 2 * pad > tl.x + w - 0.6f * l) return;
    const float cy = tl.y + 0.5f * L;
    dl->AddRectFilled({cx, cy - 0.5f * cs - 0.1f * cs}, {cx + cw + 2 * pad, cy + 0.5f * cs + 0.1f * cs},
                      Col(light ? Rgba{0, 0, 0, 0.12f * o} : Rgba{1, 1, 1, 0.14f * o}), 0.62f * cs);
    dl->AddText(small, cs, {cx + pad, cy - 0.5f * cs},
                Col(light ? Rgba{0.08f, 0.08f, 0.10f, 0.75f * o} : Rgba{1, 1, 1, 0.78f * o}), count.c_str());
}

namespace {

Rect SwatchOnScreen(const Board& board, const Camera& cam, const Item& palette, int i) {
    const Rect r = PaletteSwatch(palette, i, board.paletteGap);
    const Vec2 a = CameraToWindow(cam, {r.x0, r.y0}), b = CameraToWindow(cam, {r.x1, r.y1});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void DrawHexLabels(ImDrawList* dl, const Board& board, const Item& p, const Camera& cam, const OverlayInputs& in) {
    const float s = in.uiScale;
    for (int i = 0; i < static_cast<int>(p.colours.size()); ++i) {
        const Rect r = SwatchOnScreen(board, cam, p, i);
        const float w = r.Width();
        if (w < 44 * s || r.x1 < 0 || r.y1 < 0 || r.x0 > in.windowW || r.y0 > in.windowH) continue;
        const Rgba c = p.colours[static_cast<size_t>(i)];
        const std::string hex = ColourHex(c);
        const float size = std::clamp(0.17f * w, 10 * s, 15 * s);
        // Small codes read best in the interface font baked near their size.
        ImFont* font = in.fonts ? UiFont(*in.fonts, size / s) : nullptr;
        if (!font) font = BoardTextFont(in);
        const ImVec2 ts = font->CalcTextSizeA(size, 1e9f, 0, hex.c_str());
        const bool light = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.55f;
        const Rgba ink = light ? Rgba{0, 0, 0, 0.75f * p.opacity} : Rgba{1, 1, 1, 0.85f * p.opacity};
        dl->AddText(font, size, {std::round(0.5f * (r.x0 + r.x1) - 0.5f * ts.x), std::round(r.y1 - 0.08f * w - ts.y)},
                    Col(ink), hex.c_str());
    }
}

namespace {

void SwatchHoverMark(ImDrawList* dl, const Board& board, const OverlayInputs& in) {
    const Item* p = board.Find(in.hoverPalette);
    if (!p || in.hoverSwatch < 0 || in.hoverSwatch >= static_cast<int>(p->colours.size())) return;
    const float s = in.uiScale;
    const Rect r = SwatchOnScreen(board, board.camera, *p, in.hoverSwatch);
    const float rounding = in.settings && in.settings->paletteRound ? 0.18f * r.Width() : 0;
    dl->AddRect({r.x0 - 1.5f * s, r.y0 - 1.5f * s}, {r.x1 + 1.5f * s, r.y1 + 1.5f * s}, IM_COL32(255, 255, 255, 220),
                rounding + 1.5f * s, 0, 1.5f * s);
    if (r.Width() < 22 * s) return;
    const RemoveMark mark = SwatchRemoveMark(r, s);
    dl->AddCircleFilled({mark.centre.x, mark.centre.y}, mark.radius,
                        in.hoverRemoveMark ? IM_COL32(230, 70, 60, 255) : IM_COL32(20, 20, 24, 210));
    const float d = mark.radius * 0.45f;
    dl->AddLine({mark.centre.x - d, mark.centre.y - d}, {mark.centre.x + d, mark.centre.y + d}, IM_COL32_WHITE,
                1.6f * s);
    dl->AddLine({mark.centre.x - d, mark.centre.y + d}, {mark.centre.x + d, mark.centre.y - d}, IM_COL32_WHITE,
                1.6f * s);
}

}  // namespace

void DrawOrganiseOverlay(const Board& board, const OverlayInputs& in) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    SwatchHoverMark(dl, board, in);
    if (const Item* flashed = in.flashItem ? board.Find(in.flashItem) : nullptr; flashed && in.flashStrength > 0) {
        const float s = in.uiScale;
        const Rect b = ItemBounds(*flashed);
        const Vec2 a = CameraToWindow(board.camera, {b.x0, b.y0}), z = CameraToWindow(board.camera, {b.x1, b.y1});
        dl->AddRect({a.x - 3 * s, a.y - 3 * s}, {z.x + 3 * s, z.y + 3 * s},
                    Col({0.3725f, 0.5804f, 1.0f, 0.9f * in.flashStrength}), 5 * s, 0, 2 * s);
    }
    if (in.tableDrag) {
        const Rect& r = *in.tableDrag;
        dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(95, 148, 255, 24));
        dl->AddRect({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(95, 148, 255, 200), 4 * in.uiScale, 0, 1.5f * in.uiScale);
    }
}

}  // namespace pinwall
