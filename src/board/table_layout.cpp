// Fits every table's columns and rows to what its cells hold and centres the contents.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "board/board.h"
#include "board/board_limits.h"

namespace pinwall {

namespace {

// What one cell holds: its members and the box around them all, so that they can be moved as one
// block.
struct CellContent {
    Rect box;
    std::vector<Item*> members;
};

void Grow(Rect& r, const Rect& b) { r = Union(r, b); }

// Sizes of the spans between 0, the splits and 1, times the length.
std::vector<float> SpanSizes(const std::vector<float>& splits, float length) {
    // Splits 0.25 and 0.75 over a length of 400 give 100, 200 and 100. No splits give one span of
    // the full length, so the result is never empty.
    std::vector<float> sizes;
    sizes.reserve(splits.size() + 1);
    float previous = 0;
    for (float s : splits) {
        sizes.push_back((s - previous) * length);
        previous = s;
    }
    sizes.push_back((1 - previous) * length);
    return sizes;
}

// New sizes along one axis: a span with content fits its largest content plus the spacing, an
// empty one keeps its size. When the result has no positive total (zero-sized content and no
// line width), the axis keeps its current sizes so the splits are never divided by zero.
std::vector<float> FitSpans(const std::vector<float>& current, const std::vector<float>& needed,
                            const std::vector<bool>& occupied, float minimum) {
    std::vector<float> sizes = current;
    float total = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Only this span changes, so the table's total grows or shrinks with it and the neighbours
        // keep their sizes.
        if (occupied[i]) sizes[i] = std::max(minimum, needed[i]);
        total += sizes[i];
    }
    if (!(total > 0) || !std::isfinite(total)) return current;
    return sizes;
}

// The reverse of SpanSizes: 100, 200 and 100 with a total of 400 give 0.25 and 0.75. The last span
// ends at 1, which is not stored. Sizes must hold at least one entry, or the reserve count would
// wrap around.
std::vector<float> SplitsOf(const std::vector<float>& sizes, float total) {
    std::vector<float> splits;
    splits.reserve(sizes.size() - 1);
    float running = 0;
    for (size_t i = 0; i + 1 < sizes.size(); ++i) {
        running += sizes[i];
        splits.push_back(running / total);
    }
    return splits;
}

}  // namespace

// Measures the contents of each cell, resizes the columns and rows to suit, then slides the
// contents to the new cell centres. The table's top-left corner stays put, so size changes show at
// the right and bottom. Normalize runs a palette pass first, which gives attached palettes their
// target's cell so that they are measured here too, and another afterwards to place them beside
// targets that moved.
void Board::LayOutTables() {
    // Despite the name, these ids are checked against members as well as tables.
    const std::unordered_set<uint64_t> heldIds(heldTables.begin(), heldTables.end());
    auto held = [&](uint64_t id) { return heldIds.contains(id); };
    // Members of every table in z-order, gathered in one pass.
    std::unordered_map<uint64_t, std::vector<Item*>> membersOf;
    for (auto& p : items)
        if (p->parent != 0 && !p->hidden) membersOf[p->parent].push_back(p.get());
    for (auto& tp : items) {
        Item& table = *tp;
        // The offsets worked out below are added straight to board x and y, which only holds for
        // an unrotated table.
        if (table.kind != ItemKind::Table || std::fabs(table.rotation) > 1e-4f || held(table.id)) continue;
        if (!(table.w > 0 && table.h > 0) || !DrawableBox(table.x, table.y, table.w, table.h)) continue;
        auto members = membersOf.find(table.id);
        if (members == membersOf.end()) continue;

        const int32_t n = static_cast<int32_t>(table.columns.size()) + 1;
        const int32_t m = static_cast<int32_t>(table.rows.size()) + 1;
        std::map<std::pair<int32_t, int32_t>, CellContent> cells;
        for (Item* p : members->second) {
            Item& member = *p;
            // An unset cell of -1 becomes 0 and an index past the end becomes the last one. This
            // also keeps the lookups into the per-column and per-row vectors in range.
            member.cellColumn = std::clamp(member.cellColumn, 0, n - 1);
            member.cellRow = std::clamp(member.cellRow, 0, m - 1);
            // A held member has its cell indices corrected but neither affects the sizes nor gets
            // moved.
            if (held(member.id)) continue;
            const Rect b = ItemBounds(member);
            auto [it, fresh] = cells.try_emplace({member.cellColumn, member.cellRow});
            if (fresh)
                it->second.box = b;
            else
                Grow(it->second.box, b);
            it->second.members.push_back(&member);
        }
        if (cells.empty()) continue;

        float largest = 0;
        for (const auto& [cell, content] : cells)
            largest = std::max({largest, content.box.Width(), content.box.Height()});
        // The gap for both sides together, shared by the whole table: a largest content side of
        // 200 with line width 3 gives 2 * max(12, 9) = 24.
        const float spacing = 2 * std::max(0.06f * largest, 3 * table.lineWidth);

        std::vector<float> neededW(n, 0), neededH(m, 0);
        std::vector<bool> usedW(n, false), usedH(m, false);
        for (const auto& [cell, content] : cells) {
            const auto [col, row] = cell;
            neededW[col] =
                usedW[col] ? std::max(neededW[col], content.box.Width() + spacing) : content.box.Width() + spacing;
            neededH[row] =
                usedH[row] ? std::max(neededH[row], content.box.Height() + spacing) : content.box.Height() + spacing;
            usedW[col] = usedH[row] = true;
        }
        const float minimum = 8 * table.lineWidth;
        const std::vector<float> widths = FitSpans(SpanSizes(table.columns, table.w), neededW, usedW, minimum);
        const std::vector<float> heights = FitSpans(SpanSizes(table.rows, table.h), neededH, usedH, minimum);
        float totalW = 0, totalH = 0;
        for (float v : widths) totalW += v;
        for (float v : heights) totalH += v;
        // The old size and splits have already been read into widths and heights. Size and splits
        // must change together, because the splits are fractions of the size.
        table.w = totalW;
        table.h = totalH;
        table.columns = SplitsOf(widths, totalW);
        table.rows = SplitsOf(heights, totalH);

        // Starting offset of every column and row.
        std::vector<float> left(n, 0), top(m, 0);
        for (int32_t i = 1; i < n; ++i) left[i] = left[i - 1] + widths[i - 1];
        for (int32_t i = 1; i < m; ++i) top[i] = top[i - 1] + heights[i - 1];
        // Shifts this small are treated as rounding, so that repeated passes leave settled
        // contents alone; a table 1000 long ignores up to 0.01.
        const float threshold = 0.00001f * std::max(totalW, totalH);
        for (auto& [cell, content] : cells) {
            const auto [col, row] = cell;
            const float cx = table.x + left[col] + widths[col] * 0.5f;
            const float cy = table.y + top[row] + heights[row] * 0.5f;
            const float dx = cx - (content.box.x0 + content.box.x1) * 0.5f;
            const float dy = cy - (content.box.y0 + content.box.y1) * 0.5f;
            if (std::fabs(dx) + std::fabs(dy) <= threshold) continue;
            // One shift for all members of the cell keeps their arrangement relative to each
            // other.
            for (Item* member : content.members) {
                member->x += dx;
                member->y += dy;
            }
        }
    }
}

}  // namespace pinwall
