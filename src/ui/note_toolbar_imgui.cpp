#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "editing/note_style.h"
#include "ui/icons.h"
#include "ui/note_toolbar.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

void Next() { ImGui::SameLine(0, 0); }

// Whether a change of the last item is the first of its activation (a drag, a typed value, a
// picker stroke): that one records the undo step. The flag lives in the window's storage.
bool FirstChangeOfActivation(const char* key, bool changed) {
    // Must be called straight after the widget, since IsItemActive speaks of the last item. In a
    // drag the first changed frame finds the flag clear and returns true, later ones find it set
    // and return false, and the frame after release clears it for the next drag. The key is hashed
    // with the current ID stack, so equal keys under different PushID scopes stay apart.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID id = ImGui::GetID(key);
    const bool armed = storage->GetBool(id, false);
    const bool first = changed && !armed;
    storage->SetBool(id, ImGui::IsItemActive() && (armed || changed));
    return first;
}

// A colour chip with a flyout of presets and a custom picker below them: a preset asks for the
// preset command, the picker for the custom one.
void ColourControl(const UiContext& ui, const char* id, ImWchar icon, const char* tip, Rgba current,
                   const Rgba* presets, int count, bool alpha, CommandId presetCommand, CommandId customCommand,
                   ToolbarAction& act) {
    const float s = ui.s;
    Rgba shown = current;
    if (shown.a > 0.01f) shown.a = std::max(shown.a, 0.35f);
    ColourChip(ui, id, icon, shown);
    Tooltip(ui, tip);
    ImGui::PushID(id);
    if (BeginHoverFlyout(ui, "flyout")) {
        const int picked = SwatchRow(ui, "presets", presets, count, current);
        if (picked >= 0) Ask(act, presetCommand, {.colour = presets[picked], .firstChange = true});
        ImGuiStorage* storage = ImGui::GetStateStorage();
        const ImGuiID customKey = ImGui::GetID("custom");
        bool custom = storage->GetBool(customKey, false);
        const float width = static_cast<float>(count) * 26 * s;  // as wide as the swatches
        if (BigButton(ui, custom ? "Hide custom" : "Custom colour...", BigButtonKind::Secondary, {width, 0}, 0, true))
            storage->SetBool(customKey, custom = !custom);
        if (custom) {
            float c[4] = {current.r, current.g, current.b, current.a};
            ImGui::SetNextItemWidth(width);
            const ImGuiColorEditFlags flags = ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoSmallPreview |
                                              ImGuiColorEditFlags_NoLabel |
                                              (alpha ? ImGuiColorEditFlags_AlphaBar : ImGuiColorEditFlags_NoAlpha);
            const bool changed =
                alpha ? ImGui::ColorPicker4("##picker", c, flags) : ImGui::ColorPicker3("##picker", c, flags);
            const bool first = FirstChangeOfActivation("pickerArmed", changed);
            if (changed)
                Ask(act, customCommand, {.colour = {c[0], c[1], c[2], alpha ? c[3] : 1.0f}, .firstChange = first});
        }
        EndHoverFlyout();
    }
    ImGui::PopID();
}

}  // namespace

void DrawNoteControls(const UiContext& ui, const Item& note, const NoteToolbarView& view, ToolbarAction& act) {
    const float s = ui.s;
    // Font menu.
    const std::string label = note.font.empty() ? "Board font" : note.font;
    if (TextButton(ui, label.c_str(), icon::kType)) ImGui::OpenPopup("##notefont");
    const std::string tip =
        "Font.  \"Board font\" follows Settings > Board font\n(drop your own .ttf into " + view.fontsFolder + ")";
    Tooltip(ui, tip.c_str());
    ImGui::SetNextWindowPos({ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 6 * s});
    if (ImGui::BeginPopup("##notefont")) {
        const std::string board = "Board font  (" + view.boardFontName + ")";
        if (MenuRow(ui, icon::kType, board.c_str(), nullptr, note.font.empty())) Ask(act, CommandId::NoteFont);
        for (const BoardFont& b : ui.fonts->boardFonts) {
            if (!b.font) continue;
            // Each font's name written in that font, at the menu's text size.
            ImGui::PushFont(b.font);
            ImGui::SetWindowFontScale(14 * s / b.font->FontSize);
            if (ImGui::MenuItem(b.name.c_str(), nullptr, note.font == b.name))
                Ask(act, CommandId::NoteFont, {.text = b.name});
            ImGui::SetWindowFontScale(1);
            ImGui::PopFont();
        }
        ImGui::EndPopup();
    }
    Next();
    if (IconButton(ui, icon::kTextSmaller, "smaller")) Ask(act, CommandId::SmallerText);
    Tooltip(ui, "Smaller text");
    ImGui::SameLine(0, 4 * s);
    // Size field: one decimal below 10.
    float size = note.fontSize;
    ImGui::SetNextItemWidth(64 * s);
    const bool changed =
        ImGui::DragFloat("##notesize", &size, std::max(0.05f, note.fontSize * 0.01f), kNoteMinFontSize,
                         kNoteMaxFontSize, note.fontSize < 10 ? "%.1f" : "%.0f", ImGuiSliderFlags_AlwaysClamp);
    const bool first = FirstChangeOfActivation("sizeArmed", changed);
    if (changed) Ask(act, CommandId::NoteTextSize, {.number = size, .firstChange = first});
    Tooltip(ui, "Text size: drag sideways, Ctrl+click to type");
    ImGui::SameLine(0, 4 * s);
    if (IconButton(ui, icon::kTextBigger, "bigger")) Ask(act, CommandId::BiggerText);
    Tooltip(ui, "Bigger text");
    Next();
    ToolbarSeparator(ui);
    Next();
    // Alignment: a click cycles, hovering offers the three.
    static constexpr ImWchar kAlignIcons[3] = {icon::kAlignLeft, icon::kAlignCentre, icon::kAlignRight};
    static constexpr const char* kAlignNames[3] = {"Left", "Centre", "Right"};
    static constexpr CommandId kAligns[3] = {CommandId::AlignLeft, CommandId::AlignCentre, CommandId::AlignRight};
    const int align = std::min<int>(note.align, 2);
    if (IconButton(ui, kAlignIcons[align], "align")) Ask(act, kAligns[NextNoteAlign(align)]);
    if (BeginHoverFlyout(ui, "alignflyout")) {
        for (int k = 0; k < 3; ++k)
            if (MenuRow(ui, kAlignIcons[k], kAlignNames[k], nullptr, align == k)) {
                Ask(act, kAligns[k]);
                CloseHoverFlyout();
            }
        EndHoverFlyout();
    }
    Next();
    ToolbarSeparator(ui);
    Next();
    ColourControl(ui, "ink", icon::kBaseline, "Text colour", note.ink, kNoteInkPresets, 6, false, CommandId::NoteInk,
                  CommandId::NoteInk, act);
    Next();
    ColourControl(ui, "fill", icon::kPaintBucket, "Card colour (no colour: just text, good for headings)", note.fill,
                  kNoteFillPresets, 8, true, CommandId::NoteFillPreset, CommandId::NoteFill, act);
    Next();
    ToolbarSeparator(ui);
    Next();
    if (IconButton(ui, icon::kRadio, "pulse", note.pulse)) Ask(act, CommandId::Pulse);
    Tooltip(ui, "Pulse: the note glows gently to draw attention");
    Next();
    ToolbarSeparator(ui);
    Next();
    float opacity = note.opacity;
    bool firstOpacity = false;
    if (OpacitySlider(ui, opacity, firstOpacity, view.opacityTip.c_str()))
        Ask(act, CommandId::SetOpacity, {.number = opacity, .firstChange = firstOpacity});
}

}  // namespace pinwall
