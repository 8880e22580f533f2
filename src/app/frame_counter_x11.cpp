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
namespace {

bool Publishing() {
    static const bool enabled = std::getenv("PINWALL_PUBLISH_FRAMES") != nullptr;
    return enabled;
}

void SetCardinal(Display* display, GLFWwindow* window, Atom property, uint64_t value) {
    const unsigned long cardinal = static_cast<unsigned long>(value);
    XChangeProperty(display, glfwGetX11Window(window), property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&cardinal), 1);
    XFlush(display);
}

}  // namespace

void PublishFrameCount(GLFWwindow* window, uint64_t frames) {
    if (!Publishing() || !window) return;
    Display* display = glfwGetX11Display();
    if (!display) return;
    static const Atom property = XInternAtom(display, "PINWALL_FRAMES", False);
    SetCardinal(display, window, property, frames);
}

void PublishSettled(GLFWwindow* window, uint64_t frames) {
    static uint64_t published = 0;
    if (!Publishing() || !window || frames == published) return;
    Display* display = glfwGetX11Display();
    if (!display || XPending(display) > 0) return;
    static const Atom property = XInternAtom(display, "PINWALL_SETTLED", False);
    SetCardinal(display, window, property, frames);
    published = frames;
}

}  // namespace pinwall
