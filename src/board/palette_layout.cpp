// Sizes every palette from its colour count and places attached palettes beside their target.
#include <algorithm>
#include <cmath>

#include <unordered_set>

#include "board/board.h"
#include "board/board_limits.h"

namespace pinwall {

Rect PaletteSwatch(const Item& palette, int index, float gapFraction) {
    const float e = std::max(0.001f, palette.swatchSize);
    const float f = e * gapFraction;
    const int rows = std::max(1, palette.paletteRows);
    const int column = index / rows, row = index % rows;  // swatches fill a column, then the next
    const float x = palette.x + f + static_cast<float>(column) * (e + f);
    const float y = palette.y + f + static_cast<float>(row) * (e + f);
    return {x, y, x + e, y + e};
}

void Board::LayOutPalettes() {
    const float sizeFraction = paletteSize;
    const float gapFraction = paletteGap;
    const int32_t fixedColumns = paletteColumns;
    std::unordered_set<uint64_t> empty;
    for (auto& p : items) {
        Item& palette = *p;
        if (palette.kind != ItemKind::Palette) continue;
        // A palette without colours has nothing to lay out; it goes at the end of the pass.
        if (palette.colours.empty()) {
            empty.insert(palette.id);
            continue;
        }
        const Item* target = nullptr;
        if (palette.attachedTo != 0) {
            target = Find(palette.attachedTo);
            if (!target || target->kind == ItemKind::Palette) {
                palette.attachedTo = 0;
                target = nullptr;
            }
        }
        if (target) {
            palette.parent = target->parent;
            palette.cellColumn = target->cellColumn;
            palette.cellRow = target->cellRow;
            const float side = std::max(0.001f, std::min(2 * std::fabs(target->w), std::fabs(target->h)));
            palette.swatchSize = std::max(0.001f, side * sizeFraction * palette.paletteScale);
        }
        const float e = std::max(0.001f, palette.swatchSize);
        const float f = e * gapFraction;
        const int64_t n = static_cast<int64_t>(palette.colours.size());

        // Swatches per column. Worked out in double and capped at the colour count (which
        // changes nothing below: R is N whenever L >= N) so a huge target cannot overflow.
        double perColumn;
        if (fixedColumns > 0)
            perColumn = std::ceil(static_cast<double>(n) / fixedColumns);
        else if (target)
            perColumn = std::floor((std::fabs(target->h) - f) / static_cast<double>(e + f));
        else
            perColumn = 6;
        if (!(perColumn >= 1)) perColumn = 1;
        const int64_t l = static_cast<int64_t>(std::min(perColumn, static_cast<double>(n)));

        const int64_t r = n < l ? n : l;
        const int64_t c = (n + r - 1) / r;
        palette.paletteRows = static_cast<int32_t>(r);
        palette.w =
            ClampFinite(static_cast<float>(c - 1) * f + static_cast<float>(c) * e + 2 * f, kBoardCoordinateLimit);
        palette.h =
            ClampFinite(static_cast<float>(r - 1) * f + static_cast<float>(r) * e + 2 * f, kBoardCoordinateLimit);
        palette.rotation = 0;
        palette.flipX = palette.flipY = false;
        if (target) {
            const Vec2 corner = LocalToBoard(*target, {palette.attachU, palette.attachV});
            palette.x = ClampFinite(corner.x, kBoardCoordinateLimit);
            palette.y = ClampFinite(corner.y, kBoardCoordinateLimit);
        }
    }
    EraseAll(std::move(empty));
}

}  // namespace pinwall
