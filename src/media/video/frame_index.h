// GIF playback timing: which frame an animated picture shows at a given time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pinwall {

// The frame to show (0 = the first) at the given time in seconds. The first frame unless the
// picture is animated (two or more delays, duration at least 1 ms) and has one frame texture for
// every frame after the first. Otherwise the time is taken modulo the duration and the delays are
// walked from the first frame until the time left is below the frame's delay.
int FrameIndexAt(const std::vector<int32_t>& delays, int32_t durationMs, size_t frameTextureCount, double seconds);

// Seconds from `seconds` until FrameIndexAt shows another frame (a little past the boundary, so
// that a frame drawn then shows the new one); negative for a picture that does not animate.
double SecondsToNextFrame(const std::vector<int32_t>& delays, int32_t durationMs, double seconds);

}  // namespace pinwall
