#include "editing/look_edits.h"

#include <algorithm>
#include <cmath>

namespace pinwall {

std::vector<Item*> OpacityTargets(Board& board, const Selection& selection) {
    std::vector<Item*> out;
    for (uint64_t id : ExpandSelection(board, selection, true)) {
        Item* it = board.Find(id);
        if (!it) continue;
        const uint8_t k = it->kind;
        if (k != ItemKind::Picture && k != ItemKind::Video && k != ItemKind::Model && k != ItemKind::Note &&
            k != ItemKind::Drawing)
            continue;
        if (IsCommentNote(*it) && !IsSelected(selection, id)) continue;
        out.push_back(it);
    }
    return out;
}

bool ApplyOpacity(Board& board, const Selection& selection, float opacity) {
    if (!std::isfinite(opacity)) return false;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    bool changed = false;
    for (Item* it : OpacityTargets(board, selection)) {
        if (it->opacity == opacity) continue;
        it->opacity = opacity;
        changed = true;
    }
    return changed;
}

bool SetSelectionOpacity(Board& board, UndoHistory& history, const Selection& selection, float opacity) {
    if (!std::isfinite(opacity)) return false;
    const float to = std::clamp(opacity, 0.0f, 1.0f);
    const std::vector<Item*> targets = OpacityTargets(board, selection);
    if (std::none_of(targets.begin(), targets.end(), [&](const Item* it) { return it->opacity != to; })) return false;
    PushUndo(history, board);
    return ApplyOpacity(board, selection, to);
}

bool HasGreyscaleSwitch(const Item& item) {
    return item.kind == ItemKind::Picture || item.kind == ItemKind::Video || item.kind == ItemKind::Model;
}

bool ToggleItemGreyscale(Board& board, UndoHistory& history, const std::vector<uint64_t>& ids) {
    std::vector<Item*> items;
    for (uint64_t id : ids)
        if (Item* it = board.Find(id); it && HasGreyscaleSwitch(*it)) items.push_back(it);
    if (items.empty()) return false;
    const bool on = !items.front()->greyscale;
    PushUndo(history, board);
    for (Item* it : items) it->greyscale = on;
    return true;
}

}  // namespace pinwall
