/*
 * Stateless arithmetic that turns pointer input, values, measured text widths, tooltip texts and
 * colours into results the controls can draw or store. Nothing is remembered between calls: the
 * caller passes in the current value and keeps what comes back. The two slider conversions share
 * one test for the logarithmic case, so they stay inverses of each other. Sizes multiply their
 * fixed parts by the UI scale s, while text widths arrive already scaled.
 */
#include "ui/widget_math.h"

#include <algorithm>
#include <cmath>

namespace pinwall {
namespace {

// Takes its bounds in either order, so a reversed range still clamps. A NaN passes through because
// its comparisons are false, which is why Clamp01 tests for it first.
float Clamp(float v, float a, float b) {
    const float lo = std::min(a, b), hi = std::max(a, b);
    return std::min(std::max(v, lo), hi);
}

float Clamp01(float v) { return std::isnan(v) ? 0.0f : Clamp(v, 0, 1); }

bool UsesLog(float minimum, float maximum, bool logarithmic) { return logarithmic && minimum > 0 && maximum > 0; }

}  // namespace

float EaseStep(float value, bool on, float rise, float fall, float dt) {
    const float target = on ? 1.0f : 0.0f;
    if (dt > 0) {
        const float t = on ? rise : fall;
        // The time constant is a third of the rise or fall time, so about 95 % of the way is
        // covered in that time, whatever the frame rate. With rise 0.09 and dt 0.03, k is 1 -
        // exp(-1), about 0.63. The floor prevents division by zero.
        const float k = 1.0f - std::exp(-dt / std::max(0.0001f, t / 3.0f));
        value += k * (target - value);
    }
    // The exponential only approaches its target; the snap gives an exact 0, which callers test
    // with e > 0.
    if (std::fabs(target - value) <= 0.002f) value = target;
    return value;
}

float SliderPosition(float value, float minimum, float maximum, bool logarithmic) {
    if (minimum == maximum) return 0;
    if (UsesLog(minimum, maximum, logarithmic)) {
        // The floor keeps the logarithm defined for zero or negative values. In a range of 1 to
        // 100, value 10 gives log 10 / log 100 = 0.5.
        const double v = std::max(0.000001, static_cast<double>(value));
        return Clamp01(static_cast<float>(std::log(v / minimum) / std::log(static_cast<double>(maximum) / minimum)));
    }
    return Clamp01((value - minimum) / (maximum - minimum));
}

float SliderValueAt(float position, float minimum, float maximum, bool logarithmic) {
    const float t = Clamp01(position);
    if (UsesLog(minimum, maximum, logarithmic))
        return static_cast<float>(minimum * std::pow(static_cast<double>(maximum) / minimum, static_cast<double>(t)));
    return minimum + (maximum - minimum) * t;
}

float TrackPositionAt(float pointerX, float a, float b) { return Clamp01((pointerX - a) / std::max(1.0f, b - a)); }

TooltipSplit SplitTooltip(std::string_view text) {
    TooltipSplit out;
    out.description = text;
    if (text.find('\n') != std::string_view::npos || text.empty() || text.back() != ')') return out;
    const size_t open = text.rfind("  (");
    if (open == std::string_view::npos) return out;
    out.split = true;
    out.description = text.substr(0, open);
    // For "Undo  (Ctrl+Z)" open is 4, so the keys start at 7 and run for 14 - 1 - 7 = 6
    // characters, without the closing bracket.
    const std::string_view keys = text.substr(open + 3, text.size() - 1 - (open + 3));
    auto add = [&](std::string_view cap) {
        if (!cap.empty() && out.capCount < TooltipSplit::kMaxCaps) out.caps[out.capCount++] = cap;
    };
    // Keys containing a space are a phrase and stay one cap, even with a "+" inside.
    if (keys.find(' ') != std::string_view::npos) {
        add(keys);
        return out;
    }
    size_t i = 0;
    while (i < keys.size()) {
        if (keys[i] == '+') {
            // A "+" where a key name should start is the plus key itself; a "+" after it separates.
            add(keys.substr(i, 1));
            i += 1;
            // Skips the separator after a plus key: "++A" gives "+" and "A", and "Ctrl++" gives
            // "Ctrl" and "+".
            if (i < keys.size() && keys[i] == '+') i += 1;
            continue;
        }
        size_t end = keys.find('+', i);
        if (end == std::string_view::npos) end = keys.size();
        add(keys.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

float DialValueAfter(float value, float minimum, float maximum, const DialInput& input, float s) {
    if (input.doubleClicked) return maximum;
    const float range = maximum - minimum;
    // Window y grows downward, so dragY is subtracted. With a range of 100 and s = 1, dragging 16
    // right adds 10.
    value += (input.dragX - input.dragY) * range / (160.0f * std::max(s, 0.0001f));
    value += range * input.wheel * 0.05f;
    return Clamp(value, minimum, maximum);
}

float BigButtonNaturalWidth(float labelWidth, bool hasIcon, bool compact, float s) {
    if (compact) return std::max(64 * s, 26 * s + labelWidth + (hasIcon ? 22 * s : 0));
    return std::max(112 * s, 48 * s + labelWidth + (hasIcon ? 26 * s : 0));
}

float BigButtonNaturalHeight(bool compact, float s) { return (compact ? 30 : 42) * s; }

// TextButton starts its label 34 s from the left, which leaves 13 s on the right; change both
// together.
float TextButtonWidth(float labelWidth, float s) { return labelWidth + 47 * s; }

float MenuRowWidth(float labelWidth, float shortcutWidth, bool checkOrArrow, float s) {
    const float right = shortcutWidth > 0 ? 36 * s + shortcutWidth : checkOrArrow ? 40 * s : 16 * s;
    return 34 * s + labelWidth + right;
}

float KeyCapWidth(float textWidth, float s) { return std::max(18 * s, textWidth + 10 * s); }

float FittedDialogButtonWidth(float largestNaturalWidth, int buttonCount, float s) {
    if (buttonCount < 1) return largestNaturalWidth;
    // Three buttons at s = 1 get at most (470 - 48 - 20) / 3 = 134 each.
    const float fit = (470 * s - 48 * s - (buttonCount - 1) * 10 * s) / buttonCount;
    return std::min(largestNaturalWidth, fit);
}

bool SameSwatchColour(Rgba a, Rgba b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) + std::fabs(a.a - b.a) <= 0.01f;
}

bool IsVeryDark(Rgba c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b < 0.08f; }

Rgba MixColour(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba RaiseChannels(Rgba c, float amount) {
    return {std::min(1.0f, c.r + amount), std::min(1.0f, c.g + amount), std::min(1.0f, c.b + amount), c.a};
}

Rgba Lighten(Rgba c, float fraction) {
    return {c.r + (1 - c.r) * fraction, c.g + (1 - c.g) * fraction, c.b + (1 - c.b) * fraction, c.a};
}

Rgba Darken(Rgba c, float fraction) { return {c.r * (1 - fraction), c.g * (1 - fraction), c.b * (1 - fraction), c.a}; }

Rgba WithAlpha(Rgba c, float alpha) { return {c.r, c.g, c.b, alpha}; }

}  // namespace pinwall
