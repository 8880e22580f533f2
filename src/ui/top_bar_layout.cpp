#include "ui/top_bar_layout.h"

#include <algorithm>
#include <cmath>

namespace pinwall {

TopBarLayout LayoutTopBar(float windowW, float s, int tabCount) {
    TopBarLayout l;
    const int n = std::max(1, tabCount);
    l.stripX = kTabStripX * s;
    l.buttonsX = windowW - 138 * s;
    l.rightX = windowW - 138 * s - 18 * s - 1 - 120 * s + 2 * s;
    l.tabWidth = std::clamp((l.rightX - 12 * s - 44 * s - 34 * s - kOnTopButtonWidth * s) / n, 120 * s, 220 * s);
    l.stripEnd = l.stripX + n * l.tabWidth;
    return l;
}

float StepTabX(float current, float target, float dt) {
    const float next = current + (target - current) * std::min(1.0f, 18 * dt);
    return std::fabs(target - next) < 0.5f ? target : next;
}

int DragTargetSlot(float pointerX, float grabOffset, const TopBarLayout& layout, float s, int tabCount) {
    (void)s;
    if (tabCount <= 0 || layout.tabWidth <= 0) return 0;
    // Adding half a width makes the tab's middle decide: pointer 300, grab 50, width 200 and strip
    // 44 give 306 / 200, so slot 1.
    const float slot = std::floor((pointerX - grabOffset + layout.tabWidth / 2 - layout.stripX) / layout.tabWidth);
    if (!std::isfinite(slot)) return 0;
    return static_cast<int>(std::clamp(slot, 0.0f, static_cast<float>(tabCount - 1)));
}

bool InTabBand(float x, float y, float windowW, float s) {
    return y >= -16 * s && y <= 70 * s && x >= -16 * s && x <= windowW + 16 * s;
}

std::string FitTitle(std::string_view title, float maxWidth, const std::function<float(std::string_view)>& width) {
    if (title.empty() || width(title) <= maxWidth) return std::string(title);
    constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
    size_t end = title.size();
    // The first character's length: it always stays.
    size_t first = 1;
    while (first < title.size() && (static_cast<unsigned char>(title[first]) & 0xC0) == 0x80) ++first;
    while (end > first) {
        // Back over one whole character: continuation bytes, then its lead byte.
        do --end;
        while (end > first && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80);
        std::string candidate(title.substr(0, end));
        candidate += kEllipsis;
        if (width(candidate) <= maxWidth) return candidate;
    }
    // Not even one character fits with the ellipsis, so the first stands alone, even if it is too
    // wide.
    return std::string(title.substr(0, first));
}

int ResizeEdgesAt(float x, float y, float windowW, float windowH, float s) {
    const float border = 6 * s;
    if (x < 0 || y < 0 || x >= windowW || y >= windowH) return 0;
    // Edges add up at corners: top left is 1 + 4 = 5.
    int edges = 0;
    if (x < border) edges |= 1;
    if (x >= windowW - border) edges |= 2;
    if (y < border) edges |= 4;
    if (y >= windowH - border) edges |= 8;
    return edges;
}

float StepFade(float fade, float target, float dt) {
    const float next = fade + (target - fade) * std::min(1.0f, 14 * dt);
    return std::fabs(target - next) < 0.01f ? target : next;
}

bool TopBarShown(const TopBarHideInputs& in) {
    const bool hidden = in.autoHide && !in.pointerNearTop && in.boardHasItems && !in.screenshot && !in.panelOpen &&
                        !in.recentPassThrough && !in.tabDragged && in.tabCount <= 1;
    return !hidden;
}

bool RailShown(const RailHideInputs& in) {
    if (!in.autoHide) return true;
    // StepFade snaps to its target, so a bar fading in does pass 0.99.
    return in.pointerNearLeft || in.topBarFade > 0.99f || in.boardEmpty || in.screenshot || in.toolActive;
}

}  // namespace pinwall
