#pragma once

#include <cstdint>

struct GLFWwindow;

namespace pinwall {

// Shows the count of frames drawn on the window when PINWALL_PUBLISH_FRAMES is set (for tests).
void PublishFrameCount(GLFWwindow* window, uint64_t frames);
// Shows the count of frames drawn when the program goes to wait for input with nothing left to do
// and no event queued (for tests, with PINWALL_PUBLISH_FRAMES set).
void PublishSettled(GLFWwindow* window, uint64_t frames);

}  // namespace pinwall
