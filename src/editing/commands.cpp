#include "editing/commands.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "editing/transform_drag.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"

namespace pinwall {

namespace {

inline constexpr float kDuplicateOffset = 24.0f;  // window units

// The expanded selection as items, skipping ids that are gone.
std::vector<Item*> ExpandedItems(Board& board, const Selection& selection, bool withTableMembers) {
    std::vector<Item*> items;
    for (uint64_t id : ExpandSelection(board, selection, withTableMembers))
        if (Item* item = board.Find(id)) items.push_back(item);
    return items;
}

std::vector<Item*> Unpinned(std::vector<Item*> items) {
    // Works on its own copy of the list, so the caller's list keeps the pinned items.
    std::erase_if(items, [](const Item* item) { return item->pinned; });
    return items;
}

void PlaceCentre(Item& item, Vec2 centre) {
    item.x = centre.x - item.w * 0.5f;
    item.y = centre.y - item.h * 0.5f;
}

// The pixel size of the part of the texture an item shows; {0, 0} when unknown.
Vec2 ShownPixelSize(const Item& item, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return {0, 0};
    // The magnitude is taken because the texture range may run backwards: uMin 0.25 and uMax 0.75
    // of an 800 pixel width give 400, and so does the reverse.
    const float w = std::round(std::fabs(item.uv.uMax - item.uv.uMin) * static_cast<float>(width));
    const float h = std::round(std::fabs(item.uv.vMax - item.uv.vMin) * static_cast<float>(height));
    // At least one pixel each way, so a very thin crop never yields a zero size.
    return {std::max(1.0f, w), std::max(1.0f, h)};
}

}  // namespace

bool DeleteSelection(Board& board, UndoHistory& history, Selection& selection) {
    std::vector<uint64_t> ids;
    // Ids are collected instead of pointers, since erasing destroys the items that pointers would
    // refer to.
    for (const Item* item : ExpandedItems(board, selection, false)) ids.push_back(item->id);
    for (const Item* item : SelectedItems(board, selection))
        if (item->kind == ItemKind::Group) ids.push_back(item->id);
    if (ids.empty()) return false;
    PushUndo(history, board);
    for (uint64_t id : ids) board.Erase(id);
    selection.clear();
    board.Normalize();
    return true;
}

bool DuplicateSelection(Board& board, UndoHistory& history, Selection& selection) {
    const std::vector<Item*> items = ExpandedItems(board, selection, true);
    if (items.empty()) return false;
    PushUndo(history, board);
    std::vector<Item> copies;
    copies.reserve(items.size());
    for (const Item* item : items) copies.push_back(*item);
    for (const Item* item : SelectedItems(board, selection))
        if (item->kind == ItemKind::Group) copies.push_back(*item);
    const float offset = kDuplicateOffset / board.camera.zoom;
    for (Item& copy : copies) {
        copy.x += offset;
        copy.y += offset;
    }
    const std::vector<uint64_t> newIds = board.InsertBatch(std::move(copies), true);
    const std::unordered_set<uint64_t> fresh(newIds.begin(), newIds.end());
    selection.clear();
    for (uint64_t id : newIds) {
        const Item* item = board.Find(id);
        if (!item) continue;
        if (item->kind == ItemKind::Group || item->parent == 0 || !fresh.count(item->parent)) selection.push_back(id);
    }
    return true;
}

bool RotateSelection(Board& board, UndoHistory& history, const Selection& selection, float radians) {
    // The box is taken once, before anything moves, so all items turn about the same point.
    const std::optional<SelectionBox> box = SelectionBoxOf(board, selection);
    if (!box) return false;
    std::vector<Item*> items = Unpinned(ExpandedItems(board, selection, true));
    // Filtered before the push, so a selection of nothing but palettes and pinned items leaves no
    // empty undo step.
    std::erase_if(items, [](const Item* item) { return item->kind == ItemKind::Palette; });
    if (items.empty()) return false;
    PushUndo(history, board);
    for (Item* item : items) {
        // The centre travels round the pivot and the item turns by the same angle, which keeps the
        // items' arrangement rigid.
        PlaceCentre(*item, RotateAbout(ItemCentre(*item), box->centre, radians));
        item->rotation = WrapAngle(item->rotation + radians);
    }
    return true;
}

bool FlipSelection(Board& board, UndoHistory& history, const Selection& selection, bool horizontal) {
    const std::optional<SelectionBox> box = SelectionBoxOf(board, selection);
    if (!box) return false;
    const std::vector<Item*> items = Unpinned(ExpandedItems(board, selection, true));
    auto toggles = [](const Item* item) { return item->kind != ItemKind::Model && item->kind != ItemKind::Note; };
    // Counts the items left after pinned ones are dropped. A single one flips in place and keeps
    // its rotation, even if the box also spans pinned items.
    const bool mirror = items.size() >= 2;
    // Without mirroring, only the flip flags can change, so a lone model or note has nothing to
    // do. An empty list ends here too, because none_of is true for it.
    if (!mirror && std::none_of(items.begin(), items.end(), toggles)) return false;
    PushUndo(history, board);
    for (Item* item : items) {
        if (mirror) {
            Vec2 centre = ItemCentre(*item);
            if (horizontal)
                centre.x = 2 * box->centre.x - centre.x;
            else
                centre.y = 2 * box->centre.y - centre.y;
            PlaceCentre(*item, centre);
            // A mirror image turns the opposite way, whichever axis it is mirrored about.
            item->rotation = WrapAngle(-item->rotation);
        }
        if (!toggles(item)) continue;
        if (horizontal)
            item->flipX = !item->flipX;
        else
            item->flipY = !item->flipY;
    }
    return true;
}

bool ResetRotationAndSize(Board& board, UndoHistory& history, const Selection& selection) {
    const std::vector<Item*> items = ExpandedItems(board, selection, true);
    if (items.empty()) return false;
    PushUndo(history, board);
    for (Item* item : items) {
        // Read before the size changes, so that the item can be put back about the same point.
        // Pinned items are reset as well.
        const Vec2 centre = ItemCentre(*item);
        item->rotation = 0;
        item->flipX = item->flipY = false;
        Vec2 size{0, 0};
        // A cropped picture keeps the proportions of the part it shows.
        if (item->kind == ItemKind::Picture && item->image)
            size = ShownPixelSize(*item, item->image->width, item->image->height);
        if (item->kind == ItemKind::Video && item->video)
            size = ShownPixelSize(*item, item->video->width, item->video->height);
        // Stays zero for other kinds, a missing asset or an unknown pixel size, and such items
        // keep their size.
        if (size.x > 0) {
            item->w = size.x;
            item->h = size.y;
        }
        PlaceCentre(*item, centre);
    }
    return true;
}

bool BringSelectionToFront(Board& board, UndoHistory& history, const Selection& selection) {
    const std::vector<Item*> items = ExpandedItems(board, selection, true);
    if (items.empty()) return false;
    PushUndo(history, board);
    std::vector<uint64_t> ids;
    ids.reserve(items.size());
    for (const Item* item : items) ids.push_back(item->id);
    for (uint64_t id : ids) board.BringToFront(id);
    return true;
}

bool SendSelectionToBack(Board& board, UndoHistory& history, const Selection& selection) {
    const std::vector<Item*> items = ExpandedItems(board, selection, true);
    if (items.empty()) return false;
    PushUndo(history, board);
    std::vector<uint64_t> ids;
    ids.reserve(items.size());
    for (const Item* item : items) ids.push_back(item->id);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) board.SendToBack(*it);
    return true;
}

bool Nudge(Board& board, UndoHistory& history, NudgeBurst& burst, const Selection& selection, Vec2 deltaWindow,
           double now) {
    const std::vector<Item*> items = Unpinned(ExpandedItems(board, selection, true));
    if (items.empty()) return false;
    // Asked only once there is something to move, so a nudge on pinned items alone does not affect
    // the burst.
    if (NudgeStartsUndoStep(burst, now, selection)) PushUndo(history, board);
    // Ten window units at zoom 0.5 become 20 board units.
    const Vec2 d = deltaWindow * (1.0f / board.camera.zoom);
    std::vector<uint64_t> ids;
    for (Item* item : items) {
        item->x += d.x;
        item->y += d.y;
        ids.push_back(item->id);
    }
    // Runs once after the loop, so it sees the final position of every moved item and not a
    // half-moved selection.
    ReattachMoved(board, ids, ids);
    return true;
}

}  // namespace pinwall
