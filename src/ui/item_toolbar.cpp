#include "ui/item_toolbar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/camera.h"
#include "media/picture/image_asset.h"

namespace pinwall {

ToolbarKind ToolbarKindFor(const Board& board, const Selection& selection) {
    const std::vector<const Item*> items = SelectedItems(board, selection);
    if (items.size() >= 2) return ToolbarKind::Selection;
    if (items.size() != 1) return ToolbarKind::None;
    const Item& it = *items.front();
    // Models, videos and pictures also need their content; without it they fall through to None.
    if (it.kind == ItemKind::Model && it.model) return ToolbarKind::Model;
    if (it.kind == ItemKind::Video && it.video) return ToolbarKind::Video;
    if (it.kind == ItemKind::Picture && it.image) return ToolbarKind::Picture;
    if (it.kind == ItemKind::Note) return ToolbarKind::Note;
    if (it.kind == ItemKind::Group) return ToolbarKind::Group;
    if (it.kind == ItemKind::Table) return ToolbarKind::Table;
    if (it.kind == ItemKind::Palette) return ToolbarKind::Palette;
    return ToolbarKind::None;
}

std::optional<Rect> SelectionOnScreen(const Board& board, const Selection& selection) {
    // Stays empty when nothing is selected.
    std::optional<Rect> box;
    for (const Item* it : SelectedItems(board, selection)) {
        const Rect b = ItemBounds(*it);
        const Vec2 a = CameraToWindow(board.camera, {b.x0, b.y0}), z = CameraToWindow(board.camera, {b.x1, b.y1});
        // The corners are sorted again so that the box stays ordered even if the camera mirrors an
        // axis.
        const Rect r{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
        box = box ? Union(*box, r) : r;
    }
    return box;
}

bool BoxInWindow(const Rect& box, float windowW, float windowH) {
    return box.x1 >= 0 && box.y1 >= 0 && box.x0 <= windowW && box.y0 <= windowH;
}

Vec2 KeepHeldToolbar(const ToolbarState& state, Vec2 placed, uint64_t item) {
    return state.held && state.heldItem == item ? state.heldAt : placed;
}

Vec2 PlaceItemToolbar(const Rect& selection, float barW, float barH, float windowW, float windowH, float s) {
    float top = selection.y1 + 10 * s;
    // With s = 1, a window 800 high, a selection from 700 to 760 and a bar of 40, the bar would
    // end at 810, past 790, so it moves up to 650.
    if (top + barH > windowH - 10 * s) top = std::max(selection.y0 - 10 * s - barH, 50 * s);
    const float half = 0.5f * barW + 8 * s;
    float centre = 0.5f * (selection.x0 + selection.x1);
    // A window narrower than the bar keeps the bar's left part in view.
    centre = std::max(std::min(centre, windowW - half), half);
    return {centre - 0.5f * barW, top};
}

std::string PlayTimeLabel(double seconds) {
    // Fractions are dropped and hours are not split off: 65.9 reads 1:05 and 3600 reads 60:00.
    const long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace pinwall
