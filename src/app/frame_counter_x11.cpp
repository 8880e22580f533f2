// With PINWALL_PUBLISH_FRAMES set in the environment, the window carries the number of frames drawn
// so far in its X property PINWALL_FRAMES (read by window tests: "the loop keeps drawing" is then a
// count of frames, not a guess from CPU time), and in PINWALL_SETTLED the count at which it last went
// to wait for input with nothing left to do and no event queued ("what was sent has been handled
// and drawn" is then a comparison of the two).
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "app/frame_counter.h"

namespace pinwall {

void PublishFrameCount(GLFWwindow* window, uint64_t frames) {
    static const bool enabled = std::getenv("PINWALL_PUBLISH_FRAMES") != nullptr;
    if (!enabled || !window) return;
    Display* display = glfwGetX11Display();
    if (!display) return;
    static const Atom property = XInternAtom(display, "PINWALL_FRAMES", False);
    const unsigned long value = static_cast<unsigned long>(frames);
    XChangeProperty(display, glfwGetX11Window(window), property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XFlush(display);
}

void PublishSettled(GLFWwindow* window, uint64_t frames) {
    static const bool enabled = std::getenv("PINWALL_PUBLISH_FRAMES") != nullptr;
    static uint64_t published = 0;
    if (!enabled || !window || frames == published) return;
    Display* display = glfwGetX11Display();
    if (!display || XPending(display) > 0) return;
    static const Atom property = XInternAtom(display, "PINWALL_SETTLED", False);
    const unsigned long value = static_cast<unsigned long>(frames);
    XChangeProperty(display, glfwGetX11Window(window), property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XFlush(display);
    published = frames;
}

}  // namespace pinwall
