#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "media/picture/image_asset.h"
#include "platform/files.h"
#include "ui/icons.h"
#include "ui/similar_panel.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

ImU32 Rgb(int r, int g, int b, float a = 1) {
    return ImGui::ColorConvertFloat4ToU32({r / 255.0f, g / 255.0f, b / 255.0f, a});
}

// An item without an image gives texture name 0. The integer is widened to pointer size before the
// cast to the library's texture type.
ImTextureID Texture(const Item& item) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(item.image ? item.image->texture.name : 0));
}

// The item's visible part narrowed about its centre to the frame's aspect.
void FramedPicture(ImDrawList* dl, const Item& item, ImVec2 a, ImVec2 b, float rounding) {
    // The crop is worked out in picture pixels, because texture coordinates alone do not tell the
    // shape. A missing image counts as 1 by 1.
    const UvRect v = VisibleUv(item);
    float u0 = v.uMin, u1 = v.uMax, v0 = v.vMin, v1 = v.vMax;
    const float pw = std::fabs(u1 - u0) * std::max(1, item.image ? item.image->width : 1);
    const float ph = std::fabs(v1 - v0) * std::max(1, item.image ? item.image->height : 1);
    const float frame = (b.x - a.x) / std::max(1.0f, b.y - a.y);
    if (pw > 0 && ph > 0) {
        // A picture wider than the frame loses its sides, a taller one its top and bottom. A 200
        // by 100 picture in a square frame has keep = 1 * 100 / 200 = 0.5, so a range of 0..1
        // becomes 0.25..0.75. The half width keeps its sign, so a reversed range stays reversed.
        if (pw / ph > frame) {
            const float keep = frame * ph / pw, mid = (u0 + u1) * 0.5f, half = (u1 - u0) * 0.5f * keep;
            u0 = mid - half, u1 = mid + half;
        } else {
            const float keep = pw / (frame * ph), mid = (v0 + v1) * 0.5f, half = (v1 - v0) * 0.5f * keep;
            v0 = mid - half, v1 = mid + half;
        }
    }
    dl->AddImageRounded(Texture(item), a, b, {u0, v0}, {u1, v1}, IM_COL32_WHITE, rounding);
}

}  // namespace

SimilarPanelResult DrawSimilarPanel(const UiContext& ui, const SimilarPanelInputs& in) {
    SimilarPanelResult out;
    const float s = ui.s;
    const Board& board = *in.board;
    const Item* source = board.Find(in.search->sourceId);
    if (!source) return out;
    const float w = 304 * s, h = std::min(640 * s, in.windowH - 120 * s);
    ImGui::SetNextWindowPos({in.windowW - 12 * s - w, 52 * s});
    ImGui::SetNextWindowSize({w, std::max(1.0f, h)});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {16 * s, 16 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12 * s);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8 * s, 8 * s});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{0, 0, 0, 0});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;
    if (!ImGui::Begin("##similar", nullptr, flags)) {
        ImGui::End();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(3);
        return out;
    }
    PaintWindowPanel(ui, PanelStyle::Popup, 3);
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // Header.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    dl->AddRectFilled(top, {top.x + 30 * s, top.y + 30 * s}, Rgb(95, 148, 255, 0.16f), 8 * s);
    IconGlyph(ui, dl, icon::kScanSearch, {top.x + 15 * s, top.y + 15 * s}, Rgb(141, 180, 255), 16);
    dl->AddText(UiFont(*ui.fonts, 14.5f, true), 14.5f * s, {top.x + 40 * s, top.y - 1 * s}, Rgb(236, 237, 239),
                "Similar references");
    dl->AddText(UiFont(*ui.fonts, 12), 12 * s, {top.x + 40 * s, top.y + 18 * s}, Rgb(110, 113, 122),
                "Same shapes, colours and layout");
    ImGui::SetCursorScreenPos({top.x + ImGui::GetContentRegionAvail().x - 28 * s, top.y});
    if (IconButton(ui, icon::kClose, "##close", false, true, 28)) out.close = true;
    Tooltip(ui, "close");
    ImGui::SetCursorScreenPos({top.x, top.y + 30 * s + 8 * s});

    // The picture compared with.
    const float fullW = ImGui::GetContentRegionAvail().x;
    const ImVec2 card = ImGui::GetCursorScreenPos();
    dl->AddRectFilled(card, {card.x + fullW, card.y + 44 * s}, Rgb(22, 23, 26), 9 * s);
    dl->AddRect(card, {card.x + fullW, card.y + 44 * s}, ImGui::ColorConvertFloat4ToU32({1, 1, 1, 0.08f}), 9 * s);
    if (source->image)
        FramedPicture(dl, *source, {card.x + 6 * s, card.y + 6 * s}, {card.x + 38 * s, card.y + 38 * s}, 6 * s);
    dl->AddText(UiFont(*ui.fonts, 11.5f), 11.5f * s, {card.x + 48 * s, card.y + 6 * s}, Rgb(110, 113, 122),
                "Compared with");
    const std::string name =
        source->name.size() >= 31 ? std::string(CutUtf8(source->name, 28)) + "\xE2\x80\xA6" : source->name;
    dl->AddText(UiFont(*ui.fonts, 13, true), 13 * s, {card.x + 48 * s, card.y + 22 * s}, Rgb(236, 237, 239),
                name.c_str());
    ImGui::Dummy({fullW, 44 * s});

    // Threshold and the select button.
    // The project's slider row: label, track and value box, none covering another.
    float percent = *in.threshold * 100;
    if (SliderRow(ui, "Match above", percent, 20, 95, "%.0f%%", Rgba{95 / 255.0f, 148 / 255.0f, 1, 1}, 86))
        *in.threshold = ClampMatchThreshold(percent / 100);
    const std::vector<uint64_t> matches = MatchesAbove(in.search->results, *in.threshold);
    if (BigButton(ui, SelectMatchesLabel(matches.size()).c_str(), BigButtonKind::Primary, {fullW, 34 * s},
                  icon::kPointer, false, !matches.empty()))
        out.selectMatches = true;

    // The matches.
    ImGui::BeginChild("##list", {0, 0}, false);
    ImDrawList* ldl = ImGui::GetWindowDrawList();
    const ImVec2 listTop = ImGui::GetCursorScreenPos();
    int rows = 0;
    for (const SimilarResult& r : in.search->results) {
        if (r.score < *in.threshold) continue;
        const Item* it = board.Find(r.id);
        if (!it || it->kind != ItemKind::Picture || !it->image || !it->image->texture.name) continue;
        ++rows;
        ImGui::PushID(static_cast<int>(r.id));
        const ImVec2 a = ImGui::GetCursorScreenPos();
        const float rw = ImGui::GetContentRegionAvail().x;
        if (ImGui::InvisibleButton("row", {rw, 60 * s})) out.goTo = r.id;
        const ImVec2 b{a.x + rw, a.y + 60 * s};
        if (ImGui::IsItemHovered()) ldl->AddRectFilled(a, b, ImGui::ColorConvertFloat4ToU32({1, 1, 1, 0.06f}), 9 * s);
        if (in.selection && std::find(in.selection->begin(), in.selection->end(), r.id) != in.selection->end())
            ldl->AddRect(a, b, Rgb(95, 148, 255, 0.6f), 9 * s);
        const ImVec2 t0{a.x + 6 * s, a.y + 6 * s}, t1{a.x + 78 * s, a.y + 54 * s};
        FramedPicture(ldl, *it, t0, t1, 6 * s);
        ldl->AddRect(t0, t1, ImGui::ColorConvertFloat4ToU32({1, 1, 1, 0.1f}), 6 * s);
        const float tx = t1.x + 12 * s, limit = b.x - 10 * s - tx;
        ImFont* font = UiFont(*ui.fonts, 12.5f);
        std::string label = it->name;
        bool shortened = false;
        while (!label.empty() && font->CalcTextSizeA(12.5f * s, 1e9f, 0, label.c_str()).x > limit) {
            label.pop_back();
            shortened = true;
        }
        if (shortened && label.size() >= 3) label = label.substr(0, label.size() - 2) + "\xE2\x80\xA6";
        ldl->AddText(font, 12.5f * s, {tx, a.y + 10 * s}, Rgb(236, 237, 239), label.c_str());
        const std::string score = FormatScorePercent(r.score);
        ImFont* bold = UiFont(*ui.fonts, 12.5f, true);
        ldl->AddText(bold, 12.5f * s, {tx, a.y + 29 * s}, Rgb(141, 180, 255), score.c_str());
        const float bx0 = tx + 40 * s, bx1 = b.x - 10 * s;
        if (bx1 > bx0) {
            ldl->AddRectFilled({bx0, a.y + 36 * s}, {bx1, a.y + 40 * s},
                               ImGui::ColorConvertFloat4ToU32({1, 1, 1, 0.08f}), 2 * s);
            ldl->AddRectFilled({bx0, a.y + 36 * s}, {bx0 + (bx1 - bx0) * std::clamp(r.score, 0.0f, 1.0f), a.y + 40 * s},
                               Rgb(95, 148, 255), 2 * s);
        }
        ImGui::PopID();
    }
    if (rows == 0) {
        const float cx = listTop.x + ImGui::GetContentRegionAvail().x * 0.5f;
        IconGlyph(ui, ldl, icon::kScanSearch, {cx, listTop.y + 30 * s}, Rgb(162, 165, 172), 20);
        ImFont* font = UiFont(*ui.fonts, 12.5f);
        const char* text = "Nothing above this match level";
        const float tw = font->CalcTextSizeA(12.5f * s, 1e9f, 0, text).x;
        ldl->AddText(font, 12.5f * s, {cx - tw * 0.5f, listTop.y + 54 * s}, Rgb(162, 165, 172), text);
    }
    ImGui::EndChild();
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return out;
}

}  // namespace pinwall
