#include "media/video/frame_index.h"

#include <algorithm>
#include <cmath>

namespace pinwall {

int FrameIndexAt(const std::vector<int32_t>& delays, int32_t durationMs, size_t frameTextureCount, double seconds) {
    if (delays.size() < 2 || durationMs < 1 || frameTextureCount + 1 != delays.size()) return 0;
    const double wrapped = std::fmod(seconds * 1000.0, static_cast<double>(durationMs));
    // A time before the start (or not a number) shows the first frame.
    int64_t ms = wrapped >= 0 ? static_cast<int64_t>(wrapped) : 0;
    for (size_t i = 0; i < delays.size(); ++i) {
        if (ms < delays[i]) return static_cast<int>(i);
        ms -= delays[i];
    }
    // Only reached when the duration exceeds the sum of the delays.
    return static_cast<int>(delays.size() - 1);
}

double SecondsToNextFrame(const std::vector<int32_t>& delays, int32_t durationMs, double seconds) {
    if (delays.size() < 2 || durationMs < 1 || !std::isfinite(seconds)) return -1;
    const double wrapped = std::fmod(std::max(0.0, seconds) * 1000.0, static_cast<double>(durationMs));
    // FrameIndexAt counts whole milliseconds: the next frame shows from the boundary's millisecond.
    const double ms = std::floor(wrapped);
    int64_t boundary = 0;
    for (int32_t d : delays) {
        boundary += d;
        if (d > 0 && ms < static_cast<double>(boundary)) break;
    }
    if (ms >= static_cast<double>(boundary)) boundary = durationMs;  // past the delays: the wrap is next
    boundary = std::min<int64_t>(boundary, durationMs);
    return (static_cast<double>(boundary) - wrapped) / 1000.0 + 0.0005;
}

}  // namespace pinwall
