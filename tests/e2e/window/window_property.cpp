#include "e2e/window/window_property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace pinwall::test {

namespace {

Display* TestDisplay() {
    static Display* display = [] {
        // A window that went away meanwhile is an answer (-1), not a reason to end the test program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return XOpenDisplay(nullptr);
    }();
    return display;
}

}  // namespace

long ReadCardinalProperty(const std::string& window, const char* name) {
    // One request reads the property whole (xprop asks twice and trips over a value that changes
    // every frame).
    Display* display = TestDisplay();
    if (!display || window.empty()) return -1;
    const Atom property = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    const Window id = std::strtoul(window.c_str(), nullptr, 10);
    if (XGetWindowProperty(display, id, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1)
        value = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return value;
}

void WriteCardinalProperty(const std::string& window, const char* name, long value) {
    Display* display = TestDisplay();
    if (!display || window.empty()) return;
    const unsigned long cardinal = static_cast<unsigned long>(value);
    XChangeProperty(display, std::strtoul(window.c_str(), nullptr, 10), XInternAtom(display, name, False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&cardinal), 1);
    // Done by the server when this returns: what the window reads after now is the new value.
    XSync(display, False);
}

}  // namespace pinwall::test
