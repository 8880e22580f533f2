// Tooltips with their shortcut key caps.
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

#include "ui/theme.h"
#include "ui/widget_paint.h"
#include "ui/widgets.h"

namespace pinwall {

using namespace paint;

namespace {

constexpr float kTooltipDelay = 0.45f;  // seconds of hovering before a tooltip shows
// Fixed hashes, independent of the identity stack, so tooltips drawn in the same window share one
// slot for the hovered item and one for its start time.
const ImGuiID kTipItemKey = ImHashStr("pinwall.tooltip.item");
const ImGuiID kTipTimeKey = ImHashStr("pinwall.tooltip.time");

CommandKeysLookup g_keysLookup = nullptr;

}  // namespace

void SetTooltipKeys(CommandKeysLookup lookup) { g_keysLookup = lookup; }

std::string ExpandTooltipKeys(std::string_view text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        const std::string keys = g_keysLookup ? g_keysLookup(text.substr(open + 1, close - open - 1)) : std::string();
        size_t next = close + 1;
        if (!keys.empty()) {
            out += keys;
        } else if (out.ends_with("  (") && next < text.size() && text[next] == ')') {
            out.resize(out.size() - 3);  // "  ({name})" without keys: nothing at all
            ++next;
        }
        at = next;
    }
    return out;
}

// Measures first, then paints: the total width has to be reserved in the layout before the caps
// are drawn into it. Two caps 20 wide at scale 1 take 43, with one gap of 3.
void KeyCaps(const UiContext& ui, const std::string_view* caps, int count) {
    const float s = ui.s;
    ImFont* font = Font(ui, 11, true);
    float total = 0;
    for (int i = 0; i < count; ++i)
        total += KeyCapWidth(TextWidth(font, caps[i].data(), caps[i].data() + caps[i].size()), s) + (i ? 3 * s : 0);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float lineHeight = ImGui::GetTextLineHeight();
    // Reserves just a text line's height, though the caps are 18 units tall and centred on it, so
    // they do not stretch the line.
    ImGui::Dummy({total, lineHeight});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float cy = pos.y + 0.5f * lineHeight;
    float x = pos.x;
    for (int i = 0; i < count; ++i) {
        const char* begin = caps[i].data();
        const char* end = begin + caps[i].size();
        const float textWidth = TextWidth(font, begin, end);
        const float w = KeyCapWidth(textWidth, s);
        const ImVec2 min{std::round(x), std::round(cy - 9 * s)}, max{std::round(x + w), std::round(cy + 9 * s)};
        dl->AddRectFilled(min, max, ToU32(White(0.08f)), 4 * s);
        dl->AddRectFilled({min.x + 2 * s, max.y - 1}, {max.x - 2 * s, max.y}, ToU32(Black(0.35f)));
        Text(dl, font, {x + 0.5f * (w - textWidth), cy - 0.5f * font->FontSize}, colours::kSecondaryText, begin, end);
        x += w + 3 * s;
    }
}

void Tooltip(const UiContext& ui, const char* text) {
    if (!text || !*text) return;
    // How long the item has been hovered, kept in its window's storage under the item's key.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    ImGuiID item = ImGui::GetItemID();
    if (item == 0) {
        const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        item = ImHashData(&rect, sizeof rect, kTipItemKey);
    }
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    const int stored = storage->GetInt(kTipItemKey, 0);
    if (!hovered) {
        if (stored == static_cast<int>(item)) storage->SetInt(kTipItemKey, 0);
        return;
    }
    // The delay runs on the clock, not on frames drawn: a resting pointer draws none.
    if (stored != static_cast<int>(item)) {
        storage->SetInt(kTipItemKey, static_cast<int>(item));
        storage->SetFloat(kTipTimeKey, static_cast<float>(ui.now));
    }
    const double since = storage->GetFloat(kTipTimeKey, static_cast<float>(ui.now));
    if (ui.now - since < kTooltipDelay) {
        RequestFrameAt(ui, since + kTooltipDelay);
        return;
    }

    const float s = ui.s;
    const std::string expanded = ExpandTooltipKeys(text);
    const TooltipSplit split = SplitTooltip(expanded);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {10 * s, 6 * s});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 7 * s);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, 7 * s);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0, 0, 0, 0));
    ImGui::BeginTooltip();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(5);
    PaintWindowPanel(ui, PanelStyle::Tooltip, 2);
    ImGui::PushFont(Font(ui, 13.5f));
    const Rgba bright = colours::kBrightText;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(bright.r, bright.g, bright.b, bright.a));
    const std::string_view description = split.description;
    ImGui::TextUnformatted(description.data(), description.data() + description.size());
    if (split.capCount > 0) {
        ImGui::SameLine(0, 8 * s);
        KeyCaps(ui, split.caps.data(), split.capCount);
    }
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::EndTooltip();
}

}  // namespace pinwall
