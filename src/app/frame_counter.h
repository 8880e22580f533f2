#pragma once

#include <cstdint>

struct GLFWwindow;

namespace pinwall {

// Shows the count of frames drawn on the window when PINWALL_PUBLISH_FRAMES is set (for tests).
void PublishFrameCount(GLFWwindow* window, uint64_t frames);

}  // namespace pinwall
