// Hover ease, icons, buttons, swatches, colour chips and section headers.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/theme.h"
#include "ui/widget_paint.h"
#include "ui/widgets.h"

namespace pinwall {

using namespace paint;

// A key not seen before starts at 0. Each call advances the stored value by ui.dt, so call it once
// per key and frame; a second call would make the ease run faster.
float HoverEase(const UiContext& ui, ImGuiID key, bool on, float rise, float fall) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const float value = EaseStep(storage->GetFloat(key, 0.0f), on, rise, fall, ui.dt);
    storage->SetFloat(key, value);
    return value;
}

void IconGlyph(const UiContext& ui, ImDrawList* dl, ImWchar icon, ImVec2 centre, ImU32 colour, float size) {
    ImFont* font = Icons(ui, size);
    // A font without this icon gives null, and nothing is drawn in place of a substitute glyph.
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(icon);
    if (!glyph) return;
    // X0..X1 and Y0..Y1 bound the visible shape relative to the drawing position, so subtracting
    // their midpoint centres the shape itself and not its advance width. With X0 = 2, X1 = 14 and
    // a centre at 50, the position is 42 and the shape spans 44 to 56. Rounding keeps the baked
    // pixels sharp.
    const ImVec2 pos{std::round(centre.x - 0.5f * (glyph->X0 + glyph->X1)),
                     std::round(centre.y - 0.5f * (glyph->Y0 + glyph->Y1))};
    font->RenderChar(dl, font->FontSize, pos, colour, icon);
}

// Places an invisible item first, which does the layout and the click handling, then paints over
// its rectangle. The item queries refer to the last item submitted, so no other item may come
// between the button and those calls.
bool IconButton(const UiContext& ui, ImWchar icon, const char* id, bool active, bool enabled, float size) {
    const float s = ui.s;
    ImGui::PushID(id);
    // A given size still needs the UI scale, while the frame height is already in window units.
    const float side = size > 0 ? size * s : ImGui::GetFrameHeight();
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::InvisibleButton("##b", {side, side});
    // The disabled state ends before the painting, so its reduced style alpha does not reach
    // ToU32. The disabled look comes from the icon colour alone.
    ImGui::EndDisabled();
    const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    const bool pressed = held && hovered;
    // The key is made inside the pushed ID, which gives each button its own ease value; after
    // PopID, buttons in one window would share it. Held counts too, so the button stays lit when
    // the pointer is dragged off it.
    const float e = HoverEase(ui, ImGui::GetID("##ease"), hovered || held);
    ImGui::PopID();

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    // The corner grows with the button up to a limit: at s = 1 a side of 20 gives 6, a side of 30
    // gives 8.
    const float radius = std::min(0.3f * side, 8 * s);
    // The active fill takes precedence and does not follow the hover ease; at rest, an inactive
    // button has no background.
    if (active)
        dl->AddRectFilled(min, max, ToU32(WithAlpha(colours::kAccent, pressed ? 0.208f : 0.16f)), radius);
    else if (pressed)
        dl->AddRectFilled(min, max, ToU32(White(0.1f)), radius);
    else if (e > 0)
        dl->AddRectFilled(min, max, ToU32(White(0.06f * e)), radius);
    // Disabled is tested before active, so a button that is both shows the disabled icon colour.
    const Rgba iconColour = !enabled ? colours::kDisabledIcon
                            : active ? colours::kLightAccent
                                     : MixColour(colours::kSecondaryText, colours::kBrightText, e);
    IconGlyph(ui, dl, icon, {0.5f * (min.x + max.x), 0.5f * (min.y + max.y)}, ToU32(iconColour), 16);
    return clicked && enabled;
}

bool TextButton(const UiContext& ui, const char* label, ImWchar icon, bool active) {
    const float s = ui.s;
    ImFont* font = Font(ui, 13, true);
    // The width is measured with the same font that draws the label below; a different one would
    // make the label miss its padding.
    const float width = TextButtonWidth(TextWidth(font, label), s);
    ImGui::PushID(label);
    const bool clicked = ImGui::InvisibleButton("##b", {width, ImGui::GetFrameHeight()});
    const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    const bool pressed = held && hovered;
    const float e = HoverEase(ui, ImGui::GetID("##ease"), hovered || held);
    ImGui::PopID();

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A press shifts the painted rectangle down by half a unit. The item itself stays where it is,
    // so the clickable area does not move.
    const float drop = pressed ? 0.5f * s : 0;
    const ImVec2 min = Offset(ImGui::GetItemRectMin(), 0, drop), max = Offset(ImGui::GetItemRectMax(), 0, drop);
    const float radius = 8 * s;
    Rgba iconColour, labelColour;
    if (active) {
        FillRoundedGradient(dl, min, max, radius, ToU32(WithAlpha(colours::kAccent, 0.26f + 0.06f * e)),
                            ToU32(WithAlpha(colours::kAccent, 0.18f + 0.06f * e)));
        dl->AddRect(min, max, ToU32({0.55f, 0.7f, 1, 0.35f}), radius, 0, 1.0f);
        iconColour = colours::kLightAccent;
        labelColour = {0.863f, 0.906f, 1, 1};
    } else {
        // While pressed, the fill is flat and the top highlight is left out, which makes the
        // button look sunk in.
        if (pressed)
            dl->AddRectFilled(min, max, ToU32({0.149f, 0.153f, 0.173f, 1}), radius);
        else
            FillRoundedGradient(dl, min, max, radius, ToU32(RaiseChannels({0.188f, 0.192f, 0.216f, 1}, 0.04f * e)),
                                ToU32(RaiseChannels({0.165f, 0.169f, 0.188f, 1}, 0.04f * e)));
        dl->AddRect(min, max, ToU32(White(0.06f + 0.04f * e)), radius, 0, 1.0f);
        if (!pressed) PaintTopHighlight(dl, min, max, radius, 0.1f);
        iconColour = MixColour({0.616f, 0.722f, 0.941f, 1}, colours::kLightAccent, e);
        labelColour = MixColour({0.855f, 0.863f, 0.878f, 1}, colours::kBrightText, e);
    }
    const float cy = 0.5f * (min.y + max.y);
    if (icon) IconGlyph(ui, dl, icon, {min.x + 11 * s + 8 * s, cy}, ToU32(iconColour), 16);
    // The label starts after the icon's column, 11 + 16 + 7 = 34 s from the left, even when there
    // is no icon.
    TextCentredY(dl, font, min.x + 11 * s + 16 * s + 7 * s, cy, labelColour, label);
    return clicked;
}

namespace {

ImFont* BigButtonFont(const UiContext& ui, bool compact) {
    // The label font, baked at both sizes; the bold interface font without it.
    ImFont* f = ui.fonts ? LabelFont(*ui.fonts, compact ? 12.5f : 14.5f) : nullptr;
    return f ? f : ImGui::GetFont();
}

// The gradient's two ends, the glow and the border of a lit button. The glow colour also serves,
// faintly, as the whole fill when the button is disabled.
struct BigButtonLook {
    Rgba top, bottom, glow, outline;
};

// Primary and danger buttons: a lit gradient with a coloured glow.
void PaintLitButton(const UiContext& ui, ImDrawList* dl, ImVec2 min, ImVec2 max, float radius,
                    const BigButtonLook& look, float e, bool pressed, bool enabled) {
    const float s = ui.s;
    if (!enabled) {
        dl->AddRectFilled(min, max, ToU32(WithAlpha(look.glow, 0.22f)), radius);
        return;
    }
    Rgba top = RaiseChannels(look.top, 0.075f * e), bottom = RaiseChannels(look.bottom, 0.075f * e);
    // Darkening comes after the hover brightening, so a pressed button darkens from its currently
    // lit colour.
    if (pressed) top = Darken(top, 0.12f), bottom = Darken(bottom, 0.12f);
    // Layers go from back to front, since later draw calls cover earlier ones: coloured glow,
    // tight dark shadow, fill, sheen, outline, highlight. From rest to full hover the glow's blur
    // grows from 9 s to 13 s and its alpha from 0.16 to 0.26. A press drops the glow but keeps the
    // tight shadow.
    if (!pressed)
        PaintSoftShadow(dl, min, max, radius, (9 + 4 * e) * s, (4 + e) * s,
                        ToU32(WithAlpha(look.glow, 0.16f + 0.1f * e)));
    PaintSoftShadow(dl, min, max, radius, 2 * s, s, ToU32(Black(0.35f)));
    FillRoundedGradient(dl, min, max, radius, ToU32(top), ToU32(bottom));
    // The sheen covers the upper half, fading out at the middle. It is inset by 2 s at the sides
    // and its radius shrinks by the same amount to follow the button's corners, with a floor of 0
    // for small radii.
    const ImVec2 sheenMin{min.x + 2 * s, min.y + 1.5f * s}, sheenMax{max.x - 2 * s, 0.5f * (min.y + max.y)};
    FillRoundedGradient(dl, sheenMin, sheenMax, std::max(0.0f, radius - 2 * s), ToU32(White(pressed ? 0.04f : 0.16f)),
                        ToU32(White(0)), ImDrawFlags_RoundCornersTop);
    dl->AddRect(min, max, ToU32(look.outline), radius, 0, 1.0f);
    if (!pressed) PaintTopHighlight(dl, min, max, radius, 0.55f);
}

}  // namespace

// The result is in window units, already scaled. BigButton multiplies its size argument by the
// scale, so divide by ui.s before passing a measured size back to it.
ImVec2 MeasureBigButton(const UiContext& ui, const char* label, bool hasIcon, bool compact) {
    const float labelWidth = TextWidth(BigButtonFont(ui, compact), label);
    return {BigButtonNaturalWidth(labelWidth, hasIcon, compact, ui.s), BigButtonNaturalHeight(compact, ui.s)};
}

bool BigButton(const UiContext& ui, const char* label, BigButtonKind kind, ImVec2 size, ImWchar icon, bool compact,
               bool enabled) {
    const float s = ui.s;
    const ImVec2 natural = MeasureBigButton(ui, label, icon != 0, compact);
    // Each side is chosen separately: size {120, 0} at s = 1.5 gives a width of 180 and, when not
    // compact, the natural height of 63.
    const ImVec2 box{size.x > 0 ? size.x * s : natural.x, size.y > 0 ? size.y * s : natural.y};
    ImGui::PushID(label);
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::InvisibleButton("##btn", box);
    ImGui::EndDisabled();
    // Hovering counts only when no popup holds the pointer, which the hover test already knows.
    const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    const bool pressed = held && hovered;
    // Unlike the smaller buttons, holding does not keep the ease up: it falls as soon as the
    // pointer leaves, even with the mouse button still down.
    const float e = HoverEase(ui, ImGui::GetID("##ease"), hovered, 0.12f, 0.18f);
    ImGui::PopID();

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Negative is up: hovering raises the button by as much as s, pressing lowers it by s. The
    // item's own rectangle stays put, so the lift cannot move the button out from under the
    // pointer. A disabled button stays level even while an earlier ease is still fading.
    const float lift = !enabled ? 0 : pressed ? s : -s * e;
    const ImVec2 min = Offset(ImGui::GetItemRectMin(), 0, lift), max = Offset(ImGui::GetItemRectMax(), 0, lift);
    // Half the height as the radius makes the ends semicircles.
    const float radius = 0.5f * (max.y - min.y);
    const Rgba disabledLabel{0.29f, 0.302f, 0.333f, 1};
    Rgba labelColour;
    bool labelShadow = false;
    switch (kind) {
        case BigButtonKind::Primary:
        case BigButtonKind::Danger: {
            // The four colours follow the field order of BigButtonLook: top, bottom, glow,
            // outline.
            const BigButtonLook look = kind == BigButtonKind::Primary ? BigButtonLook{{0.435f, 0.635f, 1.0f, 1},
                                                                                      {0.416f, 0.357f, 1.0f, 1},
                                                                                      {0.369f, 0.388f, 1.0f, 1},
                                                                                      {0.1f, 0.12f, 0.45f, 0.55f}}
                                                                      : BigButtonLook{{1.0f, 0.42f, 0.439f, 1},
                                                                                      {0.851f, 0.204f, 0.29f, 1},
                                                                                      {0.898f, 0.263f, 0.31f, 1},
                                                                                      {0.45f, 0.06f, 0.1f, 0.55f}};
            PaintLitButton(ui, dl, min, max, radius, look, e, pressed, enabled);
            labelColour = enabled ? White(1) : White(0.45f);
            labelShadow = enabled;
            break;
        }
        case BigButtonKind::Secondary:
            if (!enabled) {
                dl->AddRectFilled(min, max, ToU32(colours::kField), radius);
                labelColour = disabledLabel;
                break;
            }
            // The wide shadow goes away on a press while the tight one stays, so the button seems
            // to sink closer to the surface.
            if (!pressed) PaintSoftShadow(dl, min, max, radius, 10 * s, 4 * s, ToU32(Black(0.4f)));
            PaintSoftShadow(dl, min, max, radius, 2 * s, s, ToU32(Black(0.35f)));
            if (pressed)
                dl->AddRectFilled(min, max, ToU32({0.173f, 0.176f, 0.2f, 1}), radius);
            else
                FillRoundedGradient(dl, min, max, radius, ToU32(RaiseChannels({0.243f, 0.247f, 0.282f, 1}, 0.047f * e)),
                                    ToU32(RaiseChannels({0.18f, 0.184f, 0.212f, 1}, 0.047f * e)));
            dl->AddRect(min, max, ToU32(White(0.09f + 0.09f * e)), radius, 0, 1.0f);
            if (!pressed) PaintTopHighlight(dl, min, max, radius, 0.25f);
            labelColour = MixColour(colours::kSecondaryText, colours::kBrightText, e);
            break;
        case BigButtonKind::Quiet:
            // Nothing is painted behind the label at rest. A press gives the full 0.1 at once,
            // without waiting for the ease.
            if (enabled && (pressed || e > 0))
                dl->AddRectFilled(min, max, ToU32(White(pressed ? 0.1f : 0.08f * e)), radius);
            labelColour = enabled ? MixColour(colours::kSecondaryText, colours::kBrightText, e) : disabledLabel;
            break;
        case BigButtonKind::QuietDanger: {
            const Rgba tint{0.9f, 0.26f, 0.31f, 1};
            // The glow needs an enabled button, but the tint and outline below are painted in
            // either state; when disabled, the label's lower alpha marks the difference.
            if (enabled && e > 0)
                PaintSoftShadow(dl, min, max, radius, 12 * s, 5 * s, ToU32({0.898f, 0.263f, 0.31f, 0.25f * e}));
            dl->AddRectFilled(min, max, ToU32(WithAlpha(tint, pressed ? 0.24f : 0.08f + 0.1f * e)), radius);
            dl->AddRect(min, max, ToU32({1, 0.42f, 0.46f, 0.4f + 0.3f * e}), radius, 0, 1.2f * s);
            labelColour =
                enabled ? Rgba{1, 0.541f + 0.149f * e, 0.565f + 0.141f * e, 1} : Rgba{0.95f, 0.47f, 0.5f, 0.35f};
            break;
        }
    }

    // Icon and label centred together.
    ImFont* font = BigButtonFont(ui, compact);
    // The icon size stays unscaled because IconGlyph applies the scale itself, while the gap is
    // scaled here. At s = 2, a normal button's icon and gap take 16 * 2 + 18 = 50 units.
    const float iconSize = compact ? 14 : 16, gap = (compact ? 6 : 9) * s;
    const float labelWidth = TextWidth(font, label);
    const float total = (icon ? iconSize * s + gap : 0) + labelWidth;
    float x = 0.5f * (min.x + max.x) - 0.5f * total;
    const float cy = 0.5f * (min.y + max.y);
    if (icon) {
        // Shadows are drawn first and one s lower, so the icon and label cover all but their lower
        // edge.
        if (labelShadow) IconGlyph(ui, dl, icon, {x + 0.5f * iconSize * s, cy + s}, ToU32(Black(0.31f)), iconSize);
        IconGlyph(ui, dl, icon, {x + 0.5f * iconSize * s, cy}, ToU32(labelColour), iconSize);
        x += iconSize * s + gap;
    }
    if (labelShadow) TextCentredY(dl, font, x, cy + s, Black(0.31f), label);
    TextCentredY(dl, font, x, cy, labelColour, label);
    return clicked && enabled;
}

int SwatchRow(const UiContext& ui, const char* id, const Rgba* colours, int count, Rgba current, float swatchWidth) {
    const float s = ui.s;
    const ImVec2 box{(swatchWidth > 0 ? swatchWidth : 26) * s, ImGui::GetFrameHeight()};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    int clicked = -1;
    ImGui::PushID(id);
    for (int i = 0; i < count; ++i) {
        // Zero spacing makes the boxes touch, leaving no dead strip between swatches for the
        // pointer to fall into.
        if (i > 0) ImGui::SameLine(0, 0);
        // The index is the identifier, so two swatches of the same colour remain separate items.
        ImGui::PushID(i);
        if (ImGui::InvisibleButton("##sw", box)) clicked = i;
        ImGui::PopID();
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        const ImVec2 c{0.5f * (min.x + max.x), 0.5f * (min.y + max.y)};
        const Rgba colour = colours[i];
        // Each swatch close enough to the current colour gets a ring, so duplicates in the row are
        // all marked.
        if (SameSwatchColour(colour, current)) dl->AddCircle(c, 10.5f * s, ToU32(White(0.85f)), 0, 1.5f * s);
        const float r = (hovered ? 8.3f : 7.5f) * s;
        if (colour.a <= 0.01f) {
            // The array parameter does not hide the colours namespace here: name lookup before ::
            // ignores variables.
            const Rgba line = hovered ? colours::kBrightText : colours::kSecondaryText;
            dl->AddCircle(c, r, ToU32(line), 0, 1.4f * s);
            // 0.7071 is the sine of 45 degrees, so the slash that marks a transparent colour ends
            // exactly on the circle.
            const float d = r * 0.7071f;
            dl->AddLine({c.x - d, c.y + d}, {c.x + d, c.y - d}, ToU32(line), 1.4f * s);
        } else {
            // A faint colour is shown with at least 0.35 alpha so that it can still be made out;
            // an alpha of 0.1 is painted as 0.35.
            dl->AddCircleFilled(c, r, ToU32(WithAlpha(colour, std::max(0.35f, colour.a))));
            // Very dark discs get a light rim and the others a dark one, so the edge stands out
            // from the fill.
            dl->AddCircle(c, r, ToU32(IsVeryDark(colour) ? White(0.14f) : Black(0.25f)), 0, 1.0f);
        }
    }
    ImGui::PopID();
    return clicked;
}

bool ColourChip(const UiContext& ui, const char* id, ImWchar icon, Rgba colour) {
    const float s = ui.s;
    ImGui::PushID(id);
    const bool clicked = ImGui::InvisibleButton("##chip", {44 * s, ImGui::GetFrameHeight()});
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const float cy = 0.5f * (min.y + max.y);
    if (hovered) dl->AddRectFilled(min, max, ToU32(White(0.07f)), 7 * s);
    IconGlyph(ui, dl, icon, {min.x + 13 * s, cy}, ToU32(hovered ? colours::kBrightText : colours::kSecondaryText), 15);
    // At s = 1 the chip is 44 wide and the disc is centred at 30 with radius 7, so it spans 23 to
    // 37, clear of the icon centred at 13.
    const ImVec2 c{max.x - 14 * s, cy};
    const float r = 7 * s;
    // Uses the same transparency limit and slash as SwatchRow, so a transparent colour looks alike
    // in both.
    if (colour.a <= 0.01f) {
        dl->AddCircle(c, r, ToU32(colours::kSecondaryText), 0, 1.4f * s);
        const float d = r * 0.7071f;
        dl->AddLine({c.x - d, c.y + d}, {c.x + d, c.y - d}, ToU32(colours::kSecondaryText), 1.4f * s);
    } else {
        // The colour keeps its real alpha here, without the minimum that SwatchRow applies.
        dl->AddCircleFilled(c, r, ToU32(colour));
        dl->AddCircle(c, r, ToU32(White(0.35f)), 0, 1.0f);
    }
    return clicked;
}

void SectionHeader(const UiContext& ui, ImWchar icon, const char* title) {
    const float s = ui.s;
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 6 * s);
    ImFont* font = Font(ui, 13.5f, true);
    // Read after the extra space above and before Dummy, which moves the cursor on; the tile and
    // title are painted from this point.
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float tile = 24 * s;
    // Draw list calls take no room in the layout, so Dummy reserves the tile, the gap and the
    // title for them. The title's width must be measured with the font that draws it.
    ImGui::Dummy({tile + 9 * s + TextWidth(font, title), tile});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(pos, Offset(pos, tile, tile), ToU32(White(0.06f)), 7 * s);
    IconGlyph(ui, dl, icon, Offset(pos, 0.5f * tile, 0.5f * tile), ToU32(colours::kAccent), 14);
    TextCentredY(dl, font, pos.x + tile + 9 * s, pos.y + 0.5f * tile, colours::kBrightText, title);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 1 * s);
}

}  // namespace pinwall
