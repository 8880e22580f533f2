#include <algorithm>
#include <cstdio>
#include <string>

#include "editing/grouping.h"
#include "editing/table_edits.h"
#include "ui/icons.h"
#include "ui/organise_toolbars.h"
#include "ui/theme.h"
#include "ui/widget_paint.h"

namespace pinwall {
namespace {

void Next() { ImGui::SameLine(0, 0); }

// A SameLine on both sides keeps the rule and the control after it in the same row; without them
// each would start a new line.
void Separator(const UiContext& ui) {
    Next();
    ToolbarSeparator(ui);
    Next();
}

// The palette export menu of the picture and palette toolbars; withHexes adds "Copy all HEX codes".
void ExportMenu(const UiContext& ui, const char* tip, bool withHexes, ToolbarAction& act) {
    if (IconButton(ui, icon::kDownload, "export")) ImGui::OpenPopup("##paletteexport");
    Tooltip(ui, tip);
    if (ImGui::BeginPopup("##paletteexport")) {
        PaintWindowPanel(ui, PanelStyle::Popup, 2);
        static constexpr const char* kRows[3] = {"Photoshop  (.aco)", "Adobe / Krita  (.ase)",
                                                 "Blender / GIMP / Krita  (.gpl)"};
        static constexpr CommandId kExports[3] = {CommandId::ExportPaletteAco, CommandId::ExportPaletteAse,
                                                  CommandId::ExportPaletteGpl};
        for (int f = 0; f < 3; ++f)
            if (MenuRow(ui, icon::kDownload, kRows[f])) Ask(act, kExports[f]);
        if (withHexes) {
            MenuSeparator(ui);
            if (MenuRow(ui, icon::kCopyPlus, "Copy all HEX codes")) Ask(act, CommandId::CopyAllHex);
        }
        ImGui::EndPopup();
    }
}

}  // namespace

int TableStepper(const UiContext& ui, const char* id, ImWchar icon, const char* tip, int count, bool canLess) {
    int step = 0;
    // The table toolbar shows two steppers with the same "less" and "more" names; this scope keeps
    // their buttons apart.
    ImGui::PushID(id);
    ImGui::AlignTextToFramePadding();
    // The position is read before Dummy moves the cursor on. Painting the glyph makes no item, so
    // Dummy reserves its 22 units and gives the tooltip something to hover.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({22 * ui.s, ImGui::GetFrameHeight()});
    IconGlyph(ui, ImGui::GetWindowDrawList(), icon, {at.x + 11 * ui.s, at.y + 0.5f * ImGui::GetFrameHeight()},
              ToU32(colours::kSecondaryText), 15);
    Tooltip(ui, tip);
    Next();
    if (IconButton(ui, icon::kMinus, "less", false, canLess)) step = -1;
    Tooltip(ui, tip);
    ImGui::SameLine(0, 4 * ui.s);
    // Room for any 32-bit int: at most 11 characters with the sign, and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SameLine(0, 4 * ui.s);
    if (IconButton(ui, icon::kPlus, "more")) step = 1;
    Tooltip(ui, tip);
    ImGui::PopID();
    return step;
}

void SelectionControls(const UiContext& ui, ToolbarAction& act) {
    if (TextButton(ui, "Group", icon::kGroup)) Ask(act, CommandId::Group);
    Tooltip(ui, "Group the selection  ({group})");
    ImGui::SameLine(0, 4 * ui.s);
    if (TextButton(ui, "Arrange", icon::kLayoutGrid)) Ask(act, CommandId::Arrange);
    Tooltip(ui, "Lay out as tidy rows  ({arrange})");
}

void PictureColourControls(const UiContext& ui, const ToolbarView& view, ToolbarAction& act) {
    if (TextButton(ui, "Crop", icon::kCrop)) Ask(act, CommandId::Crop);
    Tooltip(ui, "Crop the picture  ({crop}).  The cut part is kept: crop again to bring it back");
    ImGui::SameLine(0, 4 * ui.s);
    if (TextButton(ui, "Pick colour", icon::kPipette)) Ask(act, CommandId::PickColour);
    Tooltip(ui, "Click on the picture to add a colour to its palette  ({pick-colour})");
    ImGui::SameLine(0, 4 * ui.s);
    if (TextButton(ui, "Extract palette", icon::kWand)) Ask(act, CommandId::ExtractPalette);
    Tooltip(ui, "Find the main colours automatically");
    if (view.palette) {
        Next();
        if (IconButton(ui, icon::kEye, "palette", !view.palette->hidden)) Ask(act, CommandId::TogglePalette);
        Tooltip(ui, view.palette->hidden ? "Show the palette" : "Hide the palette");
        Next();
        ExportMenu(ui, "Export the palette", true, act);
    }
    Separator(ui);
    if (TextButton(ui, "Similar", icon::kScanSearch)) Ask(act, CommandId::FindSimilar);
    Tooltip(ui, "Find similar references on this board");
    ImGui::SameLine(0, 4 * ui.s);
    if (IconButton(ui, icon::kLibrary, "librarysearch", false, view.libraryHasBoards))
        Ask(act, CommandId::FindSimilarInLibrary);
    Tooltip(ui, "Find boards in your library with similar pictures");
}

void GroupControls(const UiContext& ui, const ToolbarView& view, ToolbarAction& act) {
    const float s = ui.s;
    if (view.groupName) {
        char buffer[256];
        const size_t n = std::min(view.groupName->size(), sizeof buffer - 1);
        std::copy_n(view.groupName->data(), n, buffer);
        buffer[n] = 0;
        ImGui::SetNextItemWidth(170 * s);
        const bool renamed = ImGui::InputTextWithHint("##groupname", "Group name", buffer, sizeof buffer);
        // The visit to the field takes the undo step of what is typed in it.
        if (ImGui::IsItemActivated()) Ask(act, CommandId::GroupName, {.text = buffer, .firstChange = true});
        if (renamed) Ask(act, CommandId::GroupName, {.text = buffer});
        Tooltip(ui, "Group name (or double-click the title on the board)");
    }
    Separator(ui);
    const Rgba current = view.item ? view.item->fill : Rgba{};
    const int preset = SwatchRow(ui, "groupcolours", kGroupColourPresets, 6, current);
    if (preset >= 0) Ask(act, CommandId::GroupColour, {.colour = kGroupColourPresets[preset]});
    Tooltip(ui, "Group colour: a calm one is picked at random, change it here");
    Next();
    if (IconButton(ui, icon::kPaintBucket, "custom")) {
        ImGui::OpenPopup("##groupcolour");
        Ask(act, CommandId::GroupCustomColour, {.startOnly = true});
    }
    Tooltip(ui, "Group colour: a calm one is picked at random, change it here");
    if (ImGui::BeginPopup("##groupcolour")) {
        float rgb[3] = {current.r, current.g, current.b};
        if (ImGui::ColorPicker3("##picker", rgb, ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoInputs))
            Ask(act, CommandId::GroupCustomColour, {.colour = {rgb[0], rgb[1], rgb[2], current.a}});
        ImGui::EndPopup();
    }
    Separator(ui);
    if (TextButton(ui, "Ungroup", icon::kGroup)) Ask(act, CommandId::Ungroup);
    Tooltip(ui, "Ungroup  ({ungroup})");
    ImGui::SameLine(0, 4 * s);
    if (TextButton(ui, "Arrange", icon::kLayoutGrid)) Ask(act, CommandId::ArrangeContents);
    Tooltip(ui, "Lay out the references of this group as tidy rows");
}

void TableControls(const UiContext& ui, const Item& table, ToolbarAction& act) {
    const int columns = TableStepper(ui, "columns", icon::kTable, "Columns", static_cast<int>(table.columns.size()) + 1,
                                     !table.columns.empty());
    if (columns != 0) Ask(act, columns > 0 ? CommandId::MoreColumns : CommandId::FewerColumns);
    Separator(ui);
    const int rows =
        TableStepper(ui, "rows", icon::kRows, "Rows", static_cast<int>(table.rows.size()) + 1, !table.rows.empty());
    if (rows != 0) Ask(act, rows > 0 ? CommandId::MoreRows : CommandId::FewerRows);
    Separator(ui);
    if (IconButton(ui, icon::kGrid, "dashed", table.dashedInner)) Ask(act, CommandId::DashedInnerLines);
    Tooltip(ui, "Dashed inner lines");
    Next();
    if (IconButton(ui, icon::kCircle, "rounded", table.cornerRadius > 0)) Ask(act, CommandId::RoundedCorners);
    Tooltip(ui, "Rounded corners");
    Next();
    if (IconButton(ui, icon::kLayoutGrid, "even")) Ask(act, CommandId::EvenCells);
    Tooltip(ui, "Make rows and columns even (cells with references still fit them)");
    Separator(ui);
    if (IconButton(ui, icon::kMinus, "thinner")) Ask(act, CommandId::ThinnerLines);
    Tooltip(ui, "Thinner lines");
    Next();
    if (IconButton(ui, icon::kPlus, "thicker")) Ask(act, CommandId::ThickerLines);
    Tooltip(ui, "Thicker lines");
    Separator(ui);
    const int preset = SwatchRow(ui, "linecolours", kTableColourPresets, 6, table.lineColour);
    if (preset >= 0) Ask(act, CommandId::TableLineColour, {.colour = kTableColourPresets[preset]});
    Tooltip(ui, "Line colour. Drag references into the cells: the cells grow and shrink to fit them");
}

void PaletteControls(const UiContext& ui, const Item& palette, ToolbarAction& act) {
    const float s = ui.s;
    const size_t n = palette.colours.size();
    char label[48];
    std::snprintf(label, sizeof label, "%zu colour%s", n, n == 1 ? "" : "s");
    ImGui::AlignTextToFramePadding();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({22 * s, ImGui::GetFrameHeight()});
    IconGlyph(ui, ImGui::GetWindowDrawList(), icon::kSwatchBook, {at.x + 11 * s, at.y + 0.5f * ImGui::GetFrameHeight()},
              ToU32(colours::kSecondaryText), 15);
    ImGui::SameLine(0, 2 * s);
    ImGui::TextUnformatted(label);
    ImGui::SameLine(0, 6 * s);
    if (IconButton(ui, icon::kCopyPlus, "hexes")) Ask(act, CommandId::CopyAllHex);
    Tooltip(ui, "Copy all HEX codes");
    Next();
    ExportMenu(ui, "Export: Photoshop, Adobe, Krita, Blender, GIMP", false, act);
    Next();
    if (palette.attachedTo != 0) {
        if (TextButton(ui, "Detach", icon::kSwatchBook)) Ask(act, CommandId::DetachPalette);
        Tooltip(ui, "Make it a free block that no longer follows its picture");
        Next();
        if (IconButton(ui, icon::kEye, "hide")) Ask(act, CommandId::TogglePalette);
        Tooltip(ui, "Hide this palette (show it again from the picture's toolbar)");
    } else {
        if (TextButton(ui, "Attach", icon::kSwatchBook)) Ask(act, CommandId::AttachPalette);
        Tooltip(ui, "Attach to the nearest picture: it will move with it");
    }
    Next();
    if (IconButton(ui, icon::kTrash, "del")) Ask(act, CommandId::Delete);
    Tooltip(ui, "Delete the palette  ({delete}).  Hover a swatch and click its x to remove one colour");
}

}  // namespace pinwall
