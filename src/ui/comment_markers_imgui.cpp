#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "ui/comment_markers.h"
#include "ui/fonts.h"

namespace pinwall {
namespace {

ImU32 Col(Rgba c, float alpha) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a * alpha}); }
ImU32 Col(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32({r, g, b, a}); }
ImVec2 P(Vec2 v) { return {v.x, v.y}; }

// Centres the digits on the point and rounds to whole pixels so that the glyphs stay sharp.
// Without a font nothing is drawn. The buffer suffices, as a 32-bit number has at most 10 digits.
void Number(ImDrawList* dl, const FontSet& fonts, Vec2 centre, float px, uint32_t number, ImU32 colour) {
    ImFont* font = UiFont(fonts, px, true);
    if (!font) return;
    char text[16];
    std::snprintf(text, sizeof text, "%u", number);
    const ImVec2 size = font->CalcTextSizeA(px, 1e9f, 0, text);
    dl->AddText(font, px, {std::round(centre.x - size.x * 0.5f), std::round(centre.y - size.y * 0.5f)}, colour, text);
}

}  // namespace

void DrawModelCommentMarkers(ImDrawList* dl, const std::vector<CommentMarker>& markers, uint64_t modelId,
                             const FontSet& fonts, float s) {
    for (const CommentMarker& m : markers) {
        if (m.modelId != modelId) continue;
        if (m.leader) {
            const ImVec2 line[3] = {P(m.leaderStart), P(m.leaderElbow), P(m.leaderEnd)};
            dl->AddPolyline(line, 3, Col(0, 0, 0, 0.35f * m.alpha), 0, 3.2f * s);
            dl->AddPolyline(line, 3, Col(m.colour, 0.9f * m.alpha), 0, m.leaderWidth);
        }
        if (m.pin) {
            const float r = m.pinRadius;
            const Vec2 c = m.pinCentre;
            dl->AddCircleFilled({c.x, c.y + 1.5f * s}, r + 1.5f * s, Col(0, 0, 0, 0.35f * m.alpha));
            dl->AddCircleFilled(P(c), r, Col(m.colour, m.alpha));
            dl->AddCircle(P(c), r, Col(1, 1, 1, 0.9f * m.alpha), 0, 1.5f * s);
            const ImU32 text = Col(m.textColour, m.alpha);
            if (m.resolved) {
                const ImVec2 tick[3] = {
                    {c.x - 0.45f * r, c.y}, {c.x - 0.1f * r, c.y + 0.35f * r}, {c.x + 0.45f * r, c.y - 0.35f * r}};
                dl->AddPolyline(tick, 3, text, 0, 1.8f * s);
            } else {
                Number(dl, fonts, c, 1.15f * r, m.number, text);
            }
        }
    }
}

void DrawNoteCommentMarkers(ImDrawList* dl, const std::vector<CommentMarker>& markers, uint64_t noteId,
                            const FontSet& fonts, float s) {
    for (const CommentMarker& m : markers) {
        if (m.commentId != noteId) continue;
        if (m.outlineAlpha > 0) {
            const float g = m.outlineGrow;
            dl->AddRect({m.note.x0 - g, m.note.y0 - g}, {m.note.x1 + g, m.note.y1 + g}, Col(m.colour, m.outlineAlpha),
                        m.outlineRadius, 0, 1.5f * s);
        }
        if (m.chip) {
            dl->AddCircleFilled(P(m.chipCentre), m.chipRadius, Col(m.colour, m.chipAlpha));
            dl->AddCircle(P(m.chipCentre), m.chipRadius, Col(0.08f, 0.08f, 0.10f, 0.9f), 0, 1.5f * s);
            Number(dl, fonts, m.chipCentre, 1.2f * m.chipRadius, m.number, Col(m.textColour, 1));
        }
    }
}

}  // namespace pinwall
