#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/similar_search.h"
#include "ui/icons.h"
#include "ui/library_layout.h"
#include "ui/library_window.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

ImU32 Col(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32({r, g, b, a}); }
ImU32 Col(Rgba c, float a) { return Col(c.r, c.g, c.b, a); }

// The icon's code point (below U+FFFF) as UTF-8.
std::string IconText(uint16_t icon) {
    std::string out;
    if (icon < 0x80) {
        out += static_cast<char>(icon);
    } else if (icon < 0x800) {
        out += static_cast<char>(0xC0 | (icon >> 6));
        out += static_cast<char>(0x80 | (icon & 0x3F));
    } else {
        // A code point from 0x800 up takes three bytes carrying 4, 6 and 6 bits: 0xE8B6 becomes EE
        // A2 B6.
        out += static_cast<char>(0xE0 | (icon >> 12));
        out += static_cast<char>(0x80 | ((icon >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (icon & 0x3F));
    }
    return out;
}

std::string IconLabel(uint16_t icon, const std::string& label) { return IconText(icon) + "   " + label; }

bool IsPureRef(const std::string& path) {
    return path.size() >= 4 &&
           (path.compare(path.size() - 4, 4, ".pur") == 0 || path.compare(path.size() - 4, 4, ".PUR") == 0);
}

// One row of the side list: the icon and label on the left, the count on the right.
bool SideRow(const UiContext& ui, uint16_t icon, const std::string& label, int count, bool selected) {
    const float s = ui.s;
    ImGui::PushID(label.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    const bool clicked = ImGui::Selectable(("##row" + label).c_str(), selected, 0, {w, 26 * s});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImFont* font = ImGui::GetFont();
    const float px = ImGui::GetFontSize();
    const float y = at.y + (26 * s - px) * 0.5f;
    dl->AddText(font, px, {at.x + 6 * s, y}, Col(colours::kBrightText, 1), IconLabel(icon, label).c_str());
    const std::string n = std::to_string(count);
    const float nw = font->CalcTextSizeA(px, 1e9f, 0, n.c_str()).x;
    dl->AddText(font, px, {at.x + w - 8 * s - nw, y}, Col(colours::kSecondaryText, 1), n.c_str());
    ImGui::PopID();
    return clicked;
}

// The tag chips from x to the limit; the first that does not fit ends the row.
void TagChips(const UiContext& ui, ImDrawList* dl, const std::vector<std::string>& tags, ImVec2 at, float limit) {
    const float s = ui.s;
    ImFont* font = UiFont(*ui.fonts, 11.5f);
    const float px = 11.5f * s;
    float x = at.x;
    for (const std::string& tag : tags) {
        const float tw = font->CalcTextSizeA(px, 1e9f, 0, tag.c_str()).x;
        if (x + tw + 14 * s > limit) break;
        dl->AddRectFilled({x, at.y}, {x + tw + 12 * s, at.y + px + 4 * s}, Col(colours::kAccent, 0.18f), 8 * s);
        dl->AddText(font, px, {x + 6 * s, at.y + 2 * s}, Col(0.72f, 0.82f, 1.0f, 1), tag.c_str());
        x += tw + 12 * s + 6 * s;
    }
}

}  // namespace

LibraryWindowResult DrawLibraryWindow(const UiContext& ui, LibraryWindowState& st, const LibraryWindowInputs& in) {
    LibraryWindowResult out;
    const float s = ui.s;
    Library& library = *in.library;
    const float freeX0 = 70 * s, freeX1 = in.windowW - 14 * s, freeY0 = 52 * s, freeY1 = in.windowH - 14 * s;
    const float w = std::min(freeX1 - freeX0, 1180 * s), h = std::min(freeY1 - freeY0, 780 * s);
    ImGui::SetNextWindowPos({freeX0 + (freeX1 - freeX0 - w) * 0.5f, freeY0 + (freeY1 - freeY0 - h) * 0.5f});
    ImGui::SetNextWindowSize({std::max(1.0f, w), std::max(1.0f, h)});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {18 * s, 16 * s});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{0, 0, 0, 0});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    const bool shown = ImGui::Begin("##library", nullptr, flags);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (!shown) {
        ImGui::End();
        return out;
    }
    PaintWindowPanel(ui, PanelStyle::Popup, 3);
    ImDrawList* bg = ImGui::GetWindowDrawList();
    bg->AddRectFilled(
        ImGui::GetWindowPos(),
        {ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y},
        Col(0.115f, 0.12f, 0.133f, 0.985f), 12 * s);

    // Header.
    const float contentRight = ImGui::GetWindowContentRegionMax().x;
    ImGui::PushFont(UiFont(*ui.fonts, 19, true));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Library");
    ImGui::PopFont();
    ImGui::SameLine(0, 18 * s);
    ImGui::PushFont(UiFont(*ui.fonts, 13.5f));
    const float fieldW = std::max(160 * s, std::min(ImGui::GetContentRegionAvail().x - 560 * s, 420 * s));
    ImGui::SetNextItemWidth(fieldW);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {32 * s, 6 * s});
    if (st.focusRequest) {
        ImGui::SetKeyboardFocusHere();
        st.focusRequest = false;
    }
    const ImVec2 fieldAt = ImGui::GetCursorScreenPos();
    ImGui::InputTextWithHint("##q", "Search boards, notes, file names, #tags", &st.query);
    const float fieldH = ImGui::GetItemRectSize().y;
    ImGui::PopStyleVar();
    IconGlyph(ui, ImGui::GetWindowDrawList(), icon::kSearch, {fieldAt.x + 16 * s, fieldAt.y + fieldH * 0.5f},
              Col(colours::kSecondaryText, 0.7f), 14);
    ImGui::SameLine(contentRight - 504 * s);
    int& view = *in.view;
    if (IconButton(ui, icon::kLayoutGrid, "##cards", view != 1)) {
        view = 0;
        out.settingsChanged = true;
    }
    Tooltip(ui, "Cards: picture, name, details, tags");
    ImGui::SameLine(0, 2 * s);
    if (IconButton(ui, icon::kRows, "##list", view == 1)) {
        view = 1;
        out.settingsChanged = true;
    }
    Tooltip(ui, "List: rows with a small picture");
    ImGui::SameLine(0, 10 * s);
    if (ThinSlider(ui, "##thumb", *in.thumb, 120, 300, 110)) out.settingsChanged = true;
    Tooltip(ui, "Preview size  (Ctrl + wheel over the boards)");
    ImGui::SameLine(contentRight - 300 * s);
    if (TextButton(ui, "Add folder", icon::kFolderSearch)) out.addFolder = true;
    Tooltip(ui, "Find Pinwall (.wall) and PureRef boards in a folder (and its subfolders)");
    ImGui::SameLine(0, 2 * s);
    if (TextButton(ui, "Open file", icon::kFolderOpen)) out.openFile = true;
    ImGui::SameLine(contentRight - ImGui::GetFrameHeight());
    if (IconButton(ui, icon::kClose, "##close")) out.close = true;
    Tooltip(ui, "Close  ({escape})");

    if (st.mode) {
        ImGui::Dummy({0, 2 * s});
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{1.0f, 0.8f, 0.4f, 1});
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(
            (IconText(icon::kScanSearch) + "  Boards with pictures similar to " + st.modeName).c_str());
        ImGui::PopStyleColor();
        ImGui::SameLine();
        if (BigButton(ui, "Show all boards", BigButtonKind::Quiet, {0, 0}, 0, true)) st.mode = false;
    }
    ImGui::Dummy({0, 4 * s});

    // The boards shown.
    std::vector<LibraryEntry*> entries = Search(library, st.query, st.tagFilter, st.favouritesOnly);
    if (st.mode) entries = SimilarBoards(entries);

    // Side list.
    const float areaH = ImGui::GetContentRegionAvail().y;
    ImGui::BeginChild("##side", {190 * s, areaH}, false);
    int favourites = 0;
    for (const LibraryEntry& e : library.entries) favourites += e.fav ? 1 : 0;
    if (SideRow(ui, icon::kLibrary, "All boards", static_cast<int>(library.entries.size()),
                !st.favouritesOnly && st.tagFilter.empty())) {
        st.favouritesOnly = false;
        st.tagFilter.clear();
    }
    if (SideRow(ui, icon::kStar, "Favourites", favourites, st.favouritesOnly)) {
        st.favouritesOnly = true;
        st.tagFilter.clear();
    }
    ImGui::Dummy({0, 6 * s});
    ImGui::PushStyleColor(ImGuiCol_Text,
                          ImVec4{colours::kSecondaryText.r, colours::kSecondaryText.g, colours::kSecondaryText.b, 1});
    ImGui::TextUnformatted("Tags");
    ImGui::PopStyleColor();
    const std::vector<std::pair<std::string, int>> tags = AllTags(library);
    if (tags.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{colours::kSecondaryText.r, colours::kSecondaryText.g,
                                                    colours::kSecondaryText.b, 0.7f});
        ImGui::TextUnformatted("Right-click a board\nto add tags");
        ImGui::PopStyleColor();
    }
    for (const auto& [tag, count] : tags) {
        const bool selected = st.tagFilter == tag;
        if (SideRow(ui, icon::kTag, tag, count, selected)) st.tagFilter = selected ? std::string() : tag;
    }
    ImGui::EndChild();

    // Board area.
    ImGui::SameLine(0, 14 * s);
    ImGui::BeginChild("##grid", {0, areaH}, false);
    ImGuiIO& io = ImGui::GetIO();
    if (io.KeyCtrl && io.MouseWheel != 0 && ImGui::IsWindowHovered()) {
        *in.thumb = WheelLibraryThumb(*in.thumb, io.MouseWheel);
        io.MouseWheel = 0;
        out.settingsChanged = true;
    }
    const float areaW = ImGui::GetContentRegionAvail().x;
    const bool list = view == 1;
    const LibraryGridLayout grid = LayOutLibraryGrid(view, areaW, *in.thumb, s);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImFont* bold = UiFont(*ui.fonts, 14, true);
    ImFont* regular = UiFont(*ui.fonts, 12);
    const float radius = (list ? 8 : 10) * s;
    std::string openNow;
    if (entries.empty()) {
        ImGui::Dummy({0, 40 * s});
        ImGui::PushStyleColor(
            ImGuiCol_Text, ImVec4{colours::kSecondaryText.r, colours::kSecondaryText.g, colours::kSecondaryText.b, 1});
        ImGui::TextUnformatted(
            library.entries.empty()
                ? "Boards you open or save appear here.\nOr add a folder with your .wall / PureRef boards."
            : st.mode ? "No board has a similar picture"
                      : "Nothing matches");
        ImGui::PopStyleColor();
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float pitch = LibraryRowPitch(grid, view);
    const size_t columns = static_cast<size_t>(std::max(1, grid.columns));
    // Only the cards on screen are laid out and drawn; the rest only take their room.
    const float windowTop = ImGui::GetWindowPos().y;
    const LibraryVisibleRange onScreen = VisibleLibraryEntries(grid, view, entries.size(), windowTop - origin.y,
                                                               windowTop + ImGui::GetWindowHeight() - origin.y);
    for (size_t i = onScreen.first; i < onScreen.last; ++i) {
        LibraryEntry& e = *entries[i];
        const int column = static_cast<int>(i % columns);
        const size_t row = i / columns;
        const float y = origin.y + static_cast<float>(row) * pitch;
        const ImVec2 c{origin.x + column * (grid.width + grid.gap), y};
        ImGui::PushID(e.key.c_str());
        ImVec2 p0{c.x + 6 * s, c.y + 6 * s};
        ImVec2 p1 = list ? ImVec2{c.x + 6 * s + 1.6f * grid.pictureHeight, c.y + grid.height - 6 * s}
                         : ImVec2{c.x + grid.width - 6 * s, c.y + grid.pictureHeight};
        // The star first: it takes the clicks over the card.
        const float star = (list ? 30 : 34) * s;
        const ImVec2 starMin = list ? ImVec2{c.x + grid.width - 10 * s - star, c.y + (grid.height - star) * 0.5f}
                                    : ImVec2{p1.x - 6 * s - star, p0.y + 6 * s};
        ImGui::SetCursorScreenPos(starMin);
        const bool starClicked = ImGui::InvisibleButton("star", {star, star});
        const bool starHovered = ImGui::IsItemHovered();
        if (starHovered) Tooltip(ui, e.fav ? "Remove from favourites" : "Add to favourites");
        ImGui::SetCursorScreenPos(c);
        ImGui::InvisibleButton("card", {grid.width, grid.height});
        const bool cardHovered = ImGui::IsItemHovered() || starHovered;
        if (ImGui::IsItemHovered() && !e.missing) Tooltip(ui, e.path.c_str());
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !starHovered && !e.missing)
            openNow = e.path;
        if (ImGui::BeginPopupContextItem("##cardmenu")) {
            if (MenuRow(ui, icon::kFolderOpen, "Open", nullptr, false, !e.missing)) openNow = e.path;
            if (MenuRow(ui, icon::kStar, "Favourite", nullptr, e.fav)) ToggleFavourite(library, e);
            if (MenuRow(ui, icon::kTag, "Edit tags...")) {
                st.tagEntry = e.path;
                st.tagText.clear();
                for (size_t t = 0; t < e.tags.size(); ++t) st.tagText += (t ? ", " : "") + e.tags[t];
                st.tagEditorOpened = false;
            }
            if (MenuRow(ui, icon::kFolder, "Show in folder", nullptr, false, !e.missing)) out.showInFolder = e.path;
            MenuSeparator(ui);
            if (MenuRow(ui, icon::kTrash, "Remove from library")) {
                const std::string gone = e.path;
                ImGui::CloseCurrentPopup();
                ImGui::EndPopup();
                ImGui::PopID();
                DropEntry(library, gone);
                break;  // the entries moved: the list is drawn again next frame
            }
            ImGui::EndPopup();
        }
        if (starClicked) {
            ToggleFavourite(library, e);
            out.status = e.fav ? "Added to favourites" : "Removed from favourites";
        }

        dl->AddRectFilled(c, {c.x + grid.width, c.y + grid.height},
                          Col(1, 1, 1, cardHovered ? 0.07f : (list ? 0.025f : 0.04f)), radius);
        if (!in.currentPath.empty() && in.currentPath == e.path)
            dl->AddRect(c, {c.x + grid.width, c.y + grid.height}, Col(colours::kAccent, 0.8f), radius, 0, 1.5f * s);
        dl->AddRectFilled(p0, p1, Col(0, 0, 0, 60 / 255.0f), 0.7f * radius);
        const LibraryTexture tex = in.thumbnail ? in.thumbnail(e) : LibraryTexture{};
        if (tex.name && tex.width > 0 && tex.height > 0) {
            const float bw = p1.x - p0.x, bh = p1.y - p0.y;
            const float k = std::min(bw / tex.width, bh / tex.height);
            const float tw = tex.width * k, th = tex.height * k;
            const ImVec2 a{p0.x + (bw - tw) * 0.5f, p0.y + (bh - th) * 0.5f};
            dl->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex.name)), a, {a.x + tw, a.y + th},
                                {0, 0}, {1, 1}, Col(1, 1, 1, e.missing ? 90 / 255.0f : 1), 0.6f * radius);
        } else {
            IconGlyph(ui, dl, IsPureRef(e.path) ? icon::kLayers : icon::kImage,
                      {(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f}, Col(colours::kSecondaryText, 0.5f), list ? 18 : 28);
        }
        if (st.mode) {
            const ImVec2 b0{p0.x + 6 * s, p0.y + 6 * s}, b1{p0.x + 52 * s, p0.y + 28 * s};
            dl->AddRectFilled(b0, b1, Col(20 / 255.0f, 22 / 255.0f, 24 / 255.0f, 0.86f), 6 * s);
            dl->AddText(UiFont(*ui.fonts, 13, true), 13 * s, {b0.x + 13 * s - 6 * s, b0.y + 9 * s - 6 * s},
                        Col(1.0f, 0.8f, 0.4f, 1), FormatScorePercent(e.score).c_str());
        }
        if (e.fav || cardHovered) {
            const ImVec2 starMax{starMin.x + star, starMin.y + star};
            if (e.fav)
                dl->AddRectFilled(starMin, starMax, Col(1, 0.78f, 0.25f, starHovered ? 0.3f : 0.22f), 8 * s);
            else
                dl->AddRectFilled(starMin, starMax,
                                  Col(15 / 255.0f, 16 / 255.0f, 18 / 255.0f, starHovered ? 0.86f : 0.67f), 8 * s);
            if (starHovered) dl->AddRect(starMin, starMax, Col(1, 1, 1, 0.25f), 8 * s);
            IconGlyph(ui, dl, icon::kStar, {starMin.x + star * 0.5f, starMin.y + star * 0.5f},
                      e.fav ? Col(1, 0.78f, 0.25f, 1) : Col(colours::kBrightText, starHovered ? 1.0f : 0.65f), 17);
        }
        const std::string details = LibraryDetails(e, in.now);
        auto widthOf = [](ImFont* f, float px) {
            return [f, px](const std::string& t) { return f->CalcTextSizeA(px, 1e9f, 0, t.c_str()).x; };
        };
        const ImU32 titleColour = e.missing ? Col(colours::kSecondaryText, 1) : Col(colours::kBrightText, 1);
        if (!list) {
            const float tx = c.x + 10 * s, ty = c.y + grid.pictureHeight + 8 * s;
            const float limit = grid.width - 20 * s;
            dl->AddText(bold, 14 * s, {tx, ty}, titleColour,
                        ShortenToWidth(e.title, limit, widthOf(bold, 14 * s)).c_str());
            dl->AddText(regular, 12 * s, {tx, ty + 19 * s}, Col(colours::kSecondaryText, 1),
                        ShortenToWidth(details, limit, widthOf(regular, 12 * s)).c_str());
            TagChips(ui, dl, e.tags, {tx, ty + 37 * s}, c.x + grid.width - 8 * s);
        } else {
            const float tx = p1.x + 14 * s, right = starMin.x - 12 * s, mid = c.y + grid.height * 0.5f;
            const std::string title = ShortenToWidth(e.title, 0.6f * (right - tx), widthOf(bold, 14 * s));
            dl->AddText(bold, 14 * s, {tx, mid - 20 * s}, titleColour, title.c_str());
            const float titleW = bold->CalcTextSizeA(14 * s, 1e9f, 0, title.c_str()).x;
            TagChips(ui, dl, e.tags, {tx + titleW + 12 * s, mid - 21 * s}, starMin.x - 8 * s);
            dl->AddText(
                regular, 12 * s, {tx, mid + 2 * s}, Col(colours::kSecondaryText, 1),
                ShortenToWidth(details + "   \xC2\xB7   " + e.path, right - tx, widthOf(regular, 12 * s)).c_str());
        }
        ImGui::PopID();
    }
    if (!entries.empty()) {
        const size_t lastRow = (entries.size() - 1) / columns;
        ImGui::SetCursorScreenPos({origin.x, origin.y + static_cast<float>(lastRow) * pitch + grid.height + grid.gap});
    }
    ImGui::Dummy({1, 1});
    ImGui::EndChild();
    ImGui::PopFont();

    // Tag editor.
    if (!st.tagEntry.empty() && !st.tagEditorOpened) {
        ImGui::OpenPopup("##tags");
        st.tagEditorOpened = true;
    }
    if (ImGui::BeginPopupModal("##tags", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("Tags, separated by commas");
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(320 * s);
        const bool enter = ImGui::InputTextWithHint("##t", "weapons, sci-fi, lighting", &st.tagText,
                                                    ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::Dummy({0, 6 * s});
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 320 * s - 2 * 92 * s - 8 * s);
        const bool cancel = BigButton(ui, "Cancel", BigButtonKind::Secondary, {92 * s, 0}) ||
                            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
        ImGui::SameLine(0, 8 * s);
        const bool save = BigButton(ui, "Save", BigButtonKind::Primary, {92 * s, 0}) || enter;
        if (save) {
            if (LibraryEntry* e = FindEntry(library, st.tagEntry)) SetTags(library, *e, st.tagText);
        }
        if (save || cancel) {
            st.tagEntry.clear();
            st.tagEditorOpened = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    ImGui::End();
    if (!openNow.empty()) out.open = openNow;
    return out;
}

}  // namespace pinwall
