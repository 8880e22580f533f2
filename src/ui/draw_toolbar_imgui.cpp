#include <algorithm>
#include <cmath>

#include "editing/table_edits.h"
#include "ui/draw_toolbar.h"
#include "ui/icons.h"
#include "ui/organise_toolbars.h"
#include "ui/theme.h"
#include "ui/widget_paint.h"

namespace pinwall {
namespace {

void Next() { ImGui::SameLine(0, 0); }

// A short horizontal sample of a line style, centred vertically in [min, max].
void StyleSample(ImDrawList* dl, ImVec2 min, ImVec2 max, int style, ImU32 colour, float s) {
    const float y = (min.y + max.y) * 0.5f, thickness = 2 * s;
    if (style == 0) {
        dl->AddLine({min.x, y}, {max.x, y}, colour, thickness);
    } else if (style == 1) {
        for (float x = min.x; x < max.x; x += 9 * s)
            dl->AddLine({x, y}, {std::min(max.x, x + 5 * s), y}, colour, thickness);
    } else {
        for (float x = min.x + 1 * s; x <= max.x; x += 5 * s) dl->AddCircleFilled({x, y}, 1.3f * s, colour, 8);
    }
}

// A flyout row with a style sample beside its label.
bool StyleRow(const UiContext& ui, const char* label, int style, bool checked) {
    // The blank shortcut keeps room for the sample between the label and the tick.
    const bool clicked = MenuRow(ui, 0, label, "                  ", checked);
    // The rectangle is that of the last item, so it is read before anything else is submitted. The
    // sample takes 36 units, from 82 to 118 after the row's left edge.
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    StyleSample(ImGui::GetWindowDrawList(), {min.x + 82 * ui.s, min.y}, {min.x + 118 * ui.s, max.y}, style,
                ToU32(colours::kBrightText), ui.s);
    return clicked;
}

void DrawingControls(const UiContext& ui, Tool& tool, Settings& st, bool& changed, const std::string& forced) {
    const float s = ui.s;
    const bool pen = tool == Tool::Pen, line = tool == Tool::Line, arrow = tool == Tool::Arrow;
    // Pen.
    if (IconButton(ui, icon::kPen, "pen", pen)) tool = Tool::Pen;
    Tooltip(ui, st.penArrow ? "Pen with an arrow at the end  ({pen-tool})" : "Pen  ({pen-tool})");
    if (BeginHoverFlyout(ui, "penflyout", forced == "pen")) {
        if (MenuRow(ui, icon::kPen, "Pen", ExpandTooltipKeys("{pen-tool}").c_str(), pen && !st.penArrow)) {
            tool = Tool::Pen, st.penArrow = false, changed = true;
            CloseHoverFlyout();
        }
        if (MenuRow(ui, icon::kMoveUpRight, "Pen with arrow", nullptr, pen && st.penArrow)) {
            tool = Tool::Pen, st.penArrow = true, changed = true;
            CloseHoverFlyout();
        }
        EndHoverFlyout();
    }
    Next();
    // Lines and arrows.
    if (IconButton(ui, arrow ? icon::kMoveUpRight : icon::kMinus, "line", line || arrow) && !arrow) tool = Tool::Line;
    Tooltip(ui, "Lines and arrows  ({line-tool} / {arrow-tool}, Shift snaps 15\xC2\xB0)");
    if (BeginHoverFlyout(ui, "lineflyout", forced == "line")) {
        if (MenuRow(ui, icon::kMinus, "Line", ExpandTooltipKeys("{line-tool}").c_str(), line)) {
            tool = Tool::Line;
            CloseHoverFlyout();
        }
        if (MenuRow(ui, icon::kMoveUpRight, "Arrow", ExpandTooltipKeys("{arrow-tool}").c_str(),
                    arrow && !st.arrowBoth)) {
            tool = Tool::Arrow, st.arrowBoth = false, changed = true;
            CloseHoverFlyout();
        }
        if (MenuRow(ui, icon::kMoveUpRight, "Double arrow", nullptr, arrow && st.arrowBoth)) {
            tool = Tool::Arrow, st.arrowBoth = true, changed = true;
            CloseHoverFlyout();
        }
        EndHoverFlyout();
    }
    Next();
    // Line style: cycles, and draws the current one.
    const int style = std::clamp(st.penStyle, 0, 2);
    if (IconButton(ui, 0, "style")) {
        st.penStyle = (style + 1) % 3;
        changed = true;
    }
    {
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        const float inset = (max.x - min.x) * 0.25f;
        StyleSample(ImGui::GetWindowDrawList(), {min.x + inset, min.y}, {max.x - inset, max.y}, style,
                    ToU32(colours::kBrightText), s);
    }
    Tooltip(ui, "Line style: solid, dashed, dotted");
    if (BeginHoverFlyout(ui, "styleflyout", forced == "style")) {
        static constexpr const char* kNames[3] = {"Solid", "Dashed", "Dotted"};
        for (int k = 0; k < 3; ++k)
            if (StyleRow(ui, kNames[k], k, style == k)) {
                st.penStyle = k;
                changed = true;
            }
        EndHoverFlyout();
    }
    Next();
    if (IconButton(ui, icon::kEraser, "eraser", tool == Tool::Eraser))
        tool = tool == Tool::Eraser ? Tool::Pen : Tool::Eraser;
    Tooltip(ui, "Eraser  ({eraser-tool})");
    Next();
    if (IconButton(ui, icon::kWand, "smart", st.smartShapes)) {
        st.smartShapes = !st.smartShapes;
        changed = true;
    }
    Tooltip(ui,
            "Smart shapes: rough circles, ovals, boxes, triangles, rhombi and lines become clean\n(hold Alt while "
            "releasing to keep the stroke as drawn)");
    Next();
    ToolbarSeparator(ui);
    Next();
    // Colours.
    const int swatch = SwatchRow(ui, "pencolours", kPenSwatches, 7, st.penColor);
    if (swatch >= 0) {
        st.penColor = kPenSwatches[swatch];
        changed = true;
        if (tool == Tool::Eraser) tool = Tool::Pen;
    }
    ImGui::SameLine(0, 4 * s);
    // The custom colour: a picker without alpha in a popup above the button.
    if (IconButton(ui, icon::kPlus, "custom")) ImGui::OpenPopup("##custompen");
    const ImVec2 chipMin = ImGui::GetItemRectMin();
    ImGui::SetNextWindowPos({chipMin.x, chipMin.y - 8 * s}, ImGuiCond_Appearing, {0, 1});
    if (ImGui::BeginPopup("##custompen")) {
        float rgb[3] = {st.penColor.r, st.penColor.g, st.penColor.b};
        ImGui::SetNextItemWidth(200 * s);
        if (ImGui::ColorPicker3("##picker", rgb, ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoInputs)) {
            st.penColor = {rgb[0], rgb[1], rgb[2], 1};
            changed = true;
            if (tool == Tool::Eraser) tool = Tool::Pen;
        }
        ImGui::EndPopup();
    }
    Tooltip(ui, "Custom colour");
    Next();
    ToolbarSeparator(ui);
    Next();
    // Brush sizes, each a dot of its size.
    for (int k = 0; k < 4; ++k) {
        ImGui::PushID(k);
        const bool current = std::fabs(st.penSize - kBrushSizes[k]) < 0.01f;
        if (current) {
            const ImVec2 p = ImGui::GetCursorScreenPos();
            const float h = ImGui::GetFrameHeight();
            ImGui::GetWindowDrawList()->AddRectFilled(p, {p.x + h, p.y + h}, ToU32({0.3725f, 0.5804f, 1.0f, 0.22f}),
                                                      6 * s);
        }
        if (IconButton(ui, 0, "size")) {
            st.penSize = kBrushSizes[k];
            changed = true;
        }
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        const float r = std::min(kBrushSizes[k] * 0.5f * s, (max.y - min.y) * 0.36f);
        ImGui::GetWindowDrawList()->AddCircleFilled({(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}, std::max(1.0f, r),
                                                    ToU32(colours::kBrightText), 16);
        Tooltip(ui, "Brush size");
        ImGui::PopID();
        Next();
    }
}

}  // namespace

DrawToolbarResult DrawDrawToolbar(const UiContext& ui, Tool tool, Settings& settings, float windowW, float windowH,
                                  const std::string& forcedFlyout) {
    DrawToolbarResult result;
    result.tool = tool;
    if (tool == Tool::Select) return result;
    const float s = ui.s;
    ImGui::SetNextWindowPos({windowW * 0.5f, windowH - 16 * s}, ImGuiCond_Always, {0.5f, 1.0f});
    ImGui::SetNextWindowBgAlpha(0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin("##drawbar", nullptr, flags)) {
        PaintWindowPanel(ui, PanelStyle::Bar, 2);
        if (tool == Tool::ColourPicker) {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(
                "Click a picture, video frame or 3D model: the colour lands in a palette next to it");
        } else if (tool == Tool::Table) {
            // The next table's grid and line colour.
            const int columns =
                TableStepper(ui, "columns", icon::kTable, "Columns", settings.tableCols, settings.tableCols > 1);
            if (columns != 0) settings.tableCols = std::clamp(settings.tableCols + columns, 1, 50);
            ImGui::SameLine(0, 0);
            ToolbarSeparator(ui);
            ImGui::SameLine(0, 0);
            const int rows = TableStepper(ui, "rows", icon::kRows, "Rows", settings.tableRows, settings.tableRows > 1);
            if (rows != 0) settings.tableRows = std::clamp(settings.tableRows + rows, 1, 50);
            ImGui::SameLine(0, 0);
            ToolbarSeparator(ui);
            ImGui::SameLine(0, 0);
            const int preset = SwatchRow(ui, "tablecolours", kTableColourPresets, 6, settings.tableColor);
            if (preset >= 0) settings.tableColor = kTableColourPresets[preset];
            Tooltip(ui, "Line colour. Drag references into the cells: the cells grow and shrink to fit them");
            result.settingsChanged = result.settingsChanged || columns != 0 || rows != 0 || preset >= 0;
            ImGui::SameLine(0, 8 * s);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Drag on the board");
        } else {
            DrawingControls(ui, result.tool, settings, result.settingsChanged, forcedFlyout);
        }
        ImGui::SameLine(0, 8 * s);
        if (TextButton(ui, "Done", icon::kCheck)) result.tool = Tool::Select;
        Tooltip(ui, "Back to selecting  ({escape})");
    }
    ImGui::End();
    return result;
}

}  // namespace pinwall
