#include "app/core/mouse_trickle.h"

#include <algorithm>

namespace pinwall {

void AdmitMouseEvent(MouseTrickle& trickle, const MouseButtonEvent& event) {
    if (event.button < 0 || event.button >= kTrickledButtons) return;
    MouseButtonEvent e = event;
    e.seq = trickle.nextSeq++;
    trickle.waiting.push_back(e);
}

void AdmitPointerMotion(MouseTrickle& trickle, Vec2 position) {
    constexpr size_t kMotionCap = 8192;
    if (trickle.motion.size() >= kMotionCap) trickle.motion.pop_front();
    trickle.motion.push_back({position, trickle.nextSeq++});
}

MouseFrame TakeMouseFrame(MouseTrickle& trickle, uint64_t before) {
    bool changed[kTrickledButtons] = {};
    MouseFrame frame;
    std::vector<MouseButtonEvent> leftChanges;  // the left button's changes taken, in order
    bool leftDown = trickle.down[0];
    while (!trickle.waiting.empty()) {
        const MouseButtonEvent& e = trickle.waiting.front();
        if (changed[e.button] || e.seq >= before) break;
        // A repeated press or release (a lost event of the window system) changes nothing.
        if (trickle.down[e.button] != e.pressed) {
            changed[e.button] = true;
            trickle.down[e.button] = e.pressed;
            frame.moved = true;
            frame.position = e.position;
            if (e.button == 0) leftChanges.push_back(e);
            if (e.pressed) {
                frame.pressed[e.button] = true;
                const Vec2 d{e.position.x - trickle.pressAt[e.button].x, e.position.y - trickle.pressAt[e.button].y};
                const bool twice = e.time - trickle.pressTime[e.button] < kDoubleClickSeconds &&
                                   d.x * d.x + d.y * d.y < kDoubleClickDistance * kDoubleClickDistance;
                frame.doubleClicked[e.button] = twice;
                // A third quick press begins anew.
                trickle.pressTime[e.button] = twice ? -1e9 : e.time;
                trickle.pressAt[e.button] = e.position;
            }
        }
        trickle.waiting.pop_front();
    }
    // Motion up to the first change left waiting belongs to this frame.
    const uint64_t limit = std::min(before, trickle.waiting.empty() ? UINT64_MAX : trickle.waiting.front().seq);
    size_t next = 0;
    while (!trickle.motion.empty() && trickle.motion.front().seq < limit) {
        const PointerMotion m = trickle.motion.front();
        trickle.motion.pop_front();
        while (next < leftChanges.size() && leftChanges[next].seq < m.seq) leftDown = leftChanges[next++].pressed;
        if (leftDown) frame.leftDragMotion.push_back(m.position);
    }
    for (int b = 0; b < kTrickledButtons; ++b) frame.down[b] = trickle.down[b];
    return frame;
}

}  // namespace pinwall
