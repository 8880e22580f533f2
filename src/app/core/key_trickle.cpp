#include "app/core/key_trickle.h"

namespace pinwall {
namespace {

constexpr int kRelease = 0;
constexpr int kPress = 1;

// Hands the event on unless it is a release that would come before a frame sees a press.
bool Pass(KeyTrickle& t, const KeyEvent& e) {
    if (e.action == kRelease && t.pressedSinceFrame) return false;
    if (e.action == kPress) t.pressedSinceFrame = true;
    return true;
}

}  // namespace

bool AdmitKeyEvent(KeyTrickle& t, const KeyEvent& e, bool holdBack) {
    if (holdBack || !t.waiting.empty() || !Pass(t, e)) {
        t.waiting.push_back(e);
        return false;
    }
    return true;
}

std::vector<KeyEvent> TakeKeyEventsForFrame(KeyTrickle& t, uint64_t before) {
    t.pressedSinceFrame = false;
    std::vector<KeyEvent> out;
    while (!t.waiting.empty() && t.waiting.front().seq < before && Pass(t, t.waiting.front())) {
        out.push_back(t.waiting.front());
        t.waiting.pop_front();
    }
    return out;
}

}  // namespace pinwall
