#include "editing/arrange.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace pinwall {
namespace {

void MoveItemAndPalettes(Board& board, Item& item, float dx, float dy) {
    item.x += dx;
    item.y += dy;
    // Hidden palettes stay where they are, matching Footprint, which leaves them out of the space
    // it reserves.
    for (Item* p : board.PalettesOf(item.id)) {
        if (p->hidden) continue;
        p->x += dx;
        p->y += dy;
    }
}

// Where every item is and how large: compared before and after a command to tell whether it
// changed anything.
using Placement = std::vector<std::tuple<uint64_t, float, float, float, float, float>>;

// The comparison is exact and follows board order, so a changed z-order also counts as a change.
Placement PlacementOf(const Board& board) {
    Placement placement;
    placement.reserve(board.items.size());
    for (const auto& item : board.items)
        placement.emplace_back(item->id, item->x, item->y, item->w, item->h, item->fontSize);
    return placement;
}

// The expanded selection's items that are not pinned and pass the filter. Comments are never
// candidates of their own: they stay stacked beside their model, which the layout keeps them at.
template <typename Keep>
std::vector<uint64_t> Candidates(const Board& board, const Selection& selection, Keep keep) {
    std::vector<uint64_t> ids;
    for (uint64_t id : ExpandSelection(board, selection, true)) {
        const Item* item = board.Find(id);
        if (item && !item->pinned && !IsCommentNote(*item) && keep(*item)) ids.push_back(id);
    }
    return ids;
}

}  // namespace

Rect Footprint(const Board& board, const Item& item) {
    Rect r = ItemBounds(item);
    for (const Item* p : board.PalettesOf(item.id))
        if (!p->hidden) r = Union(r, ItemBounds(*p));
    return r;
}

void PackRows(Board& board, const std::vector<uint64_t>& ids, Vec2 centre, bool equaliseHeights) {
    std::vector<Item*> items;
    for (uint64_t id : ids)
        if (Item* it = board.Find(id)) items.push_back(it);
    if (items.empty()) return;

    std::vector<float> heights;
    heights.reserve(items.size());
    for (Item* it : items) heights.push_back(ItemBounds(*it).Height());
    std::sort(heights.begin(), heights.end());
    const float H = std::max(0.001f, heights[heights.size() / 2]);

    if (equaliseHeights) {
        for (Item* it : items) {
            const bool scalable = it->kind == ItemKind::Picture || it->kind == ItemKind::Model ||
                                  it->kind == ItemKind::Video || it->kind == ItemKind::Palette;
            const float bh = ItemBounds(*it).Height();
            if (!scalable || !(bh > 0)) continue;
            const float k = H / bh;
            const Vec2 c = ItemCentre(*it);
            it->w *= k;
            it->h *= k;
            it->x = c.x - it->w * 0.5f;
            it->y = c.y - it->h * 0.5f;
        }
    }

    const float g = 0.06f * H;
    std::vector<Rect> feet;
    float total = 0, sumHeights = 0;
    for (Item* it : items) {
        Rect f = Footprint(board, *it);
        feet.push_back(f);
        total += f.Width() + g;
        sumHeights += f.Height();
    }
    const float avgHeight = sumHeights / static_cast<float>(items.size());
    float r = std::round(std::sqrt(total / (1.7f * (avgHeight + g))));
    if (!(r >= 2)) r = 1;
    const float m = total / r;

    struct Row {
        std::vector<size_t> members;
        float width = 0, height = 0;
    };
    std::vector<Row> rows(1);
    for (size_t i = 0; i < items.size(); ++i) {
        Row* row = &rows.back();
        const float fw = feet[i].Width();
        if (!row->members.empty() && m < row->width + g + fw * 0.5f) {
            rows.emplace_back();
            row = &rows.back();
        }
        if (!row->members.empty()) row->width += g;
        row->width += fw;
        row->height = std::max(row->height, feet[i].Height());
        row->members.push_back(i);
    }

    float widest = 0, sumRows = 0;
    for (const Row& row : rows) {
        widest = std::max(widest, row.width);
        sumRows += row.height;
    }
    float top = centre.y - (sumRows + (static_cast<float>(rows.size()) - 1) * g) * 0.5f;
    for (const Row& row : rows) {
        float x = centre.x - widest * 0.5f;
        for (size_t i : row.members) {
            const Rect& f = feet[i];
            const float dx = x - f.x0;
            const float dy = top + (row.height - f.Height()) * 0.5f - f.y0;
            MoveItemAndPalettes(board, *items[i], dx, dy);
            x += f.Width() + g;
        }
        top += row.height + g;
    }
}

EditResult ArrangeSelection(Board& board, UndoHistory& history, const Selection& selection) {
    const std::vector<uint64_t> ids = Candidates(board, selection, [](const Item& item) {
        return item.kind != ItemKind::Drawing && item.kind != ItemKind::Group && item.kind != ItemKind::Table &&
               item.kind != ItemKind::Palette;
    });
    if (ids.size() < 2) return {false, "Select two or more references to arrange (pinned ones stay put)"};

    const Placement before = PlacementOf(board);
    PushUndo(history, board);
    Rect bounds;
    bool any = false;
    // The centre comes from the bounds before packing, so the block stays where the items were.
    // Find cannot fail here, since Candidates kept only ids it had found.
    for (uint64_t id : ids) Unite(bounds, any, ItemBounds(*board.Find(id)));
    PackRows(board, ids, {(bounds.x0 + bounds.x1) * 0.5f, (bounds.y0 + bounds.y1) * 0.5f}, false);
    board.Normalize();
    // Compared after Normalize, so whatever that adjusts counts as part of the result.
    if (PlacementOf(board) == before) {
        PopUndo(history);  // already tidy
        return {};
    }
    return {true, ""};
}

EditResult NormalizeSelection(Board& board, UndoHistory& history, const Selection& selection, NormalizeMode mode) {
    const std::vector<uint64_t> ids = Candidates(board, selection, [](const Item& item) {
        return item.kind == ItemKind::Picture || item.kind == ItemKind::Model || item.kind == ItemKind::Note ||
               item.kind == ItemKind::Video;
    });
    if (ids.size() < 2) return {false, "Select two or more references to normalize"};

    auto measure = [mode](const Item& item) {
        switch (mode) {
            case NormalizeMode::Height:
                return std::fabs(item.h);
            case NormalizeMode::Width:
                return std::fabs(item.w);
            default:
                return std::sqrt(std::fabs(item.w) * std::fabs(item.h));
        }
    };
    std::vector<float> measures;
    measures.reserve(ids.size());
    for (uint64_t id : ids) measures.push_back(measure(*board.Find(id)));
    std::sort(measures.begin(), measures.end());
    const float target = measures[measures.size() / 2];
    if (!(target > 0) || !std::isfinite(target)) return {};

    const Placement before = PlacementOf(board);
    PushUndo(history, board);
    for (uint64_t id : ids) {
        Item& item = *board.Find(id);
        const float m = measure(item);
        if (!(m > 0) || !std::isfinite(m)) continue;
        const float k = target / m;
        if (k == 1) continue;
        const Vec2 c = ItemCentre(item);
        item.w *= k;
        item.h *= k;
        item.x = c.x - item.w * 0.5f;
        item.y = c.y - item.h * 0.5f;
        if (item.kind == ItemKind::Note) item.fontSize *= k;
    }
    board.Normalize();
    const char* what = mode == NormalizeMode::Height ? "height" : mode == NormalizeMode::Width ? "width" : "size";
    EditResult result{true, std::string("Normalized ") + what + " of " + std::to_string(ids.size()) + " references"};
    if (PlacementOf(board) == before) {
        PopUndo(history);  // all were that size already
        result.changed = false;
    }
    return result;
}

}  // namespace pinwall
