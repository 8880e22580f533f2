// Menu rows, submenus, separators and hover flyouts.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>

#include "ui/theme.h"
#include "ui/widget_paint.h"
#include "ui/widgets.h"

namespace pinwall {

using namespace paint;

namespace {

constexpr ImWchar kCheckIcon = 0xE070;
constexpr ImWchar kSubmenuArrow = 0xE073;
const Rgba kDisabledIcon{0.29f, 0.302f, 0.333f, 1};

// The popup being drawn when it is the current window, so a child popup of it can be found.
bool InPopupWindow() {
    // BeginPopupStack holds the popups whose contents are being drawn around this call. Comparing
    // its last entry with the current window rules out other windows begun from inside a popup.
    ImGuiContext& g = *GImGui;
    return !g.BeginPopupStack.empty() && g.BeginPopupStack.back().Window == g.CurrentWindow;
}

bool ChildPopupOpen() {
    ImGuiContext& g = *GImGui;
    // OpenPopupStack lists the open popups at every level. With a menu and its submenu open, the
    // menu's own rows see 2 > 1, while the submenu's rows see 2 > 2 and find no child.
    return InPopupWindow() && g.OpenPopupStack.Size > g.BeginPopupStack.Size;
}

// What the pointer did to a row this frame; both stay false for a skipped, clipped or disabled
// row.
struct RowResult {
    bool clicked = false;
    bool hovered = false;
};

// One menu row at the cursor, inside an ID scope the caller pushed.
RowResult DrawMenuRow(const UiContext& ui, ImWchar icon, const char* label, const char* shortcut, bool checked,
                      bool enabled, bool danger, bool submenu, bool submenuOpen) {
    RowResult out;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return out;
    const float s = ui.s;
    ImFont* labelFont = Font(ui, 13);
    ImFont* shortcutFont = Font(ui, 12);
    const bool hasShortcut = shortcut && *shortcut;
    const float natural = MenuRowWidth(TextWidth(labelFont, label), hasShortcut ? TextWidth(shortcutFont, shortcut) : 0,
                                       checked || submenu, s);
    const float height = 28 * s;
    const ImVec2 pos = window->DC.CursorPos;
    const float width = std::max(natural, ImGui::GetContentRegionAvail().x);
    const ImRect bb(pos, {pos.x + width, pos.y + height});
    const ImGuiID id = ImGui::GetID("##row");

    // The natural width sizes an auto-sized menu; the row reacts across the whole width.
    ImGui::ItemSize(ImVec2(natural, height));
    // ItemAdd records the disabled state with the item, so it has to be set before that call.
    // EndDisabled comes before the early return to keep the pair balanced when the row is clipped.
    ImGui::BeginDisabled(!enabled);
    const bool added = ImGui::ItemAdd(bb, id);
    ImGui::EndDisabled();
    if (!added) return out;
    bool buttonHovered = false, held = false;
    if (enabled) out.clicked = ImGui::ButtonBehavior(bb, id, &buttonHovered, &held);
    // While a submenu holds the focus, its parent's rows still show the pointer over them.
    out.hovered = enabled && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup);

    ImDrawList* dl = window->DrawList;
    const float radius = 6 * s;
    // The open submenu's row keeps its accent whether hovered or not, which shows where the child
    // menu belongs while the pointer is inside it.
    if (submenuOpen) {
        dl->AddRectFilled(bb.Min, bb.Max, ToU32(WithAlpha(colours::kAccent, 0.224f)), radius);
        dl->AddRectFilled({bb.Min.x, bb.Min.y + 7 * s}, {bb.Min.x + 2 * s, bb.Max.y - 7 * s}, ToU32(colours::kAccent));
    } else if (out.hovered) {
        dl->AddRectFilled(bb.Min, bb.Max, ToU32(danger ? WithAlpha(colours::kDanger, 0.14f) : White(0.07f)), radius);
    }
    const float cy = 0.5f * (bb.Min.y + bb.Max.y);
    const Rgba iconColour = !enabled      ? kDisabledIcon
                            : submenuOpen ? colours::kLightAccent
                            : out.hovered ? colours::kBrightText
                                          : colours::kSecondaryText;
    if (icon) IconGlyph(ui, dl, icon, {bb.Min.x + 16 * s, cy}, ToU32(iconColour), 16);
    const Rgba labelColour = !enabled ? colours::kDimText
                             : danger ? (out.hovered ? Rgba{1, 0.561f, 0.584f, 1} : Rgba{0.949f, 0.474f, 0.502f, 1})
                                      : colours::kBrightText;
    TextCentredY(dl, labelFont, bb.Min.x + 34 * s, cy, labelColour, label);
    const float right = bb.Max.x - 10 * s;
    // The right edge has room for one thing: the check mark wins over the submenu arrow, and both
    // win over the shortcut text.
    if (checked) {
        IconGlyph(ui, dl, kCheckIcon, {right - 7.5f * s, cy}, ToU32(enabled ? colours::kLightAccent : kDisabledIcon),
                  15);
    } else if (submenu) {
        IconGlyph(ui, dl, kSubmenuArrow, {right - 7 * s, cy},
                  ToU32(!enabled                     ? kDisabledIcon
                        : out.hovered || submenuOpen ? colours::kBrightText
                                                     : colours::kSecondaryText),
                  14);
    } else if (hasShortcut) {
        const Rgba colour = enabled && out.hovered ? colours::kSecondaryText : colours::kDimText;
        TextCentredY(dl, shortcutFont, right - TextWidth(shortcutFont, shortcut), cy, colour, shortcut);
    }
    return out;
}

}  // namespace

bool MenuRow(const UiContext& ui, ImWchar icon, const char* label, const char* shortcut, bool checked, bool enabled,
             bool danger) {
    ImGui::PushID(label);
    const RowResult row = DrawMenuRow(ui, icon, label, shortcut, checked, enabled, danger, false, false);
    // Resting on an ordinary row closes a submenu that another row opened.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID restKey = ImGui::GetID("##rest");
    const float rest = row.hovered ? storage->GetFloat(restKey, 0.0f) + ui.dt : 0.0f;
    storage->SetFloat(restKey, rest);
    ImGui::PopID();
    if (row.hovered && ChildPopupOpen()) {
        if (rest > 0.12f)
            ImGui::ClosePopupToLevel(GImGui->BeginPopupStack.Size, true);
        else  // a pointer at rest sends nothing more: the closing frame is asked for
            RequestFrameAt(ui, ui.now + (0.12f - rest) + 0.02);
    }
    if (row.clicked && InPopupWindow()) ImGui::CloseCurrentPopup();
    return row.clicked && enabled;
}

// Draws the row that owns a submenu and begins the child popup while it is open. The child's rows
// go between a true return and EndSubmenu; after false no popup was begun, so EndSubmenu must not
// be called.
bool BeginSubmenu(const UiContext& ui, ImWchar icon, const char* label, bool enabled) {
    const float s = ui.s;
    ImGui::PushID(label);
    // Computed inside the label's scope but used after PopID as a plain number, so the calls that
    // test, open and begin the popup agree on one ID.
    const ImGuiID popupId = ImGui::GetID("##sub_");
    const bool wasOpen = ImGui::IsPopupOpen(popupId, ImGuiPopupFlags_None);
    const RowResult row = DrawMenuRow(ui, icon, label, nullptr, false, enabled, false, true, wasOpen);
    ImGui::PopID();
    // Opening a popup at this level replaces a sibling's submenu at once, with no rest time. The
    // wasOpen test keeps a hovered row from opening its popup again each frame.
    if ((row.hovered || row.clicked) && enabled && !wasOpen) ImGui::OpenPopupEx(popupId, ImGuiPopupFlags_None);
    if (!ImGui::IsPopupOpen(popupId, ImGuiPopupFlags_None)) return false;

    // The parent has to be read before BeginPopupEx, which makes the child the current window. The
    // child overlaps it by 3 s, leaving no gap for the pointer to cross.
    const ImGuiWindow* menu = ImGui::GetCurrentWindow();
    ImGui::SetNextWindowPos({menu->Pos.x + menu->Size.x - 3 * s, ImGui::GetItemRectMin().y - 5 * s});
    // ImGui's own background and border are hidden because PaintWindowPanel paints the panel. Both
    // styles are popped right after the begin, so the child's contents do not inherit them.
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
    // A child menu: choosing one of its rows closes the whole menu.
    const bool open = ImGui::BeginPopupEx(popupId, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                                       ImGuiWindowFlags_ChildMenu);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    if (open) PaintWindowPanel(ui, PanelStyle::Popup, 3);
    return open;
}

void EndSubmenu() { ImGui::EndPopup(); }

void MenuSeparator(const UiContext& ui) {
    const float s = ui.s;
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Rounding puts the one-pixel line on a whole pixel, which keeps it sharp. The Dummy below
    // reserves 9 s, leaving about equal space above and below.
    const float y = std::round(ImGui::GetCursorScreenPos().y + 4 * s);
    window->DrawList->AddRectFilled({window->WorkRect.Min.x, y}, {window->WorkRect.Max.x, y + 1}, ToU32(White(0.06f)));
    ImGui::Dummy({0, 9 * s});
}

void ToolbarSeparator(const UiContext& ui) {
    const float s = ui.s;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    // The position was read first because Dummy moves the cursor on. The line then lands in the
    // middle of this 12 s gap, 20 s tall.
    ImGui::Dummy({12 * s + 1, height});
    const float x = std::round(pos.x + 6 * s), cy = pos.y + 0.5f * height;
    ImGui::GetWindowDrawList()->AddRectFilled({x, cy - 10 * s}, {x + 1, cy + 10 * s}, ToU32(White(0.08f)));
}

// Hover flyouts keep their state in the storage of the window that holds their item.
namespace {

// Storage keys of one flyout: whether it is open, the seconds the pointer has been away, and the
// window rectangle from the last time it was drawn.
struct FlyoutKeys {
    ImGuiID open, outside, x0, y0, x1, y1;
};

// The flyout's ID seeds each hash, which keeps several flyouts apart in one storage and lets
// CloseHoverFlyout rebuild the same keys from the ID alone.
FlyoutKeys KeysFor(ImGuiID id) {
    return {ImHashStr("open", 0, id), ImHashStr("outside", 0, id), ImHashStr("x0", 0, id),
            ImHashStr("y0", 0, id),   ImHashStr("x1", 0, id),      ImHashStr("y1", 0, id)};
}

// These two keys live in the flyout window's own storage and lead back to the storage and ID of
// the item that opened it.
const ImGuiID kFlyoutParentStorage = ImHashStr("pinwall.flyout.parent");
const ImGuiID kFlyoutParentKey = ImHashStr("pinwall.flyout.key");

// How long the pointer may stray from a flyout and its item before the flyout closes.
constexpr float kFlyoutGraceSeconds = 0.35f;

bool NearRect(ImVec2 p, ImVec2 min, ImVec2 max, float margin) {
    return p.x >= min.x - margin && p.x <= max.x + margin && p.y >= min.y - margin && p.y <= max.y + margin;
}

}  // namespace

bool BeginHoverFlyout(const UiContext& ui, const char* id, bool forceOpen) {
    const float s = ui.s;
    const ImVec2 itemMin = ImGui::GetItemRectMin(), itemMax = ImGui::GetItemRectMax();
    const bool itemHovered = ImGui::IsItemHovered();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID flyoutId = ImGui::GetID(id);
    const FlyoutKeys keys = KeysFor(flyoutId);

    bool open = storage->GetBool(keys.open, false);
    float outside = storage->GetFloat(keys.outside, 0.0f);
    bool justOpened = false;
    if (!open && (itemHovered || forceOpen)) {
        open = justOpened = true;
        outside = 0;
        storage->SetFloat(keys.x1, storage->GetFloat(keys.x0, 0.0f));  // no flyout area known yet
    }
    if (open && !justOpened) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        const ImVec2 flyMin{storage->GetFloat(keys.x0), storage->GetFloat(keys.y0)};
        const ImVec2 flyMax{storage->GetFloat(keys.x1), storage->GetFloat(keys.y1)};
        const bool inside = NearRect(mouse, itemMin, itemMax, 6 * s) ||
                            (flyMax.x > flyMin.x && NearRect(mouse, flyMin, flyMax, 6 * s)) || ImGui::IsAnyItemActive();
        outside = inside || forceOpen ? 0 : outside + ui.dt;
        if (outside > kFlyoutGraceSeconds) open = false;
        // No input may follow the pointer's leaving: the frame that closes the flyout is asked for.
        else if (outside > 0)
            RequestFrameAt(ui, ui.now + (kFlyoutGraceSeconds - outside) + 0.02);
    }
    storage->SetBool(keys.open, open);
    storage->SetFloat(keys.outside, outside);
    if (!open) return false;

    char name[32];
    std::snprintf(name, sizeof name, "##flyout_%08X", flyoutId);
    // Under the item, or above it when the window has no room below (a toolbar at the bottom).
    const float knownHeight = storage->GetFloat(keys.y1, 0.0f) - storage->GetFloat(keys.y0, 0.0f);
    const float needed = knownHeight > 0 ? knownHeight : 160 * s;
    const float roomBelow = ImGui::GetIO().DisplaySize.y - (itemMax.y + 8 * s);
    if (roomBelow < needed && itemMin.y - 8 * s > roomBelow)
        ImGui::SetNextWindowPos({itemMin.x - 6 * s, itemMin.y - 8 * s}, ImGuiCond_Always, {0, 1});
    else
        ImGui::SetNextWindowPos({itemMin.x - 6 * s, itemMax.y + 8 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {8 * s, 8 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    const bool visible = ImGui::Begin(name, nullptr,
                                      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                          ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    if (!visible) {
        ImGui::End();
        return false;
    }
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {4 * s, 4 * s});  // popped by EndHoverFlyout
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (justOpened) ImGui::BringWindowToDisplayFront(window);
    storage->SetFloat(keys.x0, window->Pos.x);
    storage->SetFloat(keys.y0, window->Pos.y);
    storage->SetFloat(keys.x1, window->Pos.x + window->Size.x);
    storage->SetFloat(keys.y1, window->Pos.y + window->Size.y);
    window->DC.StateStorage->SetVoidPtr(kFlyoutParentStorage, storage);
    window->DC.StateStorage->SetInt(kFlyoutParentKey, static_cast<int>(flyoutId));
    PaintWindowPanel(ui, PanelStyle::Popup, 3);
    return true;
}

// Pops the item spacing and ends the window that BeginHoverFlyout left open.
void EndHoverFlyout() {
    ImGui::PopStyleVar();
    ImGui::End();
}

// For use by the flyout's contents. It clears the open flag in the parent's storage, so the
// current frame is still drawn to its end and the next BeginHoverFlyout returns false unless the
// item is hovered or forced open. Where no parent was stored it does nothing.
void CloseHoverFlyout() {
    ImGuiStorage* own = ImGui::GetStateStorage();
    auto* parent = static_cast<ImGuiStorage*>(own->GetVoidPtr(kFlyoutParentStorage));
    if (!parent) return;
    parent->SetBool(KeysFor(static_cast<ImGuiID>(own->GetInt(kFlyoutParentKey))).open, false);
}

}  // namespace pinwall
