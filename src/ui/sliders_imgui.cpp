// Switch rows, slider rows, the thin slider and the dial.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/theme.h"
#include "ui/widget_paint.h"
#include "ui/widgets.h"

namespace pinwall {

using namespace paint;

namespace {

// A track from a to b on the line cy, filled up to the position, with its knob.
void PaintTrack(const UiContext& ui, ImDrawList* dl, float a, float b, float cy, float position, Rgba colour,
                bool hovered, bool held) {
    // The position is a fraction of the track: from 100 to 300, 0.25 puts the knob at 150. The
    // order of drawing matters, with the halo and shadow beneath the knob.
    const float s = ui.s;
    dl->AddRectFilled({a, cy - 2 * s}, {b, cy + 2 * s}, ToU32(White(0.1f)), 2 * s);
    const float x = a + position * (b - a);
    if (x > a) dl->AddRectFilled({a, cy - 2 * s}, {x, cy + 2 * s}, ToU32(colour), 2 * s);
    if (hovered || held) dl->AddCircleFilled({x, cy}, (held ? 11 : 10) * s, ToU32(WithAlpha(colour, 0.22f)));
    dl->AddCircleFilled({x, cy + 0.6f * s}, 7.6f * s, ToU32(Black(0.3f)));
    dl->AddCircleFilled({x, cy}, 7 * s, ToU32(White(1)));
}

// Dragging a track: the value under the pointer while the last item is held, and where it was let
// go (the last moves may come with the release, within one frame). Returns changed.
bool DragTrack(float& value, float minimum, float maximum, bool logarithmic, float a, float b) {
    if (!ImGui::IsItemActive() && !ImGui::IsItemDeactivated()) return false;
    const float next = SliderValueAt(TrackPositionAt(ImGui::GetIO().MousePos.x, a, b), minimum, maximum, logarithmic);
    if (next == value) return false;
    value = next;
    return true;
}

}  // namespace

// The whole row is the click target, label included. The value flips before anything is painted,
// so the new state starts easing in the same frame.
bool SwitchRow(const UiContext& ui, const char* label, bool& value, Rgba colour, float labelColumn) {
    const float s = ui.s;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    ImGui::PushID(label);
    const bool toggled = ImGui::InvisibleButton("##t", {width, height});
    if (toggled) value = !value;
    const bool hovered = ImGui::IsItemHovered();
    // A switch shows its state at once when it first appears and animates only later changes.
    const ImGuiID easeKey = ImGui::GetID("##on");
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The default of -1 marks a key with nothing stored yet. Seeding must come before HoverEase,
    // which is given the same key.
    if (storage->GetFloat(easeKey, -1.0f) < 0) storage->SetFloat(easeKey, value ? 1.0f : 0.0f);
    const float e = HoverEase(ui, easeKey, value, 0.14f, 0.14f);
    ImGui::PopID();

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float cy = pos.y + 0.5f * height;
    TextCentredY(dl, Font(ui, 13), pos.x, cy, hovered ? colours::kBrightText : kRowLabel, label);
    // The switch sits at the right end but does not move left of the label column. At scale 1, a
    // row 300 wide with a label column of 100 puts it at 268.
    const float x0 = pos.x + std::max(labelColumn * s, width - 32 * s), y0 = cy - 9 * s;
    const ImVec2 min{x0, y0}, max{x0 + 32 * s, y0 + 18 * s};
    const float radius = 9 * s;
    // The two states cross-fade: the grey track fades out as the coloured one fades in, and a
    // layer with no opacity is skipped.
    if (e < 1) dl->AddRectFilled(min, max, ToU32(White((1 - e) * (hovered ? 0.16f : 0.12f))), radius);
    if (e > 0) {
        FillRoundedGradient(dl, min, max, radius, ToU32(WithAlpha(Lighten(colour, 0.08f), e)),
                            ToU32(WithAlpha(Darken(colour, 0.05f), e)));
        dl->AddRect(min, max, ToU32(Black(38.0f / 255.0f * e)), radius, 0, 1.0f);
    }
    // The centre travels from 9 to 23 units inside the 32 unit track, which leaves the same margin
    // at both ends.
    const ImVec2 knob{x0 + 9 * s + e * (32 * s - 18 * s), cy};
    dl->AddCircleFilled(Offset(knob, 0, 0.6f * s), 7.4f * s, ToU32(Black(0.25f)));
    dl->AddCircleFilled(knob, 7 * s, ToU32(MixColour({0.831f, 0.839f, 0.859f, 1}, White(1), e)));
    return toggled;
}

// Lays out label, track and value box from the row's width. At scale 1, from x = 0 with 400
// available and a label column of 100, the track runs from 109 to 323 and the box from 344 to 400.
bool SliderRow(const UiContext& ui, const char* label, float& value, float minimum, float maximum, const char* format,
               Rgba colour, float labelColumn, bool logarithmic) {
    const float s = ui.s;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    const float right = pos.x + ImGui::GetContentRegionAvail().x;
    const float a = pos.x + labelColumn * s + 9 * s;
    // In a narrow row the track shrinks to nothing instead of running backwards.
    const float b = std::max(a, right - 56 * s - 12 * s - 9 * s);
    const float cy = pos.y + 0.5f * height;

    ImGui::PushID(label);
    ImGui::SetCursorScreenPos({a - 9 * s, pos.y});
    // Reaches 9 units past both track ends, so the knob can be grabbed at its extremes and the
    // button keeps a width even when the track has none.
    ImGui::InvisibleButton("##s", {b - a + 18 * s, height});
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    // Applied before painting, so the knob and the number show the value of this frame.
    const bool changed = DragTrack(value, minimum, maximum, logarithmic, a, b);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    TextCentredY(dl, Font(ui, 13), pos.x, cy, kRowLabel, label);
    PaintTrack(ui, dl, a, b, cy, SliderPosition(value, minimum, maximum, logarithmic), colour, hovered, held);

    const ImVec2 boxMin{right - 56 * s, cy - 12 * s}, boxMax{right, cy + 12 * s};
    dl->AddRectFilled(boxMin, boxMax, ToU32(colours::kField), 6 * s);
    dl->AddRect(boxMin, boxMax, ToU32(colours::kHairline), 6 * s, 0, 1.0f);
    char text[64];
    // The format must take exactly one floating-point argument; null means two decimals. Text
    // beyond the buffer is cut.
    std::snprintf(text, sizeof text, format ? format : "%.2f", static_cast<double>(value));
    ImFont* font = Font(ui, 12);
    TextCentredY(dl, font, 0.5f * (boxMin.x + boxMax.x) - 0.5f * TextWidth(font, text), cy, colours::kBrightText, text);
    return changed;
}

// Runs SliderRow on a copy scaled by 100, so the limits are scaled too. Just the text is rounded:
// a shown value of 42.6 reads 43% and is stored as 0.426.
bool PercentSliderRow(const UiContext& ui, const char* label, float& value, float minimum, float maximum, Rgba colour,
                      float labelColumn) {
    float shown = value * 100;
    // Without a change the caller's value is not written, which spares it the rounding of a trip
    // through percent.
    if (!SliderRow(ui, label, shown, minimum * 100, maximum * 100, "%.0f%%", colour, labelColumn)) return false;
    value = shown / 100;
    return true;
}

bool ThinSlider(const UiContext& ui, const char* id, float& value, float minimum, float maximum, float width) {
    const float s = ui.s;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    // The minimum leaves a track at least one pixel long once 9 units are taken off each end: at
    // scale 1 a width of 10 becomes 19.
    const float w = std::max(18 * s + 1, width * s);
    ImGui::PushID(id);
    ImGui::InvisibleButton("##thin", {w, height});
    ImGui::PopID();
    const float a = pos.x + 9 * s, b = pos.x + w - 9 * s;
    const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    const bool changed = DragTrack(value, minimum, maximum, false, a, b);
    PaintTrack(ui, ImGui::GetWindowDrawList(), a, b, pos.y + 0.5f * height,
               SliderPosition(value, minimum, maximum, false), colours::kAccent, hovered, held);
    return changed;
}

bool OpacitySlider(const UiContext& ui, float& value, bool& firstChange, const char* tip) {
    float shown = std::clamp(std::isfinite(value) ? value : 1.0f, 0.1f, 1.0f);
    const bool changed = ThinSlider(ui, "opacity", shown, 0.1f, 1.0f, 96);
    // The gesture's first change, remembered in the window's storage while the track is held.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID armedId = ImGui::GetID("opacityArmed");
    const bool armed = storage->GetBool(armedId, false);
    firstChange = changed && !armed;
    storage->SetBool(armedId, ImGui::IsItemActive() && (armed || changed));
    if (tip) Tooltip(ui, tip);
    if (changed) value = std::round(shown * 100) / 100;
    ImGui::SameLine(0, 2 * ui.s);
    char text[16];
    std::snprintf(text, sizeof text, "%3.0f%%", static_cast<double>(std::round(shown * 100)));
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ToU32(colours::kSecondaryText));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    return changed;
}

// Works on movement rather than pointer position: drag, wheel and double click are gathered into
// one DialInput, and DialValueAfter turns that into the next value before the dial is painted.
bool Dial(const UiContext& ui, const char* id, ImWchar icon, float& value, float minimum, float maximum, float size,
          const char* label) {
    const float s = ui.s;
    const float side = size > 0 ? size * s : ImGui::GetFrameHeight();
    ImGui::PushID(id);
    ImGui::InvisibleButton("##k", {side, side});
    // Claims the wheel for the dial, so turning it does not also scroll the window.
    ImGui::SetItemUsingMouseWheel();
    const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    // Taken inside the pushed identity, so each dial eases on its own.
    const float e = HoverEase(ui, ImGui::GetID("##ease"), hovered || held);
    ImGui::PopID();

    const ImGuiIO& io = ImGui::GetIO();
    DialInput input;
    // A held dial keeps following the mouse after the pointer leaves it, whereas wheel and double
    // click need the pointer over it.
    if (held) {
        input.dragX = io.MouseDelta.x;
        input.dragY = io.MouseDelta.y;
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    }
    if (hovered) {
        input.wheel = io.MouseWheel;
        input.doubleClicked = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    }
    bool changed = false;
    // Without input the value is left exactly as the caller gave it.
    if (input.dragX != 0 || input.dragY != 0 || input.wheel != 0 || input.doubleClicked) {
        const float next = DialValueAfter(value, minimum, maximum, input, s);
        // Compared before the assignment, so input that leads to the same value is not reported.
        changed = next != value;
        value = next;
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const ImVec2 c{0.5f * (min.x + max.x), 0.5f * (min.y + max.y)};
    if (e > 0) dl->AddCircleFilled(c, 0.5f * side, ToU32(White(0.06f * e)));
    // Angles grow clockwise on screen, so the arc starts at the lower left, covers 270 degrees and
    // leaves its gap at the bottom. A fraction of 0.5 ends at 1.5 pi, straight up.
    const float r = 0.36f * side, start = 0.75f * IM_PI, sweep = 1.5f * IM_PI;
    dl->PathArcTo(c, r, start, start + sweep);
    dl->PathStroke(ToU32(White(0.13f)), 0, 2.4f * s);
    const float fraction = SliderPosition(value, minimum, maximum, false);
    const float end = start + fraction * sweep;
    // At the minimum there is no arc to stroke; the dot below still marks the position.
    if (fraction > 0) {
        dl->PathArcTo(c, r, start, end);
        dl->PathStroke(ToU32({0.373f + 0.18f * e, 0.58f + 0.125f * e, 1, 1}), 0, 2.4f * s);
    }
    dl->AddCircleFilled({c.x + std::cos(end) * r, c.y + std::sin(end) * r}, 2.4f * s * (held ? 1.25f : 0.95f),
                        ToU32(held ? colours::kBrightText : colours::kLightAccent));
    IconGlyph(ui, dl, icon, c, ToU32(MixColour(colours::kSecondaryText, colours::kBrightText, e)), 11.5f);

    if (hovered || held) {
        char text[160];
        // Reads the value as a fraction, so 0.75 shows as 75%. A null label becomes empty text.
        std::snprintf(text, sizeof text, "%s  %d%%", label ? label : "", static_cast<int>(std::lround(value * 100)));
        ImFont* font = Font(ui, 12.5f);
        const float w = TextWidth(font, text) + 18 * s, h = font->FontSize + 8 * s;
        const ImVec2 bubbleMin{std::round(c.x - 0.5f * w), std::round(max.y + 8 * s)};
        const ImVec2 bubbleMax{bubbleMin.x + w, bubbleMin.y + h};
        // The foreground layer keeps the bubble from being clipped by the dial's window.
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        PaintPanel(ui, fg, bubbleMin, bubbleMax, 7, PanelStyle::Tooltip, 2);
        Text(fg, font, Offset(bubbleMin, 9 * s, 4 * s), colours::kBrightText, text);
    }
    return changed;
}

}  // namespace pinwall
