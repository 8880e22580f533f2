// The application's own interface controls and the panel painter. Every control is an immediate-mode
// function called inside the current window each frame: it lays itself out at the cursor, draws
// itself and returns whether it was clicked or changed.
//
// Units: positions and rectangles are window coordinates; every length argument (sizes, widths,
// label columns, roundings) is a pixel count that the control multiplies by the UI scale.
// Icons are private-use code points of the icon font (0 = no icon). Controls without an identifier
// argument use their label as their identifier: push an ID to repeat a label in one window.
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>

#include "board/geometry.h"
#include "ui/fonts.h"

namespace pinwall {

// What every control needs: the fonts, the UI scale and this frame's time step.
struct UiContext {
    const FontSet* fonts = nullptr;
    float s = 1;     // UI scale
    float dt = 0;    // seconds since the previous frame (0 holds animations still)
    double now = 0;  // the clock, seconds
    // Something drawn that changes later by itself (a tooltip's delay) asks for a frame then.
    double* wakeAt = nullptr;
};

// Asks for a frame at the given time even when no input comes.
inline void RequestFrameAt(const UiContext& ui, double time) {
    if (ui.wakeAt && (*ui.wakeAt < 0 || time < *ui.wakeAt)) *ui.wakeAt = time;
}

enum class PanelStyle {
    Bar,      // bars and side panels
    Popup,    // popups, menus, cards and dialogs (with shadow level 3)
    Tooltip,  // tooltips and value bubbles (with shadow level 2)
};

enum class BigButtonKind { Primary, Secondary, Danger, Quiet, QuietDanger };

ImU32 ToU32(Rgba c);  // with the style's alpha applied, like the library's own colours

// A value 0..1 kept per key in the current window's storage, eased toward 1 while on and toward 0
// while off. Buttons use 0.09 s rise and 0.14 s fall.
float HoverEase(const UiContext& ui, ImGuiID key, bool on, float rise = 0.09f, float fall = 0.14f);

// Panels: a soft shadow of the level (0 none, 1..3), a gradient fill in the style, a hairline
// outline and a highlight along the top edge.
void PaintPanel(const UiContext& ui, ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding, PanelStyle style,
                int shadowLevel);
// The current window painted as a panel with the window's own rounding; the shadow goes behind
// all windows. Call right after Begin; the window's own background colour should be transparent.
void PaintWindowPanel(const UiContext& ui, PanelStyle style, int shadowLevel);
// One soft shadow layer: opaque colour under the rectangle moved down by `down`, fading to nothing
// `blur` further out. Lengths in window units.
void PaintSoftShadow(ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding, float blur, float down, ImU32 colour);
// A rounded rectangle filled with a vertical gradient from top to bottom (window units).
void FillRoundedGradient(ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding, ImU32 top, ImU32 bottom,
                         ImDrawFlags corners = 0);
// A 1-pixel line just inside the top edge, fading from nothing at both ends to alpha in the middle.
void PaintTopHighlight(ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding, float alpha);

// An icon with its visible box centred on the point (window coordinates), at size × UI scale.
void IconGlyph(const UiContext& ui, ImDrawList* dl, ImWchar icon, ImVec2 centre, ImU32 colour, float size = 16);

// Square icon button, size 0 = the frame height. Returns clicked (never while disabled).
bool IconButton(const UiContext& ui, ImWchar icon, const char* id, bool active = false, bool enabled = true,
                float size = 0);

// Icon and label button, the frame height tall. Returns clicked.
bool TextButton(const UiContext& ui, const char* label, ImWchar icon, bool active = false);

// The large rounded button of dialogs and windows. size {0, 0} = the natural size; a zero side takes
// the natural one. Returns clicked.
ImVec2 MeasureBigButton(const UiContext& ui, const char* label, bool hasIcon, bool compact = false);
bool BigButton(const UiContext& ui, const char* label, BigButtonKind kind, ImVec2 size = {0, 0}, ImWchar icon = 0,
               bool compact = false, bool enabled = true);

// A menu row; shortcut may be null. Returns clicked (and enabled); a click closes the menu popup.
bool MenuRow(const UiContext& ui, ImWchar icon, const char* label, const char* shortcut = nullptr, bool checked = false,
             bool enabled = true, bool danger = false);
// A menu row that opens a submenu while hovered. When it returns true, draw the submenu's rows and
// call EndSubmenu.
bool BeginSubmenu(const UiContext& ui, ImWchar icon, const char* label, bool enabled = true);
void EndSubmenu();
void MenuSeparator(const UiContext& ui);
void ToolbarSeparator(const UiContext& ui);

// Colour swatches side by side, swatch width 0 = 26. Returns the index clicked, or -1.
int SwatchRow(const UiContext& ui, const char* id, const Rgba* colours, int count, Rgba current, float swatchWidth = 0);
// Icon and colour disc. Returns clicked.
bool ColourChip(const UiContext& ui, const char* id, ImWchar icon, Rgba colour);

// Label and switch across the whole width. Returns toggled (value already flipped).
bool SwitchRow(const UiContext& ui, const char* label, bool& value, Rgba colour, float labelColumn);
// Label, track and value box across the whole width. Returns changed.
bool SliderRow(const UiContext& ui, const char* label, float& value, float minimum, float maximum, const char* format,
               Rgba colour, float labelColumn, bool logarithmic = false);
// A slider row that shows a fraction 0..1 as a percentage. Returns changed.
bool PercentSliderRow(const UiContext& ui, const char* label, float& value, float minimum, float maximum, Rgba colour,
                      float labelColumn);
// A bare linear track of the given width. Returns changed.
bool ThinSlider(const UiContext& ui, const char* id, float& value, float minimum, float maximum, float width);
// An item's opacity on the toolbars: a thin track from 10 % to 100 % and the value beside it.
// Returns changed; firstChange is set for the first change of a drag or click, which takes the
// gesture's one undo step.
bool OpacitySlider(const UiContext& ui, float& value, bool& firstChange, const char* tip);
// Round knob: drag, wheel or double-click; shows "label  NN%" while hovered. size 0 = the frame
// height. Returns changed.
bool Dial(const UiContext& ui, const char* id, ImWchar icon, float& value, float minimum, float maximum, float size,
          const char* label);

// Tooltip for the previous control after a short hover, also when it is disabled.
void Tooltip(const UiContext& ui, const char* text);

// Tooltips name keys by their command: "{save}" becomes the keys that save now, and "  ({name})"
// goes away when the command has none. The program tells the tooltips where to look them up.
using CommandKeysLookup = std::string (*)(std::string_view commandName);
void SetTooltipKeys(CommandKeysLookup lookup);
std::string ExpandTooltipKeys(std::string_view text);
// The shortcut caps of a tooltip as one item at the cursor, one text line tall.
void KeyCaps(const UiContext& ui, const std::string_view* caps, int count);

// A flyout under the previous item, opened by hovering it. When it returns true, draw its contents
// and call EndHoverFlyout. CloseHoverFlyout (called between the two) closes it after a choice.
// forceOpen opens it and keeps it open whatever the pointer does (screenshots of a flyout).
bool BeginHoverFlyout(const UiContext& ui, const char* id, bool forceOpen = false);
void EndHoverFlyout();
void CloseHoverFlyout();

// Icon tile and bold title opening a section of a settings panel.
void SectionHeader(const UiContext& ui, ImWchar icon, const char* title);

}  // namespace pinwall
