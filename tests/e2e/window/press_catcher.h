// A plain X window of the test's own under the program's window, for telling whether clicks went
// through to it.
#pragma once

#include <X11/Xlib.h>

namespace pinwall::test {

// A plain X window of the test's own that counts the presses it gets.
struct Catcher {
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;
    Catcher(int x, int y, int w, int h) {
        if (!display) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, w, h, 0, 0, 0xffffff);
        XSelectInput(display, window, ButtonPressMask);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~Catcher() {
        if (display) XCloseDisplay(display);
    }
    int Presses() {
        int n = 0;
        XSync(display, False);
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == ButtonPress) ++n;
        }
        return n;
    }
};

}  // namespace pinwall::test
