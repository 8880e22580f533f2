/*
 * Board windows find each other through the X server: one writes its socket path as a property on
 * its own window, and another reads it back from the window under a screen point. The lookup goes
 * through the root window's children from the top, stops at the first that holds the point and
 * searches inside it for the mark. The window found there can then be handed on to be raised.
 * Requests on other programs' windows run under a trap that swallows X errors, so failure shows in
 * the return values.
 */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <vector>

#include "ui/board_windows.h"

namespace pinwall {
namespace {

constexpr const char* kSocketProperty = "PINWALL_BOARD_SOCKET";
constexpr long kMaxPropertyLongs = 1024;  // 4 KiB: longer paths are not ours

// Other programs' windows may vanish between two requests; an X error must not end the program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The handler is process-wide, so the trap is kept to one function's scope. Both XSync calls
// matter: the first lets errors of earlier requests reach the old handler, the last collects
// errors of the trapped requests before that handler returns.
struct ErrorTrap {
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
    explicit ErrorTrap(Display* d) : display(d) {
        XSync(display, False);
        previous = XSetErrorHandler(IgnoreXError);
    }
    ~ErrorTrap() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
};

std::optional<std::string> SocketOf(Display* display, Window window) {
    const Atom property = XInternAtom(display, kSocketProperty, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A nonzero "after" means the property was longer than the limit: 4097 bytes would leave 1
    // unread, and the path is refused rather than cut short. The type is not checked, but the
    // format must be 8-bit.
    if (XGetWindowProperty(display, window, property, 0, kMaxPropertyLongs, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
        return std::nullopt;
    std::optional<std::string> path;
    if (data && format == 8 && after == 0 && count > 1) {
        std::string text(reinterpret_cast<const char*>(data), count);
        // An absolute path is required, and an embedded zero byte is refused because it would end
        // the path early as a C string.
        if (text[0] == '/' && text.find('\0') == std::string::npos) path = std::move(text);
    }
    if (data) XFree(data);
    return path;
}

// The mark sits on the program's own window, which a window manager puts inside a frame of its
// own: look a few levels down.
std::optional<BoardWindowRef> MarkedWithin(Display* display, Window window, int depth) {
    // The window itself is tried before its children, so the outermost mark wins. With depth 3 the
    // search covers the window and three levels below it.
    if (auto path = SocketOf(display, window)) return BoardWindowRef{window, *path};
    if (depth == 0) return std::nullopt;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
    std::optional<BoardWindowRef> found;
    for (unsigned int i = count; i-- > 0 && !found;) found = MarkedWithin(display, children[i], depth - 1);
    if (children) XFree(children);
    return found;
}

}  // namespace

bool MarkBoardWindow(GLFWwindow* window, const std::string& socketPath) {
    Display* display = glfwGetX11Display();
    if (!window || !display) return false;
    const Atom property = XInternAtom(display, kSocketProperty, False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, glfwGetX11Window(window), property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(socketPath.data()), static_cast<int>(socketPath.size()));
    // Without the flush the request could wait in Xlib's buffer, and other windows would not see
    // the mark yet.
    XFlush(display);
    return true;
}

std::optional<BoardWindowRef> BoardWindowAt(GLFWwindow* own, int screenX, int screenY) {
    Display* display = glfwGetX11Display();
    if (!own || !display) return std::nullopt;
    ErrorTrap trap(display);
    const Window ownWindow = glfwGetX11Window(own);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return std::nullopt;
    std::optional<BoardWindowRef> found;
    // Children come bottom first: the first one from the top that holds the point is the one seen.
    for (unsigned int i = count; i-- > 0;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || a.c_class == InputOnly)
            continue;
        // The position is the outer corner of the border, so both borders count towards the size:
        // x 100, width 200 and border 1 give 202, which covers 100 to 301.
        const int w = a.width + 2 * a.border_width, h = a.height + 2 * a.border_width;
        if (screenX < a.x || screenY < a.y || screenX >= a.x + w || screenY >= a.y + h) continue;
        found = MarkedWithin(display, children[i], 3);
        if (found && found->window == ownWindow) found.reset();
        // The search ends here even without a mark, since a board window further down is covered
        // at this point.
        break;
    }
    if (children) XFree(children);
    return found;
}

void BringToFront(GLFWwindow* own, const BoardWindowRef& target) {
    Display* display = glfwGetX11Display();
    if (!own || !display || !target.window) return;
    ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    // A window manager announces itself on the root window; ask it to activate the window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool managed = false;
    // A property that is missing or of another type gives a count of 0, which leaves "managed"
    // false.
    if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1)
        managed = true;
    if (data) XFree(data);
    if (managed) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target.window;
        e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // asked for by the user, through a pager-like tool
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XMapRaised(display, target.window);
        // Focusing a window that is not viewable yet is an X error, which the trap absorbs.
        XSetInputFocus(display, target.window, RevertToParent, CurrentTime);
    }
    XFlush(display);
}

}  // namespace pinwall
