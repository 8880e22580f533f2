// Which item a click touches: the hit test of one item and the pick order of the board.
#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "board/item.h"
#include "board/stroke_data.h"

namespace pinwall {

namespace {

// Projects p onto the line and clamps t to the segment's ends. For a (0, 0), b (10, 0) and p (13,
// 4), t is cut from 1.3 to 1 and the distance is 5. Coinciding ends give t = 0, the distance to a.
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    float t = len2 > 0 ? Dot(p - a, ab) / len2 : 0.0f;
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    return Length(p - (a + ab * t));
}

// Only the lines count, so a click inside a cell misses the table. lx and ly are distances from
// the centre along the table's own axes, so one comparison covers both opposite borders.
bool HitsTableLines(const Item& table, Vec2 p, float lx, float ly, float tolerance) {
    const float reach = tolerance + table.lineWidth * 0.5f;
    if (std::fabs(lx - table.w * 0.5f) <= reach || std::fabs(ly - table.h * 0.5f) <= reach) return true;
    const Vec2 l = BoardToLocal(table, p);
    // Dividers are fractions of the table's size; scaling by w turns the gap into board units to
    // compare with reach.
    for (float a : table.columns)
        if (table.w * std::fabs(l.x - a) <= reach) return true;
    for (float b : table.rows)
        if (table.h * std::fabs(l.y - b) <= reach) return true;
    return false;
}

// The caller must have checked that strokes is not null.
bool HitsStroke(const Item& drawing, Vec2 p, float tolerance) {
    const StrokeData& stroke = *drawing.strokes;
    if (stroke.points.empty()) return false;
    const float reach = tolerance + StrokeScale(drawing) * 0.5f;
    auto toBoard = [&](Vec2 q) {
        // Mirrored about the middle of the unit box before the item's placement is applied: 0.2
        // becomes 0.8.
        if (drawing.flipX) q.x = 1 - q.x;
        if (drawing.flipY) q.y = 1 - q.y;
        return LocalToBoard(drawing, q);
    };
    Vec2 previous = toBoard(stroke.points[0]);
    if (stroke.points.size() == 1) return Length(p - previous) <= reach;
    for (size_t i = 1; i < stroke.points.size(); ++i) {
        const Vec2 next = toBoard(stroke.points[i]);
        if (DistanceToSegment(p, previous, next) <= reach) return true;
        previous = next;
    }
    return false;
}

}  // namespace

bool HitTest(const Item& item, Vec2 p, float tolerance) {
    const float c = std::cos(item.rotation), s = std::sin(item.rotation);
    const Vec2 d = p - ItemCentre(item);
    // Turns the offset back by the item's rotation, so the box test is upright. For a 100 x 20
    // item at a quarter turn, a point 40 below the centre gives lx 40 and ly 0, a hit.
    const float lx = std::fabs(d.x * c + d.y * s);
    const float ly = std::fabs(-d.x * s + d.y * c);
    if (lx > item.w * 0.5f + tolerance || ly > item.h * 0.5f + tolerance) return false;
    if (item.kind == ItemKind::Table) return HitsTableLines(item, p, lx, ly, tolerance);
    if (item.kind == ItemKind::Drawing && item.strokes) return HitsStroke(item, p, tolerance);
    return true;
}

bool InGroupTitleBand(const Item& g, Vec2 p) {
    return p.x >= g.x && p.x <= g.x + g.w && p.y >= g.y && p.y <= g.y + std::min(g.h, 2.05f * g.fontSize);
}

Item* Board::Pick(Vec2 p, float tolerance) {
    // Each pass searches from the top down. Items are drawn in z-order with all their marks, so what
    // is hit is what shows at the point: a stroke (with the tolerance) or a box; then the groups'
    // title bands, before any frame; tables and group frames, which lie behind everything, come last.
    auto pass = [&](auto wanted, float t) -> Item* {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            Item& item = **it;
            const bool stroked = item.kind == ItemKind::Drawing || item.kind == ItemKind::Table;
            if (!item.hidden && wanted(item.kind) && HitTest(item, p, stroked ? t : 0)) return &item;
        }
        return nullptr;
    };
    if (Item* hit = pass(
            [](uint8_t k) {
                return k == ItemKind::Drawing || k == ItemKind::Palette || k == ItemKind::Picture ||
                       k == ItemKind::Model || k == ItemKind::Note || k == ItemKind::Video;
            },
            tolerance))
        return hit;
    // A group's title band lies over the frames of the groups around it: where rows grouped one
    // under the other reach over each other, a click on a title picks its own group. An unnamed
    // group shows no title.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Item& g = **it;
        if (g.kind == ItemKind::Group && !g.hidden && !g.name.empty() && InGroupTitleBand(g, p)) return &g;
    }
    if (Item* hit = pass([](uint8_t k) { return k == ItemKind::Table; }, tolerance)) return hit;
    return pass([](uint8_t k) { return k == ItemKind::Group; }, 0);
}

}  // namespace pinwall
