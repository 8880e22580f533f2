// The arithmetic behind the interface controls: easing, slider and dial values, natural sizes,
// the tooltip shortcut split and colour tests. Nothing here draws; the controls call these.
#pragma once

#include <array>
#include <string_view>

#include "board/geometry.h"

namespace pinwall {

// One frame of a hover ease: moves value toward 1 (on) or 0 (off) with the time constant of the
// rise time (on) or the fall time (off); within 0.002 of the target it snaps to it. A frame time of
// zero or less leaves the value unchanged except for the snap.
float EaseStep(float value, bool on, float rise, float fall, float dt);

// Slider track position 0..1 of a value, and the value at a track position (clamped to 0..1).
// A logarithmic slider needs a positive range; with bounds of zero or below it behaves linearly.
// An empty range (minimum == maximum) always sits at position 0.
float SliderPosition(float value, float minimum, float maximum, bool logarithmic);
float SliderValueAt(float position, float minimum, float maximum, bool logarithmic);

// Track position under the pointer for a track from a to b, clamped to 0..1.
float TrackPositionAt(float pointerX, float a, float b);

// A tooltip text split into its description and the key caps of its shortcut:
// "Undo  (Ctrl+Z)" gives "Undo" and {"Ctrl", "Z"}. Texts that are not split keep everything in
// the description and have no caps. The views point into the text given.
struct TooltipSplit {
    static constexpr int kMaxCaps = 8;
    std::string_view description;
    std::array<std::string_view, kMaxCaps> caps{};
    int capCount = 0;
    bool split = false;  // the text had a shortcut part
};
TooltipSplit SplitTooltip(std::string_view text);

// What the pointer did to a dial this frame.
struct DialInput {
    float dragX = 0, dragY = 0;  // pointer movement while the dial is held, window units
    float wheel = 0;             // wheel notches while hovered
    bool doubleClicked = false;
};
// The dial's value after the input: dragging right or up raises it by the range per 160 s units,
// each wheel notch moves 5 % of the range, a double-click jumps to the maximum; always clamped.
float DialValueAfter(float value, float minimum, float maximum, const DialInput& input, float s);

// Natural sizes, in window units, for text widths already measured in window units.
float BigButtonNaturalWidth(float labelWidth, bool hasIcon, bool compact, float s);
float BigButtonNaturalHeight(bool compact, float s);
float TextButtonWidth(float labelWidth, float s);
// The right part is the shortcut (shortcutWidth > 0), else a check or submenu arrow, else nothing.
float MenuRowWidth(float labelWidth, float shortcutWidth, bool checkOrArrow, float s);
float KeyCapWidth(float textWidth, float s);
// All dialog buttons share one width that fits n of them 10 s apart in a 470 s wide dialog.
float FittedDialogButtonWidth(float largestNaturalWidth, int buttonCount, float s);

// Colour tests and blends.
bool SameSwatchColour(Rgba a, Rgba b);  // sum of absolute channel differences at most 0.01
bool IsVeryDark(Rgba c);                // luma below 0.08
Rgba MixColour(Rgba a, Rgba b, float t);
Rgba RaiseChannels(Rgba c, float amount);  // r, g and b raised by amount, capped at 1
Rgba Lighten(Rgba c, float fraction);      // toward white
Rgba Darken(Rgba c, float fraction);       // toward black
Rgba WithAlpha(Rgba c, float alpha);

}  // namespace pinwall
