/*
 * Carries out the window modes through GLFW where it has a call for them and through Xlib on
 * GLFW's own display connection where it does not. Whether a window manager runs decides how far
 * the code goes itself: with one, staying on top and dragging are left to it; without one, the
 * window is raised directly and a drag is refused, so the caller has to follow the pointer. Xlib
 * only queues requests that return nothing, hence the flush after them.
 */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/extensions/shape.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "ui/window_modes.h"

namespace pinwall {

void SetWindowTransparency(GLFWwindow* window, int mode, float opacity) {
    Display* display = glfwGetX11Display();
    if (!window || !display) return;
    const float alpha = std::clamp(opacity, 1.0f / 255.0f, 1.0f);
    // The floor of the clamp turns opacity 0 into 1/255. Only mode 0 rounds up: 0.9995 becomes 1
    // there but stays 0.9995 in mode 1.
    glfwSetWindowOpacity(window, mode == 0 && opacity >= 0.999f ? 1.0f : alpha);
    const Window w = glfwGetX11Window(window);
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase)) return;
    // The input shape is set on every call, so modes 0 and 1 undo an earlier mode 2 without having
    // to remember it.
    if (mode == 2)
        XShapeCombineRectangles(display, w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);  // no input at all
    else
        XShapeCombineMask(display, w, ShapeInput, 0, 0, None, ShapeSet);  // the whole window again
    XFlush(display);
}

bool WindowManagerRunning() {
    Display* display = glfwGetX11Display();
    if (!display) return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Success alone proves nothing: a property that does not exist also gives Success, with a
    // count of 0.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) XFree(data);
    return found;
}

void SetWindowTopmost(GLFWwindow* window, bool topmost) {
    if (!window) return;
    glfwSetWindowAttrib(window, GLFW_FLOATING, topmost ? GLFW_TRUE : GLFW_FALSE);
    Display* display = glfwGetX11Display();
    if (topmost && display && !WindowManagerRunning()) {
        XRaiseWindow(display, glfwGetX11Window(window));
        XFlush(display);
    }
}

bool PointerOnScreen(int& x, int& y, unsigned& buttons) {
    Display* display = glfwGetX11Display();
    if (!display) return false;
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned int mask = 0;
    // False also means that the pointer is on another screen; x and y may have been written by
    // then, while buttons is untouched.
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask)) return false;
    buttons = ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button2Mask) ? 2u : 0u) | ((mask & Button3Mask) ? 4u : 0u);
    return true;
}

bool BeginSystemWindowDrag(GLFWwindow* window, int edges) {
    Display* display = glfwGetX11Display();
    if (!window || !display || !WindowManagerRunning()) return false;
    int x = 0, y = 0;
    unsigned buttons = 0;
    if (!PointerOnScreen(x, y, buttons)) return false;
    // The window manager's directions: 0 top-left, clockwise to 7 left; 8 is a move.
    long direction = 8;
    // Corners are tested before single edges because they hold two bits: top and left (5) would
    // otherwise end as plain top, direction 1.
    const bool left = edges & 1, right = edges & 2, top = edges & 4, bottom = edges & 8;
    if (top && left)
        direction = 0;
    else if (top && right)
        direction = 2;
    else if (bottom && right)
        direction = 4;
    else if (bottom && left)
        direction = 6;
    else if (top)
        direction = 1;
    else if (right)
        direction = 3;
    else if (bottom)
        direction = 5;
    else if (left)
        direction = 7;
    // The button press gave this program the pointer grab. It has to be released first, or the
    // window manager's own grab for the drag would fail.
    XUngrabPointer(display, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = glfwGetX11Window(window);
    e.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = x;
    e.xclient.data.l[1] = y;
    e.xclient.data.l[2] = direction;
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = 1;  // a normal application
    // The message goes to the root window, where the window manager listens with these masks; the
    // window to drag is named inside the event.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display);
    return true;
}

}  // namespace pinwall
