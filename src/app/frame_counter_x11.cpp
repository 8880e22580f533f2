// With PINWALL_PUBLISH_FRAMES set in the environment, the window carries the number of frames drawn
// so far in its X property PINWALL_FRAMES (read by window tests: "the loop keeps drawing" is then a
// count of frames, not a guess from CPU time), and in PINWALL_SETTLED the count at which it last went
// to wait for input with nothing left to do and no event queued ("what was sent has been handled
// and drawn" is then a comparison of the two). A test that has sent input then sets PINWALL_PING on
// the window to a new number; the program reads it back as it goes to wait and shows it, with the
// settled count, in PINWALL_SETTLED_PING: since the X server delivers events in order, every event
// sent before the ping is in the queue by the time the reply comes, so a settled count shown with
// that ping has seen them all.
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

// The CARDINAL property of the window, -1 when it has none (a round trip to the server).
long GetCardinal(Display* display, GLFWwindow* window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display, glfwGetX11Window(window), property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        value = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return value;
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
    static long answered = -1;
    if (!Publishing() || !window) return;
    Display* display = glfwGetX11Display();
    if (!display) return;
    static const Atom ping = XInternAtom(display, "PINWALL_PING", False);
    static const Atom settled = XInternAtom(display, "PINWALL_SETTLED", False);
    static const Atom settledPing = XInternAtom(display, "PINWALL_SETTLED_PING", False);
    // Read before looking at the queue: the reply comes after every event sent before the ping.
    const long asked = GetCardinal(display, window, ping);
    if (frames == published && asked == answered) return;
    if (XPending(display) > 0) return;
    // The count first: a test that sees the ping answered then reads a count at least this new.
    SetCardinal(display, window, settled, frames);
    SetCardinal(display, window, settledPing, static_cast<uint64_t>(asked < 0 ? 0 : asked));
    published = frames;
    answered = asked;
}

}  // namespace pinwall
