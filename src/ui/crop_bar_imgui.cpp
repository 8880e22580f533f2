#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "board/camera.h"
#include "ui/crop_bar.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widget_paint.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

ImU32 Col(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32({r, g, b, a}); }

// Projects p onto the line through a and b and clamps the foot to the segment, so beyond an end
// the distance is to that end. A segment of zero length gives the distance to a instead of
// dividing by zero.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

CropBarAction DrawCropBar(const UiContext& ui, const std::string& sizeText, const Rect& box, float windowW,
                          float windowH) {
    CropBarAction act;
    const float s = ui.s;
    const Vec2 at = PlaceCropBar(box, windowW, windowH, s);
    ImGui::SetNextWindowPos({at.x, at.y}, ImGuiCond_Always, {0.5f, 0});
    ImGui::SetNextWindowBgAlpha(0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin("##cropbar", nullptr, flags)) {
        PaintWindowPanel(ui, PanelStyle::Bar, 0);
        const ImVec2 p = ImGui::GetCursorScreenPos();
        ImGui::Dummy({24 * s, ImGui::GetFrameHeight()});
        IconGlyph(ui, ImGui::GetWindowDrawList(), icon::kCrop, {p.x + 12 * s, p.y + 0.5f * ImGui::GetFrameHeight()},
                  ToU32(colours::kAccent), 16);
        ImGui::SameLine(0, 4 * s);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(sizeText.c_str());
        ImGui::SameLine(0, 0);
        ToolbarSeparator(ui);
        ImGui::SameLine(0, 0);
        if (TextButton(ui, "Whole picture", icon::kScan)) act.wholePicture = true;
        Tooltip(ui, "Back to the whole picture (still adjustable)");
        ImGui::SameLine(0, 4 * s);
        if (TextButton(ui, "Cancel", icon::kClose)) act.cancel = true;
        Tooltip(ui, "Leave without cropping  ({escape})");
        ImGui::SameLine(0, 6 * s);
        if (BigButton(ui, "Apply", BigButtonKind::Primary, {86 * s, 28 * s}, icon::kCheck)) act.apply = true;
        Tooltip(ui, "Crop  ({apply-crop}, double-click or click outside)");
    }
    ImGui::End();
    return act;
}

void DrawCropOverlay(const Board& board, const CropState& crop, std::optional<Vec2> mouse, float s) {
    const Item* it = board.Find(crop.item);
    if (!it) return;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const Camera& cam = board.camera;
    auto corners = [&](const UvRect& r, ImVec2 out[4]) {
        const SelectionBox b = CropBoxFor(*it, r);
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = CameraToWindow(cam, SelectionBoxCorner(b, i));
            out[i] = {p.x, p.y};
        }
    };
    ImVec2 whole[4], frame[4];
    corners({0, 0, 1, 1}, whole);
    corners(crop.rect, frame);
    dl->AddPolyline(whole, 4, Col(1, 1, 1, 0.18f), ImDrawFlags_Closed, s);
    auto lerp = [](ImVec2 a, ImVec2 b, float t) { return ImVec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
    for (float t : {1.0f / 3, 2.0f / 3}) {
        dl->AddLine(lerp(frame[0], frame[1], t), lerp(frame[3], frame[2], t), Col(1, 1, 1, 0.22f), s);
        dl->AddLine(lerp(frame[0], frame[3], t), lerp(frame[1], frame[2], t), Col(1, 1, 1, 0.22f), s);
    }
    dl->AddPolyline(frame, 4, Col(0, 0, 0, 0.47f), ImDrawFlags_Closed, 3 * s);
    dl->AddPolyline(frame, 4, Col(1, 1, 1, 0.92f), ImDrawFlags_Closed, 1.4f * s);
    const ImU32 lit = IM_COL32(141, 180, 255, 255);
    const Vec2 m = mouse.value_or(Vec2{-1e9f, -1e9f});
    for (int i = 0; i < 4; ++i) {
        const ImVec2 c = frame[i], next = frame[(i + 1) % 4], prev = frame[(i + 3) % 4];
        const bool active =
            crop.handle == i || (crop.handle == kCropNoHandle && std::hypot(m.x - c.x, m.y - c.y) <= 12 * s);
        auto arm = [&](ImVec2 to) {
            const float len = std::hypot(to.x - c.x, to.y - c.y);
            return len > 0 ? lerp(c, to, std::min(18 * s, 0.3f * len) / len) : c;
        };
        const ImVec2 L[3] = {arm(prev), c, arm(next)};
        dl->AddPolyline(L, 3, Col(0, 0, 0, 0.51f), 0, (active ? 7.5f : 6.5f) * s);
        dl->AddPolyline(L, 3, active ? lit : IM_COL32_WHITE, 0, (active ? 4.5f : 3.8f) * s);
    }
    for (int j = 0; j < 4; ++j) {
        const ImVec2 a = frame[j], b = frame[(j + 1) % 4];
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= 70 * s) continue;
        const ImVec2 from = lerp(a, b, 0.5f - 10 * s / len), to = lerp(a, b, 0.5f + 10 * s / len);
        const bool active = crop.handle == kCropFirstEdge + j ||
                            (crop.handle == kCropNoHandle && SegmentDistance(m, {a.x, a.y}, {b.x, b.y}) <= 7 * s &&
                             std::hypot(m.x - a.x, m.y - a.y) > 12 * s && std::hypot(m.x - b.x, m.y - b.y) > 12 * s);
        dl->AddLine(from, to, Col(0, 0, 0, 0.51f), 6.5f * s);
        dl->AddLine(from, to, active ? lit : IM_COL32_WHITE, (active ? 4.5f : 3.8f) * s);
    }
}

}  // namespace pinwall
