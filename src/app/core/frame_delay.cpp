#include "app/core/frame_delay.h"

#include <cstdlib>

namespace pinwall {

double ParseFrameDelay(std::string_view text) {
    if (text.empty() || text.size() > 4) return 0;
    int ms = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        ms = ms * 10 + (c - '0');
    }
    return ms <= 2000 ? ms / 1000.0 : 0;
}

double FrameDelaySeconds() {
    static const double delay = [] {
        const char* text = std::getenv("PINWALL_FRAME_DELAY_MS");
        return text ? ParseFrameDelay(text) : 0.0;
    }();
    return delay;
}

}  // namespace pinwall
