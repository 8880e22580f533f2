#include "board/camera.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace pinwall {

float ClampZoom(float zoom) {
    // Tested first because clamp would let NaN through; infinity also becomes 1, not the maximum.
    if (!std::isfinite(zoom)) return 1.0f;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

Vec2 CameraToWindow(const Camera& c, Vec2 p) {
    // With camera x 100, zoom 2 and a viewport 800 wide, board x 150 lands at 50 * 2 + 400 = 500.
    return {(p.x - c.x) * c.zoom + c.viewW * 0.5f, (p.y - c.y) * c.zoom + c.viewH * 0.5f};
}

Vec2 CameraToBoard(const Camera& c, Vec2 s) {
    return {(s.x - c.viewW * 0.5f) / c.zoom + c.x, (s.y - c.viewH * 0.5f) / c.zoom + c.y};
}

bool ItemOnScreen(const Item& item, const Camera& c, float margin) {
    const Rect b = ItemBounds(item);
    const Vec2 a = CameraToWindow(c, {b.x0, b.y0}), z = CameraToWindow(c, {b.x1, b.y1});
    // Bounds that just touch the grown viewport count as on screen.
    return !(z.x < -margin || z.y < -margin || a.x > c.viewW + margin || a.y > c.viewH + margin);
}

void ZoomAt(Camera& c, Vec2 a, float newZoom) {
    const float oldZoom = c.zoom;
    newZoom = ClampZoom(newZoom);
    const float dx = a.x - c.viewW * 0.5f, dy = a.y - c.viewH * 0.5f;
    // The board point under a is c.x + dx / zoom, so the centre shifts by the difference of the
    // two quotients: dx 100 going from zoom 1 to 2 moves it by 100 - 50 = 50.
    c.x += dx / oldZoom - dx / newZoom;
    c.y += dy / oldZoom - dy / newZoom;
    c.zoom = newZoom;
}

void Pan(Camera& c, Vec2 d) {
    c.x -= d.x / c.zoom;
    c.y -= d.y / c.zoom;
}

bool FitRect(Camera& c, Rect r, float margin, ViewInsets clear) {
    const float w = r.Width(), h = r.Height();
    // Written so that NaN sides count as empty too.
    if (!(w > 0) || !(h > 0)) return false;
    const float top = std::clamp(clear.top, 0.0f, c.viewH * 0.5f), left = std::clamp(clear.left, 0.0f, c.viewW * 0.5f);
    const float usableW = std::max(50.0f, c.viewW - left - 2 * margin);
    const float usableH = std::max(50.0f, c.viewH - top - 2 * margin);
    c.zoom = ClampZoom(std::min(usableW / w, usableH / h));
    // The rectangle's centre goes to the centre of the free part, half the insets off the window's.
    c.x = (r.x0 + r.x1) * 0.5f - 0.5f * left / c.zoom;
    c.y = (r.y0 + r.y1) * 0.5f - 0.5f * top / c.zoom;
    return true;
}

// The camera itself does not move until AdvanceFlight. Starting during another flight replaces it,
// from wherever the camera is now.
void StartFlight(CameraFlight& f, const Camera& c, float x, float y, float zoom) {
    f.fromX = c.x;
    f.fromY = c.y;
    // Clamped so the geometric zoom blend always has a positive start.
    f.fromZoom = ClampZoom(c.zoom);
    f.toX = x;
    f.toY = y;
    f.toZoom = ClampZoom(zoom);
    f.t = 0;
    f.active = true;
}

void AdvanceFlight(CameraFlight& f, Camera& c, float dt) {
    if (!f.active) return;
    f.t = std::min(1.0f, f.t + dt / kFlightSeconds);
    if (f.t >= 1.0f) {
        c.x = f.toX;
        c.y = f.toY;
        c.zoom = f.toZoom;
        f.t = 1.0f;
        f.active = false;
        return;
    }
    const float s = f.t * f.t * (3 - 2 * f.t);
    // Computed from the stored ends, not from the current camera, so a pan made during the flight
    // is overwritten by the next step.
    c.x = f.fromX + (f.toX - f.fromX) * s;
    c.y = f.fromY + (f.toY - f.fromY) * s;
    // Halfway in eased time, a flight from zoom 1 to 4 is at 2, not 2.5.
    c.zoom = f.fromZoom * std::pow(f.toZoom / f.fromZoom, s);
}

void CancelFlight(CameraFlight& f) { f.active = false; }

Camera FlyToItemTarget(const Camera& camera, const Item& item, float uiScale, ViewInsets clear) {
    Camera target = camera;
    FitRect(target, ItemBounds(item), 48 * uiScale, clear);
    return target;
}

std::string ItemLabel(const std::string& name) { return name.empty() ? std::string("Group") : name; }

std::vector<uint64_t> GroupReadingOrder(const Board& board) {
    std::unordered_set<uint64_t> withVisibleMember;
    for (const auto& item : board.items)
        if (item->parent != 0 && !item->hidden) withVisibleMember.insert(item->parent);

    struct Entry {
        uint64_t id;
        Rect box;
    };
    std::vector<Entry> groups;
    for (const auto& item : board.items)
        if (item->kind == ItemKind::Group && withVisibleMember.count(item->id))
            groups.push_back({item->id, ItemBounds(*item)});
    std::stable_sort(groups.begin(), groups.end(), [](const Entry& a, const Entry& b) { return a.box.y0 < b.box.y0; });

    std::vector<uint64_t> order;
    order.reserve(groups.size());
    size_t rowStart = 0;
    auto closeRow = [&](size_t end) {
        std::stable_sort(groups.begin() + static_cast<std::ptrdiff_t>(rowStart),
                         groups.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Entry& a, const Entry& b) { return a.box.x0 < b.box.x0; });
        for (size_t i = rowStart; i < end; ++i) order.push_back(groups[i].id);
        rowStart = end;
    };
    for (size_t i = 1; i < groups.size(); ++i) {
        const Rect& first = groups[rowStart].box;
        const Rect& g = groups[i].box;
        const float overlap = std::min(first.y1, g.y1) - std::max(first.y0, g.y0);
        // Each group is compared with the topmost of its row, not its neighbour, so a staircase of
        // groups does not chain into one row. With heights of 100 and the first at 0..100, a group
        // at 50..150 overlaps by 50 and stays; one at 70..170 overlaps by 30 and opens a new row.
        if (!(overlap > 0.4f * std::min(first.Height(), g.Height()))) closeRow(i);
    }
    // The loop closes a row only when the next one begins, so the last is closed here.
    if (!groups.empty()) closeRow(groups.size());
    return order;
}

int NextGroupIndex(const std::vector<uint64_t>& order, uint64_t lastGroupId, int direction) {
    const int n = static_cast<int>(order.size());
    if (n == 0) return -1;
    const auto it = std::find(order.begin(), order.end(), lastGroupId);
    if (it == order.end()) return direction > 0 ? 0 : n - 1;
    const int p = static_cast<int>(it - order.begin());
    // The remainder of a negative number is negative in C++: from 0 back by 1 with n = 3 gives -1,
    // then + 3 gives 2.
    return ((p + direction) % n + n) % n;
}

std::string GroupLabel(const std::string& name, int index1Based, int count) {
    return ItemLabel(name) + "   " + std::to_string(index1Based) + " / " + std::to_string(count);
}

}  // namespace pinwall
