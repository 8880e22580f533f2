#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "render/board_background.h"
#include "ui/board_overlay.h"
#include "ui/comment_markers.h"
#include "ui/icons.h"
#include "ui/model_card_layout.h"
#include "ui/note_text.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

ImU32 Col(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32({r, g, b, a}); }

// The four corners of the item's box on screen, clockwise from the top-left.
void ScreenCorners(const Item& it, const Camera& cam, float grow, ImVec2 out[4]) {
    const Vec2 c = CameraToWindow(cam, ItemCentre(it));
    // grow is added after the zoom, so it is a distance in window units that stays the same at any
    // zoom.
    const float hw = it.w * cam.zoom * 0.5f + grow, hh = it.h * cam.zoom * 0.5f + grow;
    const float cs = std::cos(it.rotation), sn = std::sin(it.rotation);
    const Vec2 l[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int i = 0; i < 4; ++i) out[i] = {c.x + l[i].x * cs - l[i].y * sn, c.y + l[i].x * sn + l[i].y * cs};
}

// An item that is practically upright gets a rectangle with rounded corners. A turned one is drawn
// as a closed line through its four corners, where the rounding is not used.
void Outline(ImDrawList* dl, const Item& it, const Camera& cam, float grow, float rounding, ImU32 col, float thick) {
    if (std::fabs(it.rotation) < 1e-4f) {
        const Vec2 c = CameraToWindow(cam, ItemCentre(it));
        const float hw = it.w * cam.zoom * 0.5f + grow, hh = it.h * cam.zoom * 0.5f + grow;
        dl->AddRect({c.x - hw, c.y - hh}, {c.x + hw, c.y + hh}, col, rounding, 0, thick);
        return;
    }
    ImVec2 p[4];
    ScreenCorners(it, cam, grow, p);
    dl->AddPolyline(p, 4, col, ImDrawFlags_Closed, thick);
}

bool Selected(const OverlayInputs& in, uint64_t id) {
    // Without a selection list nothing counts as selected.
    return in.selection && std::find(in.selection->begin(), in.selection->end(), id) != in.selection->end();
}

void DrawEmptyBoard(ImDrawList* dl, const OverlayInputs& in) {
    const float s = in.uiScale;
    const float cx = in.windowW * 0.5f, cy = in.windowH * 0.5f;
    const ImU32 icon = Col(0.6353f, 0.6471f, 0.6745f, 0.55f);
    // A picture (frame, mountain and sun) and a cube outline above the centre.
    const float u = 26 * s;
    const ImVec2 pa{cx - 2.3f * u, cy - 24 * s - 2.0f * u}, pb{cx - 0.3f * u, cy - 24 * s - 0.4f * u};
    dl->AddRect(pa, pb, icon, 5 * s, 0, 1.6f * s);
    dl->AddTriangleFilled({pa.x + 0.25f * u, pb.y - 0.2f * u}, {pa.x + 0.9f * u, pa.y + 0.6f * u},
                          {pa.x + 1.6f * u, pb.y - 0.2f * u}, icon);
    dl->AddCircleFilled({pb.x - 0.5f * u, pa.y + 0.45f * u}, 0.18f * u, icon);
    const ImVec2 c0{cx + 1.3f * u, cy - 24 * s - 1.2f * u};
    const float e = 0.75f * u;
    const ImVec2 top[4] = {{c0.x, c0.y - e}, {c0.x + e, c0.y - e * 0.5f}, {c0.x, c0.y}, {c0.x - e, c0.y - e * 0.5f}};
    dl->AddPolyline(top, 4, icon, ImDrawFlags_Closed, 1.6f * s);
    dl->AddLine(top[3], {top[3].x, top[3].y + e}, icon, 1.6f * s);
    dl->AddLine(top[1], {top[1].x, top[1].y + e}, icon, 1.6f * s);
    dl->AddLine(top[2], {top[2].x, top[2].y + e}, icon, 1.6f * s);
    dl->AddLine({top[3].x, top[3].y + e}, {top[2].x, top[2].y + e}, icon, 1.6f * s);
    dl->AddLine({top[1].x, top[1].y + e}, {top[2].x, top[2].y + e}, icon, 1.6f * s);

    auto centred = [&](ImFont* font, float size, float y, ImU32 col, const char* text) {
        const ImVec2 sz = font->CalcTextSizeA(size, 1e9f, 0, text);
        dl->AddText(font, size, {std::round(cx - sz.x * 0.5f), std::round(y)}, col, text);
    };
    ImFont* bold = UiFont(*in.fonts, 20, true);
    ImFont* regular = UiFont(*in.fonts, 14);
    const float y0 = cy + 4 * s;
    centred(bold, bold->FontSize, y0, Col(0.9255f, 0.9294f, 0.9373f, 1), "Drop images, GIFs, videos or 3D models here");
    centred(regular, regular->FontSize, y0 + 32 * s, Col(0.6353f, 0.6471f, 0.6745f, 1),
            "PNG  JPG  GIF  PSD  WEBP  TIFF  AVIF  HEIC  EXR  SVG     MP4  MOV  WEBM     GLB  FBX  OBJ     WALL  PUR");
    centred(regular, regular->FontSize, y0 + 54 * s, Col(0.6353f, 0.6471f, 0.6745f, 1),
            ExpandTooltipKeys(
                "{paste} to paste   \xC2\xB7   {toggle-library} for your board library   \xC2\xB7   {shortcuts} for "
                "shortcuts")
                .c_str());
}

void DrawTypeBadge(ImDrawList* dl, const Item& it, const Camera& cam, const OverlayInputs& in, bool hovered) {
    const float s = in.uiScale;
    const float w = it.w * cam.zoom, h = it.h * cam.zoom;
    if (w < 110 * s || h < 70 * s) return;
    const char* word = "IMG";
    const char* icon = "\xEE\x83\xB9";  // U+E0F9 image
    if (it.kind == ItemKind::Picture && it.image && it.image->IsAnimated()) word = "GIF";
    if (it.kind == ItemKind::Video) word = "VIDEO", icon = "\xEE\x83\x94";  // U+E0D4 film
    if (it.kind == ItemKind::Model) word = "3D", icon = "\xEE\x81\xA5";     // U+E065 box
    const float S = hovered ? 0.8f : 0.38f;
    ImFont* font = UiFont(*in.fonts, 9, true);
    ImFont* iconFont = IconFont(*in.fonts, 9);
    const float textW = font->CalcTextSizeA(font->FontSize, 1e9f, 0, word).x;
    const float pillH = 15 * s, pillW = 6 * s + 10 * s + 4 * s + textW + 7 * s;
    // The pill sits 6 s inside the top-right corner and turns with the item.
    const Vec2 c = CameraToWindow(cam, ItemCentre(it));
    const float right = w * 0.5f - 6 * s, top = -h * 0.5f + 6 * s;
    const float left = right - pillW;
    const ImU32 bg = IM_COL32(14, 15, 18, static_cast<int>(160 * S));
    // Drawn upright about the item's centre; a rotated item's badge is then turned with it.
    const int firstVertex = dl->VtxBuffer.Size;
    {
        const ImVec2 a{c.x + left, c.y + top}, b{c.x + right, c.y + top + pillH};
        dl->AddRectFilled(a, b, bg, 7.5f * s);
        dl->AddText(iconFont, iconFont->FontSize, {a.x + 6 * s, a.y + (pillH - iconFont->FontSize) * 0.5f},
                    IM_COL32(255, 255, 255, static_cast<int>(235 * S)), icon);
        dl->AddText(font, font->FontSize, {a.x + 20 * s, a.y + (pillH - font->FontSize) * 0.5f},
                    IM_COL32(255, 255, 255, static_cast<int>(225 * S)), word);
        // A stopped GIF or a paused video shows a play mark in the pill.
        const bool stopped = (it.kind == ItemKind::Picture && it.image && it.image->IsAnimated() && !it.playing) ||
                             (it.kind == ItemKind::Video && it.video && it.video->decoder && it.video->decoder->paused);
        if (stopped) {
            const float px = a.x - 12 * s, py = a.y + pillH * 0.5f;
            dl->AddRectFilled({px - 4 * s, a.y}, {px + 10 * s, a.y + pillH}, bg, 7.5f * s);
            dl->AddTriangleFilled({px, py - 4 * s}, {px, py + 4 * s}, {px + 6 * s, py}, IM_COL32(255, 200, 90, 255));
        }
        // A model whose view is locked shows a lock disc left of the pill.
        if (it.kind == ItemKind::Model && it.viewLocked) {
            const float r = pillH * 0.5f;
            const ImVec2 centre{a.x - 4 * s - r, a.y + r};
            dl->AddCircleFilled(centre, r, IM_COL32(95, 148, 255, static_cast<int>(255 * S)), 20);
            const char* lock = "\xEE\x84\x8E";  // U+E10E lock
            const ImVec2 size = iconFont->CalcTextSizeA(iconFont->FontSize, 1e9f, 0, lock);
            dl->AddText(iconFont, iconFont->FontSize, {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f},
                        IM_COL32(255, 255, 255, static_cast<int>(235 * S)), lock);
        }
        // While hovered, the pixel size of the shown part.
        if (hovered && (it.kind == ItemKind::Picture || it.kind == ItemKind::Video)) {
            const int pw =
                it.kind == ItemKind::Picture ? (it.image ? it.image->width : 0) : (it.video ? it.video->width : 0);
            const int ph =
                it.kind == ItemKind::Picture ? (it.image ? it.image->height : 0) : (it.video ? it.video->height : 0);
            char size[48];
            std::snprintf(size, sizeof size, "%d \xC3\x97 %d",
                          std::max(1, static_cast<int>(std::lround(std::fabs(it.uv.uMax - it.uv.uMin) * pw))),
                          std::max(1, static_cast<int>(std::lround(std::fabs(it.uv.vMax - it.uv.vMin) * ph))));
            const float sw = font->CalcTextSizeA(font->FontSize, 1e9f, 0, size).x + 14 * s;
            const float sx = a.x - (stopped ? 20 * s : 0) - 4 * s - sw;
            dl->AddRectFilled({sx, a.y}, {sx + sw, a.y + pillH}, bg, 7.5f * s);
            dl->AddText(font, font->FontSize, {sx + 7 * s, a.y + (pillH - font->FontSize) * 0.5f},
                        IM_COL32(255, 255, 255, static_cast<int>(225 * S)), size);
        }
    }
    if (std::fabs(it.rotation) >= 1e-4f) {
        const float cs = std::cos(it.rotation), sn = std::sin(it.rotation);
        for (int i = firstVertex; i < dl->VtxBuffer.Size; ++i) {
            ImVec2& p = dl->VtxBuffer[i].pos;
            const float dx = p.x - c.x, dy = p.y - c.y;
            p = {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
        }
    }
}

// The pin button shows on pinned items and on the hovered one, when the box has room.
bool PinShows(const Item& it, const Item* hovered, float s, float w, float h) {
    const bool pinnable = it.kind == ItemKind::Picture || it.kind == ItemKind::Model || it.kind == ItemKind::Note ||
                          it.kind == ItemKind::Video;
    return pinnable && (&it == hovered || it.pinned) && w >= 90 * s && h >= 60 * s;
}

// The video's bar and message, and the pin button, on an unrotated item on screen.
void DrawBarAndPin(ImDrawList* dl, const Item& it, const Camera& cam, const OverlayInputs& in, const Item* hovered) {
    const float s = in.uiScale;
    if (std::fabs(it.rotation) > 1e-4f) return;
    const Vec2 c = CameraToWindow(cam, ItemCentre(it));
    const float w = it.w * cam.zoom, h = it.h * cam.zoom;
    const ImVec2 tl{c.x - w * 0.5f, c.y - h * 0.5f}, br{c.x + w * 0.5f, c.y + h * 0.5f};
    if (br.x < 0 || br.y < 0 || tl.x > cam.viewW || tl.y > cam.viewH) return;
    // Video bar: the position along the bottom edge, or the message when it cannot play.
    if (it.kind == ItemKind::Video && it.video && w >= 80 * s) {
        const VideoAsset& v = *it.video;
        const float pos = v.decoder ? static_cast<float>(v.decoder->position.load()) : 0.0f;
        const float f = std::clamp(pos / std::max(0.001f, static_cast<float>(v.duration)), 0.0f, 1.0f);
        dl->AddRectFilled({tl.x, br.y - 3 * s}, {br.x, br.y}, IM_COL32(0, 0, 0, 90));
        dl->AddRectFilled({tl.x, br.y - 3 * s}, {tl.x + f * w, br.y}, Col(0.3725f, 0.5804f, 1.0f, 0.9f));
        if (v.decoder && v.decoder->failed.load()) {
            ImFont* font = UiFont(*in.fonts, 13);
            dl->AddText(font, font->FontSize, {tl.x + 10 * s, tl.y + 8 * s}, Col(1, 1, 1, 0.9f),
                        "Cannot play this video");
        }
    }
    if (PinShows(it, hovered, s, w, h)) {
        const ImVec2 pc{tl.x + 10 * s + 14 * s, br.y - 10 * s - 14 * s};
        dl->AddCircleFilled(pc, 14 * s,
                            it.pinned ? Col(0.3725f, 0.5804f, 1.0f, 0.9f) : Col(0.06f, 0.065f, 0.075f, 0.75f), 24);
        ImFont* icons = IconFont(*in.fonts, 14);
        const char* glyph = it.pinned ? "\xEE\x89\x98" : "\xEE\x8A\xB5";  // pin / pin-off
        const ImVec2 gs = icons->CalcTextSizeA(icons->FontSize, 1e9f, 0, glyph);
        dl->AddText(icons, icons->FontSize, {std::round(pc.x - gs.x * 0.5f), std::round(pc.y - gs.y * 0.5f)},
                    Col(1, 1, 1, 0.95f), glyph);
    }
}

}  // namespace

const Item* OverlayHovered(const Board& board, const OverlayInputs& in) {
    if (!in.mouse) return nullptr;
    const Vec2 b = CameraToBoard(board.camera, *in.mouse);
    return const_cast<Board&>(board).Pick(b, 6 * in.uiScale / board.camera.zoom);
}

void DrawItemMarks(ImDrawList* dl, const Board& board, const Item& it, const Camera& cam, const OverlayInputs& in,
                   const Item* hovered, bool offscreen) {
    if (it.hidden || !in.fonts || !in.settings) return;
    const float s = in.uiScale;
    switch (it.kind) {
        case ItemKind::Group: {
            const float radius = std::min(it.fontSize * 0.5f * cam.zoom + 2, 14 * s);
            Outline(dl, it, cam, 0, radius, Col(1, 1, 1, 0.06f), 1);
            if (!it.name.empty() && (offscreen || it.id != in.renamingGroup)) DrawGroupTitle(dl, board, it, cam, in);
            return;
        }
        case ItemKind::Palette:
            if (in.settings->paletteLabels) DrawHexLabels(dl, board, it, cam, in);
            return;
        case ItemKind::Note:
            DrawNoteText(dl, it, cam,
                         {in.fonts, in.settings->noteFont, offscreen ? 0 : in.editingNote, cam.viewW, cam.viewH});
            if (!offscreen && in.commentMarkers) DrawNoteCommentMarkers(dl, *in.commentMarkers, it.id, *in.fonts, s);
            break;
        case ItemKind::Model:
            if (!offscreen && in.commentMarkers) DrawModelCommentMarkers(dl, *in.commentMarkers, it.id, *in.fonts, s);
            break;
        default:
            break;
    }
    if (offscreen) return;
    const bool badged = it.kind == ItemKind::Picture || it.kind == ItemKind::Video || it.kind == ItemKind::Model;
    if (badged && in.settings->typeBadges && ItemOnScreen(it, cam)) DrawTypeBadge(dl, it, cam, in, &it == hovered);
    DrawBarAndPin(dl, it, cam, in, hovered);
}

void DrawBoardOverlay(const Board& board, const OverlayInputs& in) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const Camera& cam = board.camera;
    const float s = in.uiScale;

    if (!in.maximised) dl->AddRect({0.5f, 0.5f}, {in.windowW - 0.5f, in.windowH - 0.5f}, Col(1, 1, 1, 0.09f), 0, 0, 1);

    DrawOrganiseOverlay(board, in);

    // The item under the mouse.
    const Item* hovered = OverlayHovered(board, in);

    if (board.items.empty() && !in.loading && !in.libraryOpen) DrawEmptyBoard(dl, in);

    for (const auto& p : board.items) {
        const Item& it = *p;
        if (it.hidden || std::fabs(it.rotation) > 1e-4f) continue;
        const Vec2 c = CameraToWindow(cam, ItemCentre(it));
        const float w = it.w * cam.zoom, h = it.h * cam.zoom;
        const ImVec2 tl{c.x - w * 0.5f, c.y - h * 0.5f}, br{c.x + w * 0.5f, c.y + h * 0.5f};
        if (br.x < 0 || br.y < 0 || tl.x > in.windowW || tl.y > in.windowH) continue;
        const bool isSelected = Selected(in, it.id);
        const bool pinShows = PinShows(it, hovered, s, w, h);
        // Model label: name and triangle count, bottom-left.
        if (it.kind == ItemKind::Model && it.model && (isSelected || &it == hovered) && w >= 140 * s && h >= 90 * s) {
            const size_t tris = it.model->data.indices.size() / 3;
            char count[32];
            if (tris < 1000)
                std::snprintf(count, sizeof count, "%zu", tris);
            else if (tris < 1000000)
                std::snprintf(count, sizeof count, "%.1fk", tris / 1000.0);
            else
                std::snprintf(count, sizeof count, "%.1fM", tris / 1e6);
            const std::string label = it.name + "   " + count + " tris";
            ImFont* font = UiFont(*in.fonts, 13);
            const float x = tl.x + (pinShows ? 48 * s : 10 * s);
            const float y = br.y - 10 * s - font->FontSize;
            // On a dark pill, so that the name reads over the model drawn behind it.
            const float textW = font->CalcTextSizeA(font->FontSize, 1e9f, 0, label.c_str()).x;
            dl->PushClipRect(tl, br, true);
            dl->AddRectFilled({x - 6 * s, y - 3 * s},
                              {std::min(br.x - 4 * s, x + textW + 6 * s), y + font->FontSize + 3 * s},
                              Col(0.06f, 0.065f, 0.075f, 0.7f), 6 * s);
            dl->AddText(font, font->FontSize, {x, y}, Col(0.93f, 0.93f, 0.95f, 0.85f), label.c_str());
            dl->PopClipRect();
        }
        // The model controls hint for the model under the pointer.
        if (it.kind == ItemKind::Model && &it == hovered) {
            ImFont* font = UiFont(*in.fonts, 12.5f);
            const char* keys[3] = {"Alt + LMB", "Alt + MMB", "Alt + RMB / wheel"};
            const char* words[3] = {"orbit", "pan", "zoom"};
            const float lineH = font->FontSize + 4 * s;
            float widest = 0;
            for (int i = 0; i < 3; ++i)
                widest = std::max(widest, font->CalcTextSizeA(font->FontSize, 1e9f, 0, keys[i]).x +
                                              font->CalcTextSizeA(font->FontSize, 1e9f, 0, words[i]).x + 8 * s);
            const char* locked = "3D view locked (lock in the toolbar)";
            if (it.viewLocked) widest = font->CalcTextSizeA(font->FontSize, 1e9f, 0, locked).x;
            const float pillW = widest + 20 * s, pillH = (it.viewLocked ? 1 : 3) * lineH + 12 * s;
            // Under the type badge and clear of the name at the bottom, when the card has room.
            const ModelCardLayout layout = LayOutModelCard({tl.x, tl.y, br.x, br.y}, s, 0,
                                                           UiFont(*in.fonts, 13)->FontSize, {pillW, pillH}, 40 * s);
            if (layout.hint) {
                const float y0 = layout.hint->y0;
                const ImVec2 p0{c.x - pillW * 0.5f, y0};
                dl->AddRectFilled(p0, {p0.x + pillW, p0.y + pillH}, Col(0.06f, 0.065f, 0.075f, 0.82f), 8 * s);
                if (it.viewLocked) {
                    dl->AddText(font, font->FontSize, {p0.x + 10 * s, p0.y + 6 * s}, Col(0.93f, 0.93f, 0.95f, 1),
                                locked);
                } else {
                    for (int i = 0; i < 3; ++i) {
                        const float ly = p0.y + 6 * s + i * lineH;
                        dl->AddText(font, font->FontSize, {p0.x + 10 * s, ly}, Col(0.93f, 0.93f, 0.95f, 1), keys[i]);
                        const float kw = font->CalcTextSizeA(font->FontSize, 1e9f, 0, keys[i]).x;
                        dl->AddText(font, font->FontSize, {p0.x + 10 * s + kw + 8 * s, ly},
                                    Col(0.6353f, 0.6471f, 0.6745f, 1), words[i]);
                    }
                }
            }
        }
    }

    if (hovered && !Selected(in, hovered->id) && hovered->kind != ItemKind::Group)
        Outline(dl, *hovered, cam, 0, 0, Col(1, 1, 1, 0.25f), 1 * s);

    if (in.selection) {
        const float alpha = in.selection->size() == 1 ? 0.85f : 0.55f;
        for (uint64_t id : *in.selection) {
            const Item* it = board.Find(id);
            if (!it) continue;
            float radius = 5 * s;
            if (it->kind == ItemKind::Picture || it->kind == ItemKind::Drawing || it->kind == ItemKind::Video)
                radius = 0;
            if (it->kind == ItemKind::Model)
                radius = std::min(0.12f * std::min(it->w, it->h) * cam.zoom, 10 * s) + 4 * s;
            if (it->kind == ItemKind::Note)
                radius = it->fill.a > 0 ? std::clamp(it->fontSize * 0.175f * cam.zoom, 1.0f, 5 * s) + 2 * s : 3 * s;
            Outline(dl, *it, cam, 4 * s, radius, Col(0.3725f, 0.5804f, 1.0f, alpha), 1.5f * s);
        }
        // A selected table's inner lines can be dragged: a small handle on the middle of each.
        for (uint64_t id : *in.selection) {
            const Item* t = board.Find(id);
            if (!t || t->kind != ItemKind::Table || t->hidden) continue;
            auto handle = [&](Vec2 local) {
                const Vec2 p = CameraToWindow(cam, LocalToBoard(*t, local));
                dl->AddCircleFilled({p.x, p.y}, 3.5f * s, Col(1, 1, 1, 1), 12);
                dl->AddCircle({p.x, p.y}, 3.5f * s, Col(0.3725f, 0.5804f, 1.0f, 1), 12, 1.5f * s);
            };
            for (float c : t->columns) handle({c, 0.5f});
            for (float r : t->rows) handle({0.5f, r});
        }
        // Corner handles of the selection box.
        if (auto box = SelectionBoxOf(board, *in.selection)) {
            const bool anyMovable = std::any_of(in.selection->begin(), in.selection->end(), [&](uint64_t id) {
                const Item* it = board.Find(id);
                return it && !it->pinned;
            });
            if (anyMovable) {
                for (int c = 0; c < 4; ++c) {
                    const Vec2 p = CameraToWindow(cam, SelectionBoxCorner(*box, c));
                    dl->AddCircleFilled({p.x, p.y}, 4.5f * s, Col(1, 1, 1, 1), 16);
                    dl->AddCircle({p.x, p.y}, 4.5f * s, Col(0.3725f, 0.5804f, 1.0f, 1), 16, 1.5f * s);
                }
            }
        }
    }
    if (in.drag) {
        for (const GuideLine& g : in.drag->guides) {
            const Vec2 a = CameraToWindow(cam, {g.x0, g.y0}), b = CameraToWindow(cam, {g.x1, g.y1});
            dl->AddLine({a.x, a.y}, {b.x, b.y}, Col(1.0f, 0.36f, 0.62f, 0.9f), 1 * s);
        }
        if (in.drag->kind == DragKind::RubberBand) {
            const Rect r = in.drag->band;
            const Vec2 a = CameraToWindow(cam, {r.x0, r.y0}), b = CameraToWindow(cam, {r.x1, r.y1});
            dl->AddRectFilled({a.x, a.y}, {b.x, b.y}, Col(0.3725f, 0.5804f, 1.0f, 0.08f));
            dl->AddRect({a.x, a.y}, {b.x, b.y}, Col(0.3725f, 0.5804f, 1.0f, 0.7f), 0, 0, 1 * s);
        }
        if (in.drag->kind == DragKind::Rotate && in.mouse) {
            char text[32];
            float degrees = (in.drag->startSelectionBox.rotation + in.drag->angle) * 180.0f / 3.14159265f;
            degrees = std::remainder(degrees, 360.0f);
            std::snprintf(text, sizeof text, "%.0f\xC2\xB0", degrees);
            ImFont* font = UiFont(*in.fonts, 12, true);
            const ImVec2 ts = font->CalcTextSizeA(font->FontSize, 1e9f, 0, text);
            const ImVec2 p{in.mouse->x + 18 * s, in.mouse->y + 18 * s};
            dl->AddRectFilled(p, {p.x + ts.x + 14 * s, p.y + ts.y + 8 * s}, Col(0.1333f, 0.1373f, 0.1529f, 0.95f),
                              (ts.y + 8 * s) * 0.5f);
            dl->AddText(font, font->FontSize, {p.x + 7 * s, p.y + 4 * s}, Col(1, 1, 1, 1), text);
        }
    }
    // The rotate cursor: a turning arrow with a dark halo so it reads on any picture.
    if (in.toolCursor != 0 && in.mouse) {
        const ImVec2 at{in.mouse->x, in.mouse->y};
        if (in.toolCursor == 1) {
            const float r = std::max(1.5f, in.toolRadius);
            dl->AddCircleFilled(at, r, Col(in.toolColour.r, in.toolColour.g, in.toolColour.b, 0.9f), 16);
            dl->AddCircle(at, r + 1.5f * s, Col(0, 0, 0, 0.45f), 16, 1 * s);
        } else {
            dl->AddCircle(at, in.toolRadius + 1 * s, Col(0, 0, 0, 0.5f), 24, 1 * s);
            dl->AddCircle(at, in.toolRadius, Col(1, 1, 1, 0.9f), 24, 1.5f * s);
        }
    }
    if (in.rotateCursor && in.mouse) {
        const UiContext ui{in.fonts, s, 0};
        const ImVec2 at{in.mouse->x, in.mouse->y};
        dl->AddCircleFilled(at, 11 * s, Col(0.08f, 0.08f, 0.09f, 0.55f), 20);
        IconGlyph(ui, dl, icon::kRotateCw, at, Col(1, 1, 1, 1), 16);
    }
}

}  // namespace pinwall
