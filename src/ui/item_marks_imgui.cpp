#include <imgui.h>

#include <cmath>
#include <cstdint>

#include "ui/item_marks.h"

namespace pinwall {
namespace {

// Whether the six indices at idx draw the quad of four consecutive vertices as the interface
// library lays out a glyph or a square box (top-left, top-right, bottom-right, bottom-left, in
// one colour, the texture rectangle along its sides); if so, the quad as a renderer box.
bool AsQuad(const ImDrawIdx* idx, const ImDrawVert* vtx, size_t vertexCount, CardBox& box, UvRect4& uv,
            uint32_t& colour) {
    const unsigned i = idx[0];
    if (idx[1] != i + 1 || idx[2] != i + 2 || idx[3] != i || idx[4] != i + 2 || idx[5] != i + 3) return false;
    if (i + 3 >= vertexCount) return false;
    const ImDrawVert &a = vtx[i], &b = vtx[i + 1], &c = vtx[i + 2], &d = vtx[i + 3];
    if (a.col != b.col || a.col != c.col || a.col != d.col) return false;
    if (a.uv.y != b.uv.y || b.uv.x != c.uv.x || c.uv.y != d.uv.y || d.uv.x != a.uv.x) return false;
    const float e1x = b.pos.x - a.pos.x, e1y = b.pos.y - a.pos.y;
    const float e2x = d.pos.x - a.pos.x, e2y = d.pos.y - a.pos.y;
    const float l1 = std::sqrt(e1x * e1x + e1y * e1y), l2 = std::sqrt(e2x * e2x + e2y * e2y);
    if (!(l1 > 1e-4f) || !(l2 > 1e-4f)) return false;
    if (std::fabs(e1x * e2x + e1y * e2y) > 1e-3f * l1 * l2) return false;  // square corners
    if (e1x * e2y - e1y * e2x <= 0) return false;                          // not mirrored
    if (std::fabs(a.pos.x + e1x + e2x - c.pos.x) > 0.01f || std::fabs(a.pos.y + e1y + e2y - c.pos.y) > 0.01f)
        return false;
    box = {(a.pos.x + c.pos.x) * 0.5f, (a.pos.y + c.pos.y) * 0.5f, l1, l2, std::atan2(e1y, e1x)};
    uv = {a.uv.x, a.uv.y, c.uv.x, c.uv.y};
    colour = a.col;
    return true;
}

Rgba Unpack(uint32_t c) {
    return {static_cast<float>((c >> IM_COL32_R_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((c >> IM_COL32_G_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((c >> IM_COL32_B_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f};
}

MarkVertex Mark(const ImDrawVert& v) {
    const uint32_t c = v.col;
    const uint32_t rgba = ((c >> IM_COL32_R_SHIFT) & 0xFF) | (((c >> IM_COL32_G_SHIFT) & 0xFF) << 8) |
                          (((c >> IM_COL32_B_SHIFT) & 0xFF) << 16) | (((c >> IM_COL32_A_SHIFT) & 0xFF) << 24);
    return {v.pos.x, v.pos.y, v.uv.x, v.uv.y, rgba};
}

}  // namespace

void SendDrawList(Renderer& r, const ImDrawList& list, std::vector<MarkVertex>& tris) {
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        const auto texture = static_cast<unsigned>(reinterpret_cast<intptr_t>(cmd.GetTexID()));
        if (texture == 0) continue;
        const Rect clip{cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w};
        if (!(clip.x1 > clip.x0) || !(clip.y1 > clip.y0)) continue;
        const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
        const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
        const size_t vertexCount = static_cast<size_t>(list.VtxBuffer.Size) - cmd.VtxOffset;
        tris.clear();
        auto sendTriangles = [&] {
            if (!tris.empty()) r.DrawMarkTriangles(tris.data(), tris.size(), texture, clip);
            tris.clear();
        };
        for (unsigned i = 0; i + 3 <= cmd.ElemCount;) {
            CardBox box;
            UvRect4 uv;
            uint32_t colour = 0;
            if (i + 6 <= cmd.ElemCount && AsQuad(idx + i, vtx, vertexCount, box, uv, colour)) {
                sendTriangles();
                r.DrawTintedQuad(box, Unpack(colour), texture, uv, clip);
                i += 6;
                continue;
            }
            for (unsigned k = 0; k < 3; ++k) {
                const unsigned v = idx[i + k];
                if (v < vertexCount) tris.push_back(Mark(vtx[v]));
            }
            if (tris.size() % 3 != 0) tris.resize(tris.size() / 3 * 3);
            i += 3;
        }
        sendTriangles();
    }
}

BoardMarkPainter::BoardMarkPainter() = default;
BoardMarkPainter::~BoardMarkPainter() = default;

void BoardMarkPainter::BeginWindowFrame(const Board& board, const OverlayInputs& frame) {
    frame_ = frame;
    hovered_ = OverlayHovered(board, frame);
    inFrame_ = true;
}

void BoardMarkPainter::EndWindowFrame() {
    inFrame_ = false;
    frame_ = {};
    hovered_ = nullptr;
}

void BoardMarkPainter::PaintItemMarks(Renderer& r, const Board& board, const Item& item, const Camera& camera,
                                      float uiScale, bool offscreen) {
    if (!ImGui::GetCurrentContext()) return;
    const bool window = !offscreen && inFrame_;
    OverlayInputs in = window ? frame_ : base;
    in.uiScale = uiScale;
    in.windowW = camera.viewW;
    in.windowH = camera.viewH;
    if (!in.fonts || !in.settings) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (!atlas || !atlas->TexID) return;
    if (!list_) list_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    ImDrawList& dl = *list_;
    dl._ResetForNewFrame();
    dl.Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
               ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    // Marks of items partly off the view are cut at a margin around it.
    dl.PushClipRect({-64, -64}, {camera.viewW + 64, camera.viewH + 64});
    dl.PushTextureID(atlas->TexID);
    DrawItemMarks(&dl, board, item, camera, in, window ? hovered_ : nullptr, !window);
    dl.PopTextureID();
    dl.PopClipRect();
    SendDrawList(r, dl, triangles_);
}

}  // namespace pinwall
