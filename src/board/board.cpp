/*
 * Keeps a board's items in one list whose order is the z-order, and looks them up by id or by what
 * they refer to. Items name each other by id through parent and attachedTo, with 0 for no
 * reference, so inserting a batch remaps those ids and erasing clears them. Add and InsertBatch
 * draw fresh ids from nextId and also queue them in arrivals, which TakeArrivals empties.
 */
#include "board/board.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "board/model_mark.h"

namespace pinwall {

Item* Board::Add(Item item) {
    // An id the item came with is overwritten. Unlike InsertBatch, this neither remaps references
    // nor runs Normalize.
    item.id = nextId++;
    items.push_back(std::make_unique<Item>(std::move(item)));
    arrivals.push_back(items.back()->id);
    return items.back().get();
}

std::vector<uint64_t> Board::InsertBatch(std::vector<Item> batch, bool keepOutsideReferences) {
    std::unordered_map<uint64_t, uint64_t> newIds;
    newIds.reserve(batch.size());
    std::vector<uint64_t> result;
    result.reserve(batch.size());
    for (Item& item : batch) {
        // The old id must be recorded before it is overwritten. With nextId 20, old ids 5 and 9
        // map to 20 and 21, so parent 5 becomes 20. If two items share an old id, emplace keeps
        // the first mapping.
        if (item.id != 0) newIds.emplace(item.id, nextId);
        item.id = nextId++;
        result.push_back(item.id);
    }
    // References are resolved before any of the batch is stored, so "already on the board"
    // never matches an item of the batch itself.
    for (Item& item : batch) {
        if (item.parent != 0) {
            auto it = newIds.find(item.parent);
            if (it != newIds.end())
                item.parent = it->second;
            else if (!(keepOutsideReferences && Find(item.parent)))
                item.parent = 0;
        }
        // An attachment to an item outside the batch is dropped even with keepOutsideReferences,
        // which covers parents only.
        if (item.attachedTo != 0) {
            auto it = newIds.find(item.attachedTo);
            item.attachedTo = it != newIds.end() ? it->second : 0;
        }
        // Must follow the remapping above, which decides whether the note is still attached.
        if (item.kind == ItemKind::Note && item.attachedTo == 0) item.mark.reset();
        if (item.parent == 0) item.cellColumn = item.cellRow = -1;
    }
    for (Item& item : batch) {
        arrivals.push_back(item.id);
        items.push_back(std::make_unique<Item>(std::move(item)));
    }
    Normalize();
    return result;
}

Item* Board::Find(uint64_t id) { return const_cast<Item*>(std::as_const(*this).Find(id)); }

// Constant time while the list is unchanged; after a change the first lookup of an item that
// moved rebuilds the hints (linear), so lookups of every item after a batch insert stay linear
// in all. An id that is not on the board costs one scan, as it always did.
const Item* Board::Find(uint64_t id) const {
    if (id == 0) return nullptr;
    if (auto hint = findHints.find(id); hint != findHints.end()) {
        const size_t at = hint->second;
        // With items 7, 8, 9 and then 7 erased, the hint for 8 still says 1, where 9 now stands;
        // the id check sends the lookup on to the scan.
        if (at < items.size() && items[at]->id == id) return items[at].get();
    }
    const Item* found = nullptr;
    for (const auto& item : items)
        if (item->id == id) {
            found = item.get();
            break;
        }
    if (!found) return nullptr;
    findHints.clear();
    findHints.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) findHints[items[i]->id] = i;
    return found;
}

void Board::Erase(uint64_t id) {
    if (id != 0) EraseAll({id});
}

void Board::EraseAll(std::unordered_set<uint64_t> ids) {
    ids.erase(0);
    while (!ids.empty()) {
        const size_t before = items.size();
        std::erase_if(items, [&](const auto& p) { return ids.contains(p->id); });
        // If none of the ids is on the board the cascade stops here, so each further round has
        // removed at least one item and the loop must end.
        if (items.size() == before) return;
        std::unordered_set<uint64_t> next;
        for (auto& item : items) {
            if (item->parent != 0 && ids.contains(item->parent)) {
                item->parent = 0;
                item->cellColumn = item->cellRow = -1;
            }
            if (item->attachedTo != 0 && ids.contains(item->attachedTo)) {
                item->attachedTo = 0;
                // Comments die with their model.
                if (IsCommentNote(*item)) next.insert(item->id);
            }
        }
        // Comments collected in this round are erased in the next, which in turn clears references
        // to them.
        ids = std::move(next);
    }
}

void Board::BringToFront(uint64_t id) {
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p->id == id; });
    if (id == 0 || it == items.end()) return;
    // Only this item changes its rank: B brought forward in A B C D gives A C D B.
    std::rotate(it, it + 1, items.end());
}

void Board::SendToBack(uint64_t id) {
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p->id == id; });
    if (id == 0 || it == items.end()) return;
    std::rotate(items.begin(), it, it + 1);
}

Rect Board::Bounds() const {
    Rect r;
    bool any = false;
    for (const auto& item : items) {
        if (item->hidden) continue;
        const Rect b = ItemBounds(*item);
        // The first box replaces the empty rectangle; a union with it would pull the origin into
        // the bounds.
        r = any ? Union(r, b) : b;
        any = true;
    }
    return r;
}

std::vector<uint64_t> Board::MembersOf(uint64_t containerId) const {
    std::vector<uint64_t> ids;
    if (containerId == 0) return ids;
    for (const auto& item : items)
        if (item->parent == containerId) ids.push_back(item->id);
    return ids;
}

std::vector<Item*> Board::PalettesOf(uint64_t itemId) const {
    std::vector<Item*> result;
    if (itemId == 0) return result;
    for (const auto& item : items)
        if (item->kind == ItemKind::Palette && item->attachedTo == itemId) result.push_back(item.get());
    return result;
}

std::vector<Item*> Board::CommentsOf(uint64_t modelId) const {
    std::vector<Item*> result;
    if (modelId == 0) return result;
    for (const auto& item : items)
        if (IsCommentNote(*item) && item->attachedTo == modelId) result.push_back(item.get());
    // Comments with equal numbers stay in z-order. The comparison reads mark unchecked, so
    // IsCommentNote must accept only notes that have one.
    std::stable_sort(result.begin(), result.end(),
                     [](const Item* a, const Item* b) { return a->mark->number < b->mark->number; });
    return result;
}

void Board::Clear() {
    // nextId runs on, so later additions do not reuse the ids of deleted items. Old hints may
    // stay, since Find checks them.
    items.clear();
    views.clear();
    arrivals.clear();
}

std::vector<uint64_t> Board::TakeArrivals() {
    std::vector<uint64_t> taken;
    taken.swap(arrivals);
    return taken;
}

}  // namespace pinwall
