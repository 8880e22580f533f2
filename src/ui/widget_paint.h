// Small drawing helpers shared by the control files.
#pragma once

#include <imgui.h>

#include <cfloat>
#include <cmath>

#include "ui/fonts.h"
#include "ui/widget_math.h"
#include "ui/widgets.h"

namespace pinwall::paint {

inline Rgba White(float alpha) { return {1, 1, 1, alpha}; }
inline Rgba Black(float alpha) { return {0, 0, 0, alpha}; }
inline constexpr Rgba kRowLabel{0.824f, 0.831f, 0.847f, 1};

// The interface font baked nearest to px × UI scale.
inline ImFont* Font(const UiContext& ui, float px, bool bold = false) {
    ImFont* f = ui.fonts ? UiFont(*ui.fonts, px, bold) : nullptr;
    return f ? f : ImGui::GetFont();
}

inline ImFont* Icons(const UiContext& ui, float px) {
    ImFont* f = ui.fonts ? IconFont(*ui.fonts, px) : nullptr;
    return f ? f : ImGui::GetFont();
}

inline float TextWidth(ImFont* font, const char* begin, const char* end = nullptr) {
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, begin, end).x;
}

// Text at its baked size with its top-left at pos (rounded to whole pixels).
inline void Text(ImDrawList* dl, ImFont* font, ImVec2 pos, Rgba colour, const char* begin, const char* end = nullptr) {
    dl->AddText(font, font->FontSize, {std::round(pos.x), std::round(pos.y)}, ToU32(colour), begin, end);
}

// Text vertically centred on y.
inline void TextCentredY(ImDrawList* dl, ImFont* font, float x, float y, Rgba colour, const char* text) {
    Text(dl, font, {x, y - 0.5f * font->FontSize}, colour, text);
}

inline ImVec2 Offset(ImVec2 p, float dx, float dy) { return {p.x + dx, p.y + dy}; }

}  // namespace pinwall::paint
