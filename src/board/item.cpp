/*
 * Builds notes, palettes and tables as plain records, and maps points between the board and an
 * item's own 0..1 space. LocalToBoard and BoardToLocal undo each other while both sides are
 * positive: ItemBounds sends the four corners out through the first, and TableCellAt brings a
 * board point in through the second. The crop and stroke helpers derive values from stored fields
 * without changing the item.
 */
#include "board/item.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "board/stroke_data.h"

namespace pinwall {

Item MakeNote(std::string text, Vec2 position, float fontSize) {
    Item item;
    item.kind = ItemKind::Note;
    item.name = "Note";
    item.text = std::move(text);
    item.x = position.x;
    item.y = position.y;
    item.fontSize = fontSize;
    return item;
}

Item MakePalette(uint64_t targetId, std::vector<Rgba> colours) {
    Item item;
    item.kind = ItemKind::Palette;
    item.name = "Palette";
    item.attachedTo = targetId;
    item.colours = std::move(colours);
    // A placeholder size; LayOutPalettes works out the real one from the colour count.
    item.w = item.h = 1;
    return item;
}

Item MakeTable(Rect rect, int rowCount, int columnCount, Rgba colour, float lineWidth) {
    Item item;
    item.kind = ItemKind::Table;
    item.name = "Table";
    item.x = rect.x0;
    item.y = rect.y0;
    item.w = rect.Width();
    item.h = rect.Height();
    // Only inner splits are stored: 4 columns give 0.25, 0.5 and 0.75, while a count of 1 or less
    // gives none, which means a single span.
    for (int i = 1; i < columnCount; ++i)
        item.columns.push_back(static_cast<float>(i) / static_cast<float>(columnCount));
    for (int i = 1; i < rowCount; ++i) item.rows.push_back(static_cast<float>(i) / static_cast<float>(rowCount));
    item.lineColour = colour;
    item.lineWidth = lineWidth;
    item.cornerRadius = 4 * lineWidth;
    return item;
}

Vec2 LocalToBoard(const Item& item, Vec2 local) {
    const float c = std::cos(item.rotation), s = std::sin(item.rotation);
    // Offsets are taken from the centre because the item turns about it. On an item 200 wide
    // turned by 90 degrees, local (1, 0.5) gives dx = 100, dy = 0 and lands 100 below the centre.
    const float dx = (local.x - 0.5f) * item.w, dy = (local.y - 0.5f) * item.h;
    return ItemCentre(item) + Vec2{c * dx - s * dy, s * dx + c * dy};
}

Vec2 BoardToLocal(const Item& item, Vec2 p) {
    const float c = std::cos(item.rotation), s = std::sin(item.rotation);
    const Vec2 d = p - ItemCentre(item);
    // A degenerate side has no extent to measure against: the point sits on its middle.
    const float u = item.w > 0 ? (d.x * c + d.y * s) / item.w + 0.5f : 0.5f;
    const float v = item.h > 0 ? (-d.x * s + d.y * c) / item.h + 0.5f : 0.5f;
    return {u, v};
}

Rect ItemBounds(const Item& item) {
    const Vec2 corners[4] = {LocalToBoard(item, {0, 0}), LocalToBoard(item, {1, 0}), LocalToBoard(item, {1, 1}),
                             LocalToBoard(item, {0, 1})};
    // Starts from a real corner, since a default box could wrongly take in the board's origin.
    Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2& p : corners) {
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

UvRect VisibleUv(const Item& item) {
    UvRect uv = item.uv;
    // A flip is expressed by reversed ends, so uMin may exceed uMax in the result; passing it
    // through RepairCrop would lose the flip.
    if (item.flipX) std::swap(uv.uMin, uv.uMax);
    if (item.flipY) std::swap(uv.vMin, uv.vMax);
    return uv;
}

UvRect RepairCrop(UvRect uv) {
    constexpr float kLeastSpan = 1e-6f;
    // This test comes first because NaN would slip through both the swaps and the clamp.
    for (float v : {uv.uMin, uv.vMin, uv.uMax, uv.vMax})
        if (!std::isfinite(v)) return UvRect{};
    if (uv.uMin > uv.uMax) std::swap(uv.uMin, uv.uMax);
    if (uv.vMin > uv.vMax) std::swap(uv.vMin, uv.vMax);
    for (float* v : {&uv.uMin, &uv.vMin, &uv.uMax, &uv.vMax}) *v = std::clamp(*v, 0.0f, 1.0f);
    // A crop wholly outside the picture, such as 1.2..1.5, has been clamped to 1..1 and is caught
    // here.
    if (!(uv.uMax - uv.uMin > kLeastSpan) || !(uv.vMax - uv.vMin > kLeastSpan)) return UvRect{};
    return uv;
}

float StrokeWidthScale(const Item& item) {
    if (!item.strokes) return 1.0f;
    const StrokeData& s = *item.strokes;
    const float rx = s.refWidth > 0 ? item.w / s.refWidth : 1.0f;
    const float ry = s.refHeight > 0 ? item.h / s.refHeight : 1.0f;
    // Twice the width at the same height gives sqrt(2), about 1.41. The floor keeps a negative
    // product out of the root.
    return std::sqrt(std::max(1e-6f, rx * ry));
}

float StrokeScale(const Item& item) { return item.strokes ? StrokeWidthScale(item) * item.strokes->width : 1.0f; }

std::optional<TableCell> TableCellAt(const Item& table, Vec2 p) {
    const Vec2 l = BoardToLocal(table, p);
    if (!(l.x >= 0 && l.x <= 1 && l.y >= 0 && l.y <= 1)) return std::nullopt;
    TableCell cell;
    // The number of splits at or before the point is the column index, so a point exactly on a
    // split belongs to the cell after it.
    cell.column = static_cast<int32_t>(
        std::count_if(table.columns.begin(), table.columns.end(), [&](float a) { return a <= l.x; }));
    cell.row =
        static_cast<int32_t>(std::count_if(table.rows.begin(), table.rows.end(), [&](float b) { return b <= l.y; }));
    return cell;
}

bool IsCommentNote(const Item& item) { return item.kind == ItemKind::Note && item.mark != nullptr; }

}  // namespace pinwall
