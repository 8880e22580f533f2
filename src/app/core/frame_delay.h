// A slow machine, for tests: with PINWALL_FRAME_DELAY_MS set in the environment, the frame loop
// waits that long after every frame, so that input sent meanwhile comes in bursts between late
// frames.
#pragma once

#include <string_view>

namespace pinwall {

// The delay in seconds from the variable's text: whole milliseconds, 0 to 2000; 0 for anything else.
double ParseFrameDelay(std::string_view text);
// The environment's delay, read once.
double FrameDelaySeconds();

}  // namespace pinwall
