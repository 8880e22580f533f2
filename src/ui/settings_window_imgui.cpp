#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/settings_rules.h"
#include "ui/settings_window.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

// Unscaled: Label multiplies it by ui.s, while the row helpers are given it as it is.
constexpr float kLabelColumn = 140;

bool ContainsWithoutCase(const std::string& text, const std::string& part) {
    auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

// The keys pressed this frame while a row waits for them: the first key that is not a modifier,
// with the modifiers held. Esc gives up (key 0).
bool CapturedChord(int& key, uint8_t& mods) {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsKeyPressed(GLFW_KEY_ESCAPE, false)) {
        key = 0, mods = 0;
        return true;
    }
    for (int k = GLFW_KEY_SPACE; k <= GLFW_KEY_LAST && k < IM_ARRAYSIZE(io.KeysDown); ++k) {
        if (k >= GLFW_KEY_LEFT_SHIFT && k <= GLFW_KEY_MENU) continue;
        if (!ImGui::IsKeyPressed(k, false)) continue;
        key = k;
        mods = static_cast<uint8_t>((io.KeyCtrl ? 1 : 0) | (io.KeyShift ? 2 : 0) | (io.KeyAlt ? 4 : 0));
        return true;
    }
    return false;
}

// Every command whose keys can change, found by its name or keys: click the keys and press new
// ones; a changed row can go back to the table's keys.
void ShortcutsSection(const UiContext& ui, const SettingsWindowInputs& in, SettingsWindowResult& out) {
    const float s = ui.s;
    SectionHeader(ui, icon::kKeyboard, "Shortcuts");
    if (in.shortcutSearch) {
        ImGui::SetNextItemWidth(-1);
        ImGui::InputTextWithHint("##shortcutsearch", "Find a command or a key", in.shortcutSearch);
    }
    const std::string query = in.shortcutSearch ? *in.shortcutSearch : std::string();
    if (in.capturing >= 0 && CapturedChord(out.capturedKey, out.capturedMods)) out.captured = true;
    ImGui::BeginChild("##shortcutlist", {0, 220 * s}, false);
    for (const ShortcutRow& row : in.shortcuts) {
        if (!query.empty() && !ContainsWithoutCase(row.label, query) && !ContainsWithoutCase(row.keys, query)) continue;
        ImGui::PushID(row.command);
        ImGui::AlignTextToFramePadding();
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{0.8f, 0.81f, 0.83f, 1});
        ImGui::TextUnformatted(row.label.c_str());
        ImGui::PopStyleColor();
        const bool waiting = in.capturing == row.command;
        const std::string keys = waiting ? "Press the keys..." : row.keys.empty() ? "None" : row.keys;
        ImGui::SameLine(ImGui::GetContentRegionMax().x - 150 * s);
        ImGui::PushStyleColor(ImGuiCol_Button, waiting ? ImVec4{0.3f, 0.45f, 0.9f, 0.45f} : ImVec4{1, 1, 1, 0.06f});
        if (ImGui::Button((keys + "##keys").c_str(), {118 * s, 0}) && !waiting) out.captureStart = row.command;
        ImGui::PopStyleColor();
        Tooltip(ui, waiting ? "Press the new keys (Esc: keep the old ones)" : "Click, then press the new keys");
        if (row.changed) {
            ImGui::SameLine(0, 4 * s);
            if (IconButton(ui, icon::kRotateCcw, "reset", false, true, 24)) out.resetShortcut = row.command;
            Tooltip(ui, "Back to the standard keys");
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (BigButton(
            ui, "Reset all shortcuts", BigButtonKind::Secondary, {0, 0}, icon::kRefresh, false,
            std::any_of(in.shortcuts.begin(), in.shortcuts.end(), [](const ShortcutRow& r) { return r.changed; })))
        out.resetAllShortcuts = true;
}

// Replaces the colour's own alpha with a. Unlike ToU32, this conversion ignores the style alpha.
ImU32 Col(Rgba c, float a) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, a}); }

// A label on the left; the control that follows starts at the label column.
void Label(const UiContext& ui, const char* text) {
    // Lowers the text to the baseline of the framed control that shares its line.
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{0.8f, 0.81f, 0.83f, 1});
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    // A fixed offset, not a gap after the text, lines up the controls whatever the label's length.
    ImGui::SameLine(kLabelColumn * ui.s);
}

// The six grid tiles; returns the one clicked, or -1.
int GridTiles(const UiContext& ui, int current) {
    static const char* kNames[6] = {"None", "Dots", "Lines", "Dashed", "Crosses", "Cross + dash"};
    const float s = ui.s;
    const float w = (ImGui::GetContentRegionAvail().x - 20 * s) / 6, h = 46 * s;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    int clicked = -1;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) ImGui::SameLine(0, 4 * s);
        const ImVec2 a = ImGui::GetCursorScreenPos(), b{a.x + w, a.y + h};
        ImGui::PushID(i);
        if (ImGui::InvisibleButton("tile", {w, h})) clicked = i;
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        if (i == current) {
            dl->AddRectFilled(a, b, Col(colours::kAccent, 0.18f), 7 * s);
            dl->AddRect(a, b, Col(colours::kAccent, 0.8f), 7 * s, 0, 1.2f * s);
        } else {
            dl->AddRectFilled(a, b, ImGui::ColorConvertFloat4ToU32({1, 1, 1, hovered ? 0.08f : 0.04f}), 7 * s);
        }
        // The pattern's small picture in the tile's top part.
        const float top = a.y + 2 * s, bottom = a.y + 0.62f * h;
        const ImU32 ink = ImGui::ColorConvertFloat4ToU32({0.925f, 0.929f, 0.937f, 0.7f});
        const float xs[3] = {a.x + w * 0.25f, a.x + w * 0.5f, a.x + w * 0.75f};
        const float ys[2] = {top + (bottom - top) / 3, top + 2 * (bottom - top) / 3};
        if (i == 2 || i == 3 || i == 5) {
            const ImU32 lineInk =
                i == 5 ? ImGui::ColorConvertFloat4ToU32({0.925f, 0.929f, 0.937f, 0x50 / 255.0f}) : ink;
            auto line = [&](ImVec2 p, ImVec2 q) {
                if (i == 2) {
                    dl->AddLine(p, q, lineInk, 1);
                    return;
                }
                const float len = std::hypot(q.x - p.x, q.y - p.y);
                for (float t = 0; t < len; t += 5) {
                    const float u = t / len, v = std::min(len, t + 2.5f) / len;
                    dl->AddLine({p.x + (q.x - p.x) * u, p.y + (q.y - p.y) * u},
                                {p.x + (q.x - p.x) * v, p.y + (q.y - p.y) * v}, lineInk, 1);
                }
            };
            for (float x : xs) line({x, top + 3}, {x, bottom - 3});
            for (float y : ys) line({a.x + 3, y}, {b.x - 3, y});
        }
        for (float x : xs)
            for (float y : ys) {
                if (i == 1) dl->AddCircleFilled({x, y}, 1.6f, ink);
                if (i == 4 || i == 5) {
                    dl->AddLine({x - 3, y}, {x + 4, y}, ink, 1);
                    dl->AddLine({x, y - 3}, {x, y + 4}, ink, 1);
                }
            }
        ImFont* font = UiFont(*ui.fonts, 11);
        const ImVec2 size = font->CalcTextSizeA(11 * s, 1e9f, 0, kNames[i]);
        dl->AddText(font, 11 * s, {a.x + (w - size.x) * 0.5f, b.y - 5 * s - size.y},
                    Col(i == current ? colours::kBrightText : colours::kSecondaryText, 1), kNames[i]);
    }
    return clicked;
}

}  // namespace

SettingsWindowResult DrawSettingsWindow(const UiContext& ui, const SettingsWindowInputs& in) {
    SettingsWindowResult out;
    Settings& st = *in.settings;
    const float s = ui.s;
    const float w = 410 * s, h = std::max(1.0f, SettingsWindowHeight(in.windowH, s));
    ImGui::SetNextWindowPos({in.windowW - 12 * s - w, 52 * s});
    ImGui::SetNextWindowSize({w, h});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {18 * s, 16 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8 * s, 7 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {8 * s, 5 * s});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{0, 0, 0, 0});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoScrollbar;
    if (!ImGui::Begin("##settings", nullptr, flags)) {
        ImGui::End();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(3);
        return out;
    }
    PaintWindowPanel(ui, PanelStyle::Bar, 0);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(
        ImGui::GetWindowPos(),
        {ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y},
        ImGui::ColorConvertFloat4ToU32({0.118f, 0.122f, 0.137f, 0.985f}), 12 * s);

    // Header.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    dl->AddRectFilled(top, {top.x + 30 * s, top.y + 30 * s}, Col(colours::kAccent, 0.18f), 8 * s);
    IconGlyph(ui, dl, icon::kSliders, {top.x + 15 * s, top.y + 15 * s}, Col(colours::kAccent, 1), 16);
    dl->AddText(UiFont(*ui.fonts, 17, true), 17 * s, {top.x + 40 * s, top.y - 3 * s}, Col(colours::kBrightText, 1),
                "Settings");
    dl->AddText(UiFont(*ui.fonts, 12), 12 * s, {top.x + 40 * s, top.y + 17 * s}, Col(colours::kSecondaryText, 1),
                "Saved automatically");
    const float frame = ImGui::GetFrameHeight();
    ImGui::SetCursorScreenPos({top.x + ImGui::GetContentRegionAvail().x - 3 * frame - 4 * s, top.y});
    if (IconButton(ui, icon::kKeyboard, "keys", in.helpOpen)) out.toggleHelp = true;
    Tooltip(ui, "Keyboard shortcuts  ({shortcuts})");
    ImGui::SameLine(0, 2 * s);
    if (IconButton(ui, icon::kInfo, "about", in.aboutOpen)) out.toggleAbout = true;
    Tooltip(ui, "About Pinwall");
    ImGui::SameLine(0, 2 * s);
    if (IconButton(ui, icon::kClose, "close")) out.close = true;
    ImGui::SetCursorScreenPos({top.x, top.y + std::max(30 * s, frame) + 2 * s});

    ImGui::BeginChild("##scroll", {0, 0}, false);
    ImGui::PushFont(UiFont(*ui.fonts, 13));

    SectionHeader(ui, icon::kUser, "You");
    Label(ui, "Author name");
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##author", in.userName.empty() ? "Your name" : in.userName.c_str(), &st.authorName);
    Tooltip(ui,
            "Written into every board you save: who created it and who saved it last.\nEmpty = your user name on this "
            "computer");

    SectionHeader(ui, icon::kPaintBucket, "Background");
    Label(ui, "Colour");
    float rgb[3] = {st.background.r, st.background.g, st.background.b};
    if (ImGui::ColorEdit3("##bg", rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel))
        st.background = {rgb[0], rgb[1], rgb[2], st.background.a};
    static const Rgba kBackgrounds[4] = {
        {0.106f, 0.11f, 0.122f, 1}, {0.2f, 0.2f, 0.21f, 1}, {0.42f, 0.42f, 0.43f, 1}, {0.93f, 0.93f, 0.92f, 1}};
    ImGui::SameLine();
    const int bg = SwatchRow(ui, "bgpresets", kBackgrounds, 4, st.background);
    if (bg >= 0) st.background = {kBackgrounds[bg].r, kBackgrounds[bg].g, kBackgrounds[bg].b, st.background.a};
    PercentSliderRow(ui, "Opacity", st.background.a, 0, 1, colours::kAccent, kLabelColumn);
    Tooltip(ui, "Lower it to see the desktop through the empty board");

    SectionHeader(ui, icon::kGrid, "Grid");
    if (const int tile = GridTiles(ui, st.grid); tile >= 0) st.grid = tile;
    SliderRow(ui, "Spacing", st.gridSpacing, 16, 256, "%.0f px", colours::kAccent, kLabelColumn, true);
    float strength = st.gridOpacity * 100;
    if (SliderRow(ui, "Strength", strength, 0, 50, "%.0f%%", colours::kAccent, kLabelColumn))
        st.gridOpacity = strength / 100;

    SectionHeader(ui, icon::kScan, "Board frame");
    SwitchRow(ui, "Box around the references", st.boardFrame, colours::kAccent, kLabelColumn);
    Tooltip(ui, "Outside the box the board is darker and the grid is blurred, so the content stands out");
    if (st.boardFrame) {
        PercentSliderRow(ui, "Darken outside", st.frameDim, 0, 0.6f, colours::kAccent, kLabelColumn);
        SliderRow(ui, "Blur outside", st.frameBlur, 0, 12, "%.0f px", colours::kAccent, kLabelColumn);
    }

    SectionHeader(ui, icon::kLayers, "Items");
    SwitchRow(ui, "Snap to other references", st.snap, colours::kAccent, kLabelColumn);
    Tooltip(ui, "Edges and centres line up while moving or scaling.  Hold Alt to move freely");
    SwitchRow(ui, "Type badges (IMG, GIF, VIDEO, 3D)", st.typeBadges, colours::kAccent, kLabelColumn);
    float card = st.modelCardOpacity * 100;
    if (SliderRow(ui, "3D card", card, 0, 100, "%.0f%%", colours::kAccent, kLabelColumn))
        st.modelCardOpacity = card / 100;
    Tooltip(ui, "Opacity of the card behind 3D models");
    Label(ui, "3D wireframe");
    static const Rgba kWires[5] = {{0, 0, 0, 0.65f},
                                   {1, 1, 1, 0.65f},
                                   {0.37f, 0.58f, 1.0f, 0.8f},
                                   {1.0f, 0.36f, 0.32f, 0.8f},
                                   {0.3f, 0.84f, 0.42f, 0.8f}};
    if (const int wire = SwatchRow(ui, "wire", kWires, 5, st.wireColor); wire >= 0) st.wireColor = kWires[wire];
    Tooltip(ui, "Colour of the wireframe over models  ({wireframe})");
    Label(ui, "Board font");
    ImGui::SetNextItemWidth(-1);
    // A stored font that is not loaded is not what the board uses: the interface font shows instead.
    const std::string shownFont = ShownBoardFont(st.noteFont, in.fonts);
    if (ImGui::BeginCombo("##nf", shownFont.c_str(), ImGuiComboFlags_HeightLargest)) {
        for (const std::string& name : in.fonts) {
            const bool interfaceFont = name == "Segoe UI";
            const bool marked = name == shownFont;
            ImFont* own = BoardFontNamed(*ui.fonts, name);
            // Each entry in its own face at the list's size (board fonts are baked far larger).
            if (own) {
                const float keep = own->Scale;
                own->Scale = ImGui::GetFontSize() / std::max(1.0f, own->FontSize);
                ImGui::PushFont(own);
                own->Scale = keep;
            }
            if (ImGui::Selectable(name.c_str(), marked)) {
                st.noteFont = interfaceFont ? std::string() : name;
                out.noteFontChanged = true;
            }
            if (own) ImGui::PopFont();
        }
        ImGui::EndCombo();
    }
    Tooltip(ui, ("Font of everything written on the board: notes, group titles, colour codes.\nA note can still pick "
                 "its own font.  Your own .ttf and .otf files go into " +
                 in.fontsFolder)
                    .c_str());

    SectionHeader(ui, icon::kSwatchBook, "Palette");
    float size = st.paletteSize * 100;
    if (SliderRow(ui, "Swatch size", size, 5, 50, "%.0f%%", colours::kAccent, kLabelColumn))
        st.paletteSize = size / 100;
    Tooltip(ui, "Size of colour swatches, relative to the picture height");
    float gap = st.paletteGap * 100;
    if (SliderRow(ui, "Gap", gap, 0, 60, "%.0f%%", colours::kAccent, kLabelColumn)) st.paletteGap = gap / 100;
    Label(ui, "Columns");
    ImGui::SetNextItemWidth(-1);
    if (ImGui::BeginCombo("##pc", ColumnChoiceLabel(ColumnChoiceOf(st.paletteColumns)))) {
        for (int i = 0; i < kColumnChoices; ++i)
            if (ImGui::Selectable(ColumnChoiceLabel(i), ColumnChoiceOf(st.paletteColumns) == i))
                st.paletteColumns = ColumnChoiceValue(i);
        ImGui::EndCombo();
    }
    Tooltip(ui, "Auto fills the height of the picture, then starts a new column");
    SwitchRow(ui, "HEX codes on swatches", st.paletteLabels, colours::kAccent, kLabelColumn);
    SwitchRow(ui, "Rounded swatches", st.paletteRound, colours::kAccent, kLabelColumn);

    SectionHeader(ui, icon::kWand, "Drawing");
    SwitchRow(ui, "Smart shapes", st.smartShapes, colours::kAccent, kLabelColumn);
    Tooltip(
        ui,
        "Rough circles, ovals, rectangles, triangles and rhombi become clean shapes,\na check mark turns into a green "
        "tick, two crossing lines into a red X.\nHold Alt while releasing to keep a stroke as drawn");

    SectionHeader(ui, icon::kWindow, "Window");
    float opacity = st.windowOpacity * 100;
    if (SliderRow(ui, "Window opacity", opacity, 20, 100, "%.0f%%", colours::kAccent, kLabelColumn)) {
        st.windowOpacity = opacity / 100;
        out.windowOpacityChanged = true;
    }
    Tooltip(ui, "Fades the whole window, references included (like PureRef)");
    SwitchRow(ui, "Hide the bars until the mouse comes near", st.autoHideTopBar, colours::kAccent, kLabelColumn);
    bool onTop = in.onTop || in.pinned;
    if (SwitchRow(ui, "Always on top", onTop, colours::kAccent, kLabelColumn) && !in.pinned) {
        out.onTopChanged = true;
        out.onTop = onTop;
    }
    Tooltip(ui, "Stays above other windows; the board works as usual");
    bool pinned = in.pinned;
    if (SwitchRow(ui, "Click-through", pinned, colours::kAccent, kLabelColumn)) {
        out.pinnedChanged = true;
        out.pinned = pinned;
    }
    Tooltip(ui, "On top, and clicks go through to the window below (the pin or {click-through} ends it)");

    SectionHeader(ui, icon::kFolder, "Files");
    float side = static_cast<float>(st.maxImageSide);
    if (SliderRow(ui, "Largest side", side, 1024, 8192, "%.0f px", colours::kAccent, kLabelColumn)) {
        const int32_t rounded = RoundImageSide(side);
        if (rounded != st.maxImageSide) {
            st.maxImageSide = rounded;
            out.imageSideChanged = true;
        }
    }
    Tooltip(ui, "Pictures bigger than this (long side) are the ones that get optimized and selected below");
    if (BigButton(ui, "Select larger", BigButtonKind::Secondary, {0, 0}, icon::kPointer)) out.selectLarger = true;
    Tooltip(ui, "Selects the pictures on this board whose long side is bigger than the limit");
    ImGui::SameLine(0, 4 * s);
    if (BigButton(ui, "Restore original sources", BigButtonKind::Secondary, {0, 0}, icon::kUndo, false,
                  in.restorable > 0))
        out.restore = true;
    Tooltip(ui, in.restorable == 0 ? "Nothing to restore: no optimized pictures with a known source file"
                                   : "Optimized pictures (the selected ones, or all of them) are read again\nfrom the "
                                     "files they were imported from");
    ImGui::Dummy({0, 2 * s});
    if (BigButton(ui, "Optimize scene", BigButtonKind::Primary, {0, 0}, icon::kWand)) out.optimize = true;
    Tooltip(
        ui,
        "Pictures bigger than the limit are scaled down, heavy PNG / BMP / PSD photos become JPG (92%).\nWorks on the "
        "selected pictures, or on the whole board when nothing is selected.\nThe board gets lighter and opens "
        "faster.  {undo} or Restore original sources brings them back");
    if (SwitchRow(ui, "Optimize pictures as soon as they are dropped", st.autoOptimizeImages, colours::kAccent,
                  kLabelColumn))
        out.imageSideChanged = true;
    Tooltip(ui,
            "Off: pictures are kept exactly as imported (you can still optimize later).\nOn: every new picture bigger "
            "than the limit is optimized on import");
    ImGui::Dummy({0, 2 * s});
    if (SwitchRow(ui, "Open .wall files with Pinwall", st.associateVela, colours::kAccent, kLabelColumn) &&
        st.associateVela)
        out.associateTurnedOn = true;
    SwitchRow(ui, "Keep recovery copies of unsaved boards", st.recoveryCopies, colours::kAccent, kLabelColumn);
    Tooltip(ui,
            "A few seconds after each change, unsaved boards are copied aside.\nAfter a crash, the next start "
            "offers to recover them");

    ShortcutsSection(ui, in, out);

    ImGui::Dummy({0, 8 * s});
    if (BigButton(ui, "Reset to defaults", BigButtonKind::Secondary, {0, 0}, icon::kRefresh)) out.reset = true;
    ImGui::SameLine(0, 4 * s);
    if (BigButton(ui, "Shortcuts", BigButtonKind::Quiet, {0, 0}, icon::kKeyboard, true)) out.showHelp = true;
    ImGui::SameLine(0, 2 * s);
    if (BigButton(ui, "About", BigButtonKind::Quiet, {0, 0}, icon::kInfo, true)) out.showAbout = true;
    ImGui::Dummy({0, 4 * s});

    ImGui::PopFont();
    ImGui::EndChild();
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return out;
}

}  // namespace pinwall
