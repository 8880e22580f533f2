#include "editing/arrange.h"

#include <algorithm>
#include <cmath>

namespace pinwall {
namespace {

void MoveItemAndPalettes(Board& board, Item& item, float dx, float dy) {
    item.x += dx;
    item.y += dy;
    for (Item* p : board.PalettesOf(item.id)) {
        if (p->hidden) continue;
        p->x += dx;
        p->y += dy;
    }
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

}  // namespace pinwall
