#include <algorithm>

#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "ui/context_menu.h"
#include "ui/context_menu_draw.h"
#include "ui/theme.h"
#include "ui/widget_paint.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

using namespace paint;

// OpenPopup, BeginPopup and IsPopupOpen must all get this same id from the same window and id
// level, or the popup that was opened is not the one drawn or asked about.
constexpr const char* kPopupId = "##context";

// The 28 s box at the header's left: the picture's visible part kept to its aspect, or the icon.
void HeaderBox(const UiContext& ui, ImDrawList* dl, ImVec2 origin, const MenuHeader& h) {
    // Three cases in order of precedence: a colour target, then a picture or video whose texture
    // exists, then the icon. The first two return early, so the icon box is also what a picture
    // without a texture gets.
    const float s = ui.s;
    const ImVec2 min{origin.x + 7 * s, origin.y + 8 * s}, max{min.x + 28 * s, min.y + 28 * s};
    if (h.hasColour) {
        dl->AddRectFilled(min, max, ToU32({h.colour.r, h.colour.g, h.colour.b, 1}), 5 * s);
        dl->AddRect(min, max, ToU32(White(0.08f)), 5 * s);
        return;
    }
    const GpuTexture* texture = nullptr;
    if (h.picture && h.picture->kind == ItemKind::Picture && h.picture->image) texture = &h.picture->image->texture;
    if (h.picture && h.picture->kind == ItemKind::Video && h.picture->video) texture = &h.picture->video->texture;
    if (texture && texture->name) {
        const UvRect uv = VisibleUv(*h.picture);
        // The visible part is measured in texture pixels; abs allows for mirrored coordinates, and
        // the floor of 1 keeps the division below away from zero.
        const float pw = std::max(1.0f, std::abs(uv.uMax - uv.uMin) * texture->width);
        const float ph = std::max(1.0f, std::abs(uv.vMax - uv.vMin) * texture->height);
        // The longer side fills the 28 s box and the shorter one is centred. With s = 1, a visible
        // part of 400 by 200 pixels gives k = 0.07 and is drawn 28 by 14, 7 below the top of the
        // box.
        const float k = 28 * s / std::max(pw, ph);
        const ImVec2 c{0.5f * (min.x + max.x), 0.5f * (min.y + max.y)};
        const ImVec2 a{c.x - 0.5f * pw * k, c.y - 0.5f * ph * k}, b{c.x + 0.5f * pw * k, c.y + 0.5f * ph * k};
        dl->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture->name)), a, b,
                            {uv.uMin, uv.vMin}, {uv.uMax, uv.vMax}, IM_COL32_WHITE, 5 * s);
        dl->AddRect(a, b, ToU32(White(0.08f)), 5 * s);
        return;
    }
    dl->AddRectFilled(min, max, ToU32(White(0.06f)), 5 * s);
    dl->AddRect(min, max, ToU32(White(0.08f)), 5 * s);
    IconGlyph(ui, dl, h.icon, {0.5f * (min.x + max.x), 0.5f * (min.y + max.y)}, ToU32(colours::kSecondaryText), 15);
}

// A submenu row's colour chip over its (empty) icon place: 10 s to 22 s wide, 20 s high.
void RowChip(const UiContext& ui, Rgba c) {
    const float s = ui.s;
    // Reads the rectangle of the last submitted item, so this has to run straight after the row's
    // MenuRow, before a separator or another item takes its place.
    const ImVec2 row = ImGui::GetItemRectMin();
    const float h = ImGui::GetItemRectSize().y;
    const ImVec2 a{row.x + 6 * s, row.y + 0.5f * h - 10 * s}, b{a.x + 16 * s, a.y + 20 * s};
    // Lifts dark colours so that they show on the panel: a channel of 0 becomes 0.1, 0.5 becomes
    // 0.9, and anything from about 0.56 up is held at 1.
    const Rgba bright{std::min(1.0f, 0.1f + 1.6f * c.r), std::min(1.0f, 0.1f + 1.6f * c.g),
                      std::min(1.0f, 0.1f + 1.6f * c.b), 1};
    ImGui::GetWindowDrawList()->AddRectFilled(a, b, ToU32(bright), 3.5f * s);
}

}  // namespace

MenuChoice DrawContextMenu(const UiContext& ui, MenuState& menu, const MenuHeader& header,
                           const std::vector<MenuEntry>& entries, bool closeRequested) {
    const float s = ui.s;
    // The request is cleared as it is used, so the popup is opened once and can then be closed
    // without coming back on the next frame.
    if (menu.requested) {
        menu.requested = false;
        ImGui::OpenPopup(kPopupId);
    }
    ImGui::SetNextWindowPos({menu.point.x, menu.point.y}, ImGuiCond_Appearing);
    ImGui::SetNextWindowBgAlpha(0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {5 * s, 5 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8 * s, 0});
    const bool open = ImGui::BeginPopup(kPopupId, ImGuiWindowFlags_NoSavedSettings);
    menu.open = open;
    // Both ways out have to pop the two style values pushed above; EndPopup belongs only to the
    // path where BeginPopup returned true.
    if (!open) {
        ImGui::PopStyleVar(2);
        return {};
    }

    PaintWindowPanel(ui, PanelStyle::Popup, 3);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImFont* titleFont = Font(ui, 12.5f, true);
    ImFont* subtitleFont = Font(ui, 11.5f);
    // Text starts 45 s in and keeps 11 s free at the right, hence 56 s. With s = 1, a title 220
    // wide widens the menu to 276, while short ones leave it at 246.
    const float width = std::max({246 * s, 56 * s + TextWidth(titleFont, header.title.c_str()),
                                  56 * s + TextWidth(subtitleFont, header.subtitle.c_str())});
    HeaderBox(ui, dl, origin, header);
    TextCentredY(dl, titleFont, origin.x + 45 * s, origin.y + 16 * s, colours::kBrightText, header.title.c_str());
    TextCentredY(dl, subtitleFont, origin.x + 45 * s, origin.y + 31 * s, colours::kDimText, header.subtitle.c_str());
    // The header was painted straight into the draw list, which does not move the layout cursor,
    // so this reserves its space and sets the menu's least width.
    ImGui::Dummy({width, 44 * s});
    MenuSeparator(ui);

    MenuChoice chosen;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        // An entry with children only opens its submenu and is never chosen itself; its shortcut
        // and check mark are not drawn.
        if (!e.children.empty()) {
            if (BeginSubmenu(ui, e.icon, e.label.c_str(), e.enabled)) {
                for (size_t c = 0; c < e.children.size(); ++c) {
                    const MenuEntry& row = e.children[c];
                    // The index keeps rows with equal labels apart as separate widgets.
                    ImGui::PushID(static_cast<int>(c));
                    if (MenuRow(ui, row.icon, row.label.c_str(), row.shortcut.empty() ? nullptr : row.shortcut.c_str(),
                                row.checked, row.enabled, IsDangerLabel(row.label))) {
                        chosen = {static_cast<int>(i), static_cast<int>(c)};
                        ImGui::CloseCurrentPopup();
                    }
                    if (row.hasChip) RowChip(ui, row.chip);
                    ImGui::PopID();
                    if (row.separatorAfter) MenuSeparator(ui);
                }
                EndSubmenu();
            }
            // The close inside the loop was made in the submenu's scope; this one runs back in the
            // menu's own scope and closes that as well.
            if (chosen.entry >= 0) ImGui::CloseCurrentPopup();
        } else if (MenuRow(ui, e.icon, e.label.c_str(), e.shortcut.empty() ? nullptr : e.shortcut.c_str(), e.checked,
                           e.enabled, IsDangerLabel(e.label))) {
            chosen = {static_cast<int>(i), -1};
        }
        if (e.separatorAfter) MenuSeparator(ui);
    }
    if (closeRequested || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    ImGui::PopStyleVar(2);
    // Closed by a choice, Escape or a click elsewhere: closed from now on, not from the next frame,
    // so that keys pressed right after a choice (Ctrl+S after "Undo crop") reach the board.
    menu.open = ImGui::IsPopupOpen(kPopupId);
    return chosen;
}

}  // namespace pinwall
