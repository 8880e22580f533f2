#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/top_bar.h"
#include "ui/top_bar_layout.h"

namespace pinwall {
namespace {

constexpr float kPi = 3.14159265f;
// Two breaths of the pin's glow, sin(3 t): it ends where it holds, at its middle.
constexpr double kPinGlowBreathSeconds = 2 * 2 * 3.14159265358979 / 3;

// Channels run 0 to 255 but alpha runs 0 to 1 and is rounded, so 0.5 becomes 128. Nothing clamps
// it: an alpha above 1 would wrap round in its byte instead of saturating, so callers keep within
// the range.
ImU32 Colour(int r, int g, int b, float a = 1) { return IM_COL32(r, g, b, static_cast<int>(std::lround(a * 255))); }
ImU32 White(float a) { return Colour(255, 255, 255, a); }

// The unsaved dot, popping in with a ring when the board has just become unsaved.
void UnsavedDot(ImDrawList* dl, ImVec2 c, float s, double t, float alpha) {
    const ImU32 dot = Colour(245, 181, 68, alpha);
    // For 1.2 seconds a ring widens from 4 s to 13 s while it fades out. At t = 0.6, f is 0.5,
    // which gives a radius of 8.5 s and an opacity of 0.35 times alpha.
    if (t < 1.2) {
        const float f = static_cast<float>(t / 1.2);
        dl->AddCircle(c, (4 + 9 * f) * s, Colour(245, 181, 68, 0.7f * (1 - f) * alpha), 0, 1.6f * s);
    }
    float k = 1;
    // The dot's scale overshoots and settles: u runs from -1 to 0, so k is 0 at t = 0, about 1.09
    // at t = 0.2 and exactly 1 at t = 0.4, where it meets the constant above without a jump. The
    // max keeps a radius from going negative.
    if (t < 0.4) {
        const float u = static_cast<float>(t / 0.4) - 1;
        k = std::max(0.0f, 1 + 2.70158f * u * u * u + 1.70158f * u * u);
    }
    dl->AddCircleFilled(c, 7 * s * k, Colour(245, 181, 68, 0.16f * alpha));
    dl->AddCircleFilled(c, 3.8f * s * k, dot);
    dl->AddCircleFilled({c.x - 1 * s, c.y - 1.1f * s}, 1.2f * s * k, White(0.55f * alpha));
}

// Draws the glyph centred on c, reaching 5 s each way: 0 is minimise, 1 is maximise or restore,
// anything else is the close cross. The numbers match the order of the button loop in DrawTopBar.
void WindowButtonGlyph(ImDrawList* dl, int which, ImVec2 c, float s, bool maximised, ImU32 col) {
    const float h = 5 * s;
    if (which == 0) {
        dl->AddLine({c.x - h, c.y}, {c.x + h, c.y}, col, 1);
    } else if (which == 1) {
        if (maximised) {
            // Two overlapping squares. The front one is a full outline; the back one is only the
            // four line pieces that stick out above and to the right, so that it doesn't show
            // through the front one.
            dl->AddRect({c.x - h, c.y - h + 2 * s}, {c.x + h - 2 * s, c.y + h}, col, 0, 0, 1);
            dl->AddLine({c.x - h + 2 * s, c.y - h + 2 * s}, {c.x - h + 2 * s, c.y - h}, col, 1);
            dl->AddLine({c.x - h + 2 * s, c.y - h}, {c.x + h, c.y - h}, col, 1);
            dl->AddLine({c.x + h, c.y - h}, {c.x + h, c.y + h - 2 * s}, col, 1);
            dl->AddLine({c.x + h, c.y + h - 2 * s}, {c.x + h - 2 * s, c.y + h - 2 * s}, col, 1);
        } else {
            dl->AddRect({c.x - h, c.y - h}, {c.x + h, c.y + h}, col, 0, 0, 1);
        }
    } else {
        dl->AddLine({c.x - h, c.y - h}, {c.x + h, c.y + h}, col, 1);
        dl->AddLine({c.x - h, c.y + h}, {c.x + h, c.y - h}, col, 1);
    }
}

void DrawLogo(const UiContext& ui, ImDrawList* dl, bool hot, float glow) {
    const float s = ui.s;
    // Ten discs on one centre shrink from 19 s to 8 s while their opacity rises from 8/255 to
    // 22/255. Because they overlap, the light builds up softly toward the middle; a glow of 0
    // makes them all transparent.
    for (int i = 0; i <= 9; ++i) {
        const float r = (19 - 11 * i / 9.0f) * s;
        const float a = (8 + 14 * i / 9.0f) / 255.0f * glow;
        dl->AddCircleFilled({22 * s, 20 * s}, r, Colour(140, 175, 255, a));
    }
    // The mark: a pinned card, drawn with the interface's own strokes.
    const ImU32 col = White(hot ? 1.0f : 0.92f);
    // The 18 s box of the mark starts at (13, 11) s, so its middle falls on (22, 20) s, the centre
    // of the glow.
    const ImVec2 o{13 * s, 11 * s};
    const float z = 18 * s;
    dl->AddRect({o.x + 0.1f * z, o.y + 0.2f * z}, {o.x + 0.9f * z, o.y + 0.95f * z}, col, 2 * s, 0, 1.6f * s);
    dl->AddCircleFilled({o.x + 0.5f * z, o.y + 0.2f * z}, 0.15f * z, col);
}

// Title, how much is on the board, where it lives and who made it.
void DrawTabPreview(const UiContext& ui, const TopBarTab& t, float x) {
    const float s = ui.s;
    char count[96];
    std::snprintf(count, sizeof count, "%d reference%s%s", t.references, t.references == 1 ? "" : "s",
                  t.dirty ? "   \xC2\xB7   not saved" : "");
    std::string by;
    if (!t.createdBy.empty()) {
        by = "by " + t.createdBy;
        if (!t.savedBy.empty() && t.savedBy != t.createdBy) by += ",  last saved by " + t.savedBy;
    }
    ImGui::SetNextWindowPos({x, 46 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {10 * s, 10 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10 * s);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{0, 0, 0, 0});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("##tabpreview", nullptr, flags)) {
        // Over every panel, the library window included.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        PaintWindowPanel(ui, PanelStyle::Popup, 3);
        if (t.thumbnail != 0 && t.thumbnailW > 0 && t.thumbnailH > 0) {
            const float w = 240 * s,
                        h = w * static_cast<float>(t.thumbnailH) / static_cast<float>(std::max(t.thumbnailW, 1));
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::GetWindowDrawList()->AddImageRounded(
                reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.thumbnail)), at, {at.x + w, at.y + h}, {0, 0},
                {1, 1}, IM_COL32_WHITE, 6 * s);
            ImGui::Dummy({w, h});
            ImGui::Dummy({0, 4 * s - ImGui::GetStyle().ItemSpacing.y});
        }
        ImGui::PushFont(UiFont(*ui.fonts, 14, true));
        ImGui::TextUnformatted(t.title.c_str());
        ImGui::PopFont();
        ImGui::PushFont(UiFont(*ui.fonts, 13));
        auto line = [](Rgba c, const std::string& text) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{c.r, c.g, c.b, 1});
            ImGui::TextUnformatted(text.c_str());
            ImGui::PopStyleColor();
        };
        line(colours::kSecondaryText, count);
        if (!t.path.empty()) line(colours::kDimText, t.path);
        if (!by.empty()) line(colours::kDimText, by);
        ImGui::PopFont();
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
}

}  // namespace

TopBarActions DrawTopBar(const UiContext& ui, const TopBarInputs& in, ChromeState& chrome, float& backgroundAlpha,
                         float& windowOpacity) {
    TopBarActions act;
    const float s = ui.s, W = in.windowW;
    const int n = static_cast<int>(in.tabs.size());
    const TopBarLayout layout = LayoutTopBar(W, s, n);

    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({W, kTopBarHeight * s});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{19 / 255.0f, 20 / 255.0f, 22 / 255.0f, 1});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;
    ImGui::Begin("##topbar", nullptr, flags);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddLine({0, kTopBarHeight * s - 0.5f}, {W, kTopBarHeight * s - 0.5f}, White(0.06f));
    const ImVec2 mouse = ImGui::GetIO().MousePos;

    // The logo: a click opens the board menu, a drag moves the window.
    ImGui::SetCursorPos({6 * s, 4 * s});
    ImGui::InvisibleButton("##logo", {32 * s, 32 * s});
    const bool logoHot = ImGui::IsItemHovered() || in.logoHover;
    const bool glowOn = logoHot || ImGui::IsItemActive() || in.boardMenuOpen;
    chrome.logoGlow = in.screenshot ? (glowOn ? 1.0f : 0.0f)
                                    : std::clamp(chrome.logoGlow + (glowOn ? 1 : -1) * ui.dt * 8, 0.0f, 1.0f);
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        Tooltip(ui, "Pinwall\nClick for the menu, drag to move the window");
    }
    if (ImGui::IsItemActivated() && chrome.windowDragRequest == 0) {
        chrome.windowDragRequest = 1;
        chrome.windowDragFromLogo = true;
        chrome.windowDragFrom = {mouse.x, mouse.y};
    }
    DrawLogo(ui, dl, logoHot, chrome.logoGlow);

    // Tabs: slide toward their slots.
    for (int i = 0; i < n; ++i) {
        const float target = layout.stripX + i * layout.tabWidth;
        auto it = chrome.tabX.find(in.tabs[i].key);
        if (it == chrome.tabX.end())
            chrome.tabX[in.tabs[i].key] = target;
        else
            it->second = StepTabX(it->second, target, ui.dt);
    }
    for (auto it = chrome.tabX.begin(); it != chrome.tabX.end();) {
        const bool alive =
            std::any_of(in.tabs.begin(), in.tabs.end(), [&](const TopBarTab& t) { return t.key == it->first; });
        it = alive ? std::next(it) : chrome.tabX.erase(it);
    }
    int dragged = -1;
    for (int i = 0; i < n; ++i)
        if (in.tabs[i].key == chrome.draggedTab) dragged = i;
    if (chrome.draggedTab != 0 && dragged < 0) chrome.draggedTab = 0;  // its board went away

    bool anyWidgetHovered = ImGui::IsAnyItemHovered();
    uint64_t hovered = 0;
    auto drawTab = [&](int i) {
        const TopBarTab& t = in.tabs[i];
        const bool active = i == in.current;
        float x = chrome.tabX[t.key];
        if (i == dragged) {
            if (chrome.tornOff) return;
            x = std::clamp(in.pointer.x - chrome.grabOffset, layout.stripX, layout.stripEnd - layout.tabWidth);
        }
        const float w = layout.tabWidth;
        ImGui::SetCursorPos({x, 8 * s});
        ImGui::PushID(static_cast<int>(t.key));
        ImGui::InvisibleButton("##tab", {w, 32 * s},
                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
        const bool hot = ImGui::IsItemHovered();
        if (hot) hovered = t.key;
        const ImVec2 mark{x + w - 20 * s, 24 * s};
        const bool overMark = hot && std::fabs(mouse.x - mark.x) <= 9 * s && std::fabs(mouse.y - mark.y) <= 9 * s;
        if (active) {
            // Merges with the board below it.
            const Rgba bg = in.boardBackground;
            dl->AddRectFilled({x, 8 * s}, {x + w, 41 * s}, ToU32({bg.r, bg.g, bg.b, 1}), 8 * s,
                              ImDrawFlags_RoundCornersTop);
            dl->PathLineTo({x, 41 * s});
            dl->PathArcTo({x + 8 * s, 16 * s}, 8 * s, kPi, kPi * 1.5f);
            dl->PathArcTo({x + w - 8 * s, 16 * s}, 8 * s, kPi * 1.5f, kPi * 2);
            dl->PathLineTo({x + w, 41 * s});
            dl->PathStroke(White(0.08f), 0, 1);
            PaintTopHighlight(dl, {x, 8 * s}, {x + w, 41 * s}, 8 * s, 1);
        } else if (hot) {
            dl->AddRectFilled({x + 4 * s, 11 * s}, {x + w - 4 * s, 37 * s}, White(i == dragged ? 0.08f : 0.05f), 7 * s);
        }
        // Title.
        ImFont* font = UiFont(*ui.fonts, 15.5f, active);
        const float px = 15.5f * s;
        const std::string title = FitTitle(t.title, w - 34 * s - 15 * s, [&](std::string_view text) {
            return font->CalcTextSizeA(px, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
        });
        const ImU32 textCol = (active || hot) ? ToU32(colours::kBrightText) : Colour(185, 188, 195);
        dl->AddText(font, px, {x + 15 * s, 24 * s - px * 0.6f}, textCol, title.c_str());
        // Close mark or unsaved dot.
        const double since = in.screenshot ? 10.0 : ui.now - t.dirtySince;
        if (active || hot) {
            if (t.dirty && !overMark) {
                UnsavedDot(dl, mark, s, since, 1);
            } else {
                if (overMark)
                    dl->AddRectFilled({mark.x - 9 * s, mark.y - 9 * s}, {mark.x + 9 * s, mark.y + 9 * s}, White(0.10f),
                                      5 * s);
                const ImU32 c = overMark ? ToU32(colours::kBrightText) : ToU32(colours::kSecondaryText);
                dl->AddLine({mark.x - 4 * s, mark.y - 4 * s}, {mark.x + 4 * s, mark.y + 4 * s}, c, 1.5f * s);
                dl->AddLine({mark.x - 4 * s, mark.y + 4 * s}, {mark.x + 4 * s, mark.y - 4 * s}, c, 1.5f * s);
            }
        } else if (t.dirty) {
            UnsavedDot(dl, mark, s, since, 0.85f);
        }
        if (!active && !hot && i + 1 < n && i + 1 != in.current)
            dl->AddLine({x + w, 17 * s}, {x + w, 31 * s}, White(0.08f));
        // Input.
        if (ImGui::IsItemClicked(ImGuiMouseButton_Middle)) act.close = i;
        if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            if (overMark) {
                chrome.closePressedTab = t.key;
            } else if (chrome.windowDragRequest == 0) {
                if (!active) act.switchTo = i;
                chrome.draggedTab = t.key;
                chrome.grabOffset = mouse.x - x;
                chrome.tornOff = false;
            }
        }
        if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && chrome.closePressedTab == t.key) {
            if (overMark) act.close = i;
            chrome.closePressedTab = 0;
        }
        ImGui::PopID();
    };
    for (int i = 0; i < n; ++i)
        if (i != in.current) drawTab(i);
    if (in.current >= 0 && in.current < n) drawTab(in.current);
    if (hovered != chrome.hoveredTab) {
        chrome.hoveredTab = hovered;
        chrome.hoverStart = ui.now;
    }

    // The preview card of a tab hovered for a while.
    if (chrome.hoveredTab != 0 && chrome.draggedTab == 0 && !in.primaryDown) {
        if (ui.now - chrome.hoverStart > 0.6) {
            for (int i = 0; i < n; ++i)
                if (in.tabs[i].key == chrome.hoveredTab) DrawTabPreview(ui, in.tabs[i], chrome.tabX[in.tabs[i].key]);
        } else {
            RequestFrameAt(ui, chrome.hoverStart + 0.61);
        }
    }

    // A dragged tab follows the pointer, trading places with its neighbours, or leaves the bar.
    if (dragged >= 0) {
        if (in.primaryDown) {
            if (InTabBand(in.pointer.x, in.pointer.y, W, s)) {
                chrome.tornOff = false;
                const int slot = DragTargetSlot(in.pointer.x, chrome.grabOffset, layout, s, n);
                if (slot != dragged) {
                    act.moveTab = dragged;
                    act.moveTabTo = dragged + (slot > dragged ? 1 : -1);
                }
            } else {
                chrome.tornOff = true;
            }
        } else {
            // Released: where the pointer is now decides, even when no frame saw it leave the bar.
            if (chrome.tornOff || !InTabBand(in.pointer.x, in.pointer.y, W, s)) act.tearOff = dragged;
            chrome.draggedTab = 0;
            chrome.tornOff = false;
        }
    }

    // New tab.
    ImGui::SetCursorPos({layout.stripEnd + 6 * s, 10 * s});
    if (IconButton(ui, icon::kPlus, "##newtab", false, true, 28)) act.newTab = true;
    Tooltip(ui, "New board  ({new-tab})");

    // Pin, the two dials and settings.
    const float R = layout.rightX;
    if (chrome.pinned) {
        // The glow breathes twice when the window is pinned, then holds its middle: a pinned window
        // sits beside another program for hours and draws nothing while nothing changes.
        const double since = ui.now - chrome.pinnedAt;
        const bool breathing = !in.screenshot && chrome.pinnedAt >= 0 && since < kPinGlowBreathSeconds;
        const float d = breathing ? 0.5f + 0.5f * std::sin(3 * static_cast<float>(since)) : 0.5f;
        const ImVec2 c{R + 14 * s, 20 * s};
        dl->AddCircleFilled(c, 16 * s,
                            ToU32({colours::kAccent.r, colours::kAccent.g, colours::kAccent.b, 0.1f + 0.1f * d}));
        dl->AddCircle(c, (15 + 2 * d) * s,
                      ToU32({colours::kAccent.r, colours::kAccent.g, colours::kAccent.b, 0.35f + 0.3f * d}), 0,
                      1.5f * s);
        if (breathing) RequestFrameAt(ui, std::min(ui.now + 1.0 / 30, chrome.pinnedAt + kPinGlowBreathSeconds));
    }
    // Always on top, left of the pin; click-through implies it.
    ImGui::SetCursorPos({R - kOnTopButtonWidth * s, 6 * s});
    if (IconButton(ui, icon::kLayers, "##ontop", chrome.onTop || chrome.pinned, !chrome.pinned, 28))
        act.toggleOnTop = true;
    Tooltip(ui, in.onTopTip.c_str());
    ImGui::SetCursorPos({R, 6 * s});
    if (IconButton(ui, chrome.pinned ? icon::kPinOff : icon::kPin, "##pin", chrome.pinned, true, 28))
        act.togglePin = true;
    Tooltip(ui, chrome.pinned ? in.unpinTip.c_str() : in.pinTip.c_str());
    chrome.pinRect = {R, 6 * s, R + 28 * s, 34 * s};
    ImGui::SetCursorPos({R + 30 * s, 6 * s});
    if (Dial(ui, "##background", icon::kPaintBucket, backgroundAlpha, 0, 1, 28, "Background"))
        act.backgroundChanged = true;
    ImGui::SetCursorPos({R + 60 * s, 6 * s});
    if (Dial(ui, "##window", icon::kEye, windowOpacity, 0.2f, 1, 28, "Window")) act.opacityChanged = true;
    ImGui::SetCursorPos({R + 90 * s, 6 * s});
    if (IconButton(ui, icon::kSettings, "##settings", in.settingsOpen, true, 28)) act.toggleSettings = true;
    Tooltip(ui, "Settings, shortcuts, about  ({toggle-settings})");
    dl->AddRectFilled({R + 127 * s, 13 * s}, {R + 128 * s, 27 * s}, White(0.08f));

    // Window buttons.
    for (int b = 0; b < 3; ++b) {
        const float x = layout.buttonsX + b * 46 * s;
        ImGui::SetCursorPos({x, 0});
        ImGui::PushID(b);
        const bool clicked = ImGui::InvisibleButton("##winbutton", {46 * s, kTopBarHeight * s});
        const bool hot = ImGui::IsItemHovered();
        ImGui::PopID();
        if (hot)
            dl->AddRectFilled({x, 0}, {x + 46 * s, kTopBarHeight * s}, b == 2 ? Colour(229, 72, 77) : White(0.06f));
        WindowButtonGlyph(dl, b, {x + 23 * s, 20 * s}, s, in.maximised, hot ? White(1) : Colour(162, 165, 172));
        if (clicked) {
            if (b == 0) act.minimise = true;
            if (b == 1) act.toggleMaximise = true;
            if (b == 2) act.closeWindow = true;
        }
    }

    // The bar itself: a double-click maximises, a press moves the window.
    anyWidgetHovered = anyWidgetHovered || ImGui::IsAnyItemHovered();
    const bool inBorder = !in.maximised && ResizeEdgesAt(mouse.x, mouse.y, W, in.windowH, s) != 0;
    if (ImGui::IsWindowHovered() && !anyWidgetHovered && chrome.draggedTab == 0 && chrome.windowDragRequest == 0 &&
        !inBorder) {
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            act.toggleMaximise = true;
        } else if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            chrome.windowDragRequest = 1;
            chrome.windowDragFromLogo = false;
            chrome.windowDragFrom = {mouse.x, mouse.y};
        }
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return act;
}

// Draws the card that stands for a torn-off tab, 10 s below the pointer and starting 30 s to its
// left. The foreground list puts it above the ImGui windows and outside their clipping. It is as
// wide as the longer line plus 14 s on each side. Without other tabs the text offers no new
// window.
void DrawTearOffCard(const UiContext& ui, const std::string& title, Vec2 pointer, bool severalTabs) {
    const float s = ui.s;
    const char* line2 = severalTabs ? "Release: open in a new window  (or drop on another Pinwall window)"
                                    : "Drop on another Pinwall window to move it there";
    ImFont* bold = UiFont(*ui.fonts, 13, true);
    ImFont* regular = UiFont(*ui.fonts, 12);
    const float w1 = bold->CalcTextSizeA(13 * s, FLT_MAX, 0, title.c_str()).x;
    const float w2 = regular->CalcTextSizeA(12 * s, FLT_MAX, 0, line2).x;
    const float w = std::max(w1, w2) + 28 * s, h = 52 * s;
    const ImVec2 min{pointer.x - 30 * s, pointer.y + 10 * s};
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    PaintPanel(ui, dl, min, {min.x + w, min.y + h}, 10 * s, PanelStyle::Popup, 3);
    dl->AddText(bold, 13 * s, {min.x + 14 * s, min.y + 9 * s}, ToU32(colours::kBrightText), title.c_str());
    dl->AddText(regular, 12 * s, {min.x + 14 * s, min.y + 29 * s}, ToU32(colours::kSecondaryText), line2);
}

void DrawPassThroughHint(const UiContext& ui, const ChromeState& chrome, float windowW, const std::string& howBack) {
    if (chrome.lastPassThrough < 0) return;
    const double elapsed = ui.now - chrome.lastPassThrough, remaining = 2.5 - elapsed;
    if (remaining <= 0) return;
    RequestFrameAt(ui, ui.now + 1.0 / 60);
    const float s = ui.s;
    const float a = static_cast<float>(std::min({1.0, 8 * elapsed, 3 * remaining}));
    const char* line1 = "Pinned on top: clicks go to the app below";
    const char* line2 = howBack.c_str();
    ImFont* bold = UiFont(*ui.fonts, 13, true);
    ImFont* regular = UiFont(*ui.fonts, 12);
    const float w = std::max(bold->CalcTextSizeA(13 * s, FLT_MAX, 0, line1).x,
                             regular->CalcTextSizeA(12 * s, FLT_MAX, 0, line2).x) +
                    28 * s;
    const float pinCentre = (chrome.pinRect.x0 + chrome.pinRect.x1) / 2;
    const float x = std::clamp(pinCentre - w + 40 * s, 8 * s, std::max(8 * s, windowW - w - 8 * s));
    const float y = 50 * s + 6 * s * (1 - a);
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, a);
    PaintPanel(ui, dl, {x, y}, {x + w, y + 54 * s}, 10 * s, PanelStyle::Popup, 3);
    const float ty = 44 * s + 6 * s * (1 - a);
    dl->AddTriangleFilled({pinCentre, ty}, {pinCentre - 6 * s, y}, {pinCentre + 6 * s, y}, Colour(43, 43, 49, a));
    dl->AddText(bold, 13 * s, {x + 14 * s, y + 9 * s}, ToU32(colours::kBrightText), line1);
    dl->AddText(regular, 12 * s, {x + 14 * s, y + 30 * s}, Colour(141, 180, 255, a), line2);
    ImGui::PopStyleVar();
}

int DrawRail(const UiContext& ui, const std::vector<RailButton>& buttons, float windowH, float alpha) {
    // A fully faded rail submits no window at all, so it can't catch clicks while invisible. -1
    // means that nothing was clicked.
    if (alpha <= 0 || buttons.empty()) return -1;
    const float s = ui.s;
    int clicked = -1;
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
    // The pivot of 0.5 centres the rail in the space below the top bar, whatever its height: with
    // a window 840 high and s = 1, its middle is at 440.
    ImGui::SetNextWindowPos({12 * s, 40 * s + (windowH - 40 * s) / 2}, ImGuiCond_Always, {0, 0.5f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {6 * s, 6 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 2 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12 * s);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{0, 0, 0, 0});
    // Fading in (a menu opened, the pointer came near) must not take the focus: that would close
    // the menu that brought it.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##rail", nullptr, flags);
    PaintWindowPanel(ui, PanelStyle::Bar, 2);
    // Starting from the first button's group avoids a divider at the top. Later ones appear
    // wherever neighbours differ, so the buttons of one group must stand together in the list.
    int group = buttons.front().group;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const RailButton& b = buttons[i];
        if (b.group != group) {
            group = b.group;
            ImGui::Dummy({0, 3 * s});
            const ImVec2 p = ImGui::GetCursorScreenPos();
            const float width = ImGui::GetFrameHeight();
            ImGui::GetWindowDrawList()->AddLine({p.x + width / 2 - 10 * s, p.y}, {p.x + width / 2 + 10 * s, p.y},
                                                White(0.06f));
            ImGui::Dummy({0, 5 * s});
        }
        ImGui::PushID(static_cast<int>(i));
        if (IconButton(ui, b.icon, "##rail", b.active, b.enabled)) clicked = static_cast<int>(i);
        Tooltip(ui, b.tooltip);
        ImGui::PopID();
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
    return clicked;
}

}  // namespace pinwall
