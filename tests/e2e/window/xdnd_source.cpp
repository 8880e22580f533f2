#include "e2e/window/xdnd_source.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstring>

namespace pinwall::test {

namespace {

void Send(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
}

}  // namespace

bool DropUriList(const std::string& window, int rootX, int rootY, const std::string& list) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Window target = std::stoul(window, nullptr, 0);
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(d, "XdndSelection", False);
    const Atom enter = XInternAtom(d, "XdndEnter", False), position = XInternAtom(d, "XdndPosition", False);
    const Atom status = XInternAtom(d, "XdndStatus", False), drop = XInternAtom(d, "XdndDrop", False);
    const Atom finished = XInternAtom(d, "XdndFinished", False), leave = XInternAtom(d, "XdndLeave", False);
    const Atom copy = XInternAtom(d, "XdndActionCopy", False), uriList = XInternAtom(d, "text/uri-list", False);
    XSetSelectionOwner(d, selection, source, CurrentTime);
    Send(d, target, enter, static_cast<long>(source), 5L << 24, static_cast<long>(uriList), 0, 0);
    Send(d, target, position, static_cast<long>(source), 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
         static_cast<long>(copy));
    bool accepted = false, done = false, dropped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        if (!XPending(d)) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && e.xclient.message_type == status) {
            accepted = (e.xclient.data.l[1] & 1) != 0;
            if (!accepted) break;
            if (!dropped) {
                Send(d, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
                dropped = true;
            }
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            done = true;
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply;
            std::memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = d;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            reply.xselection.property = None;
            if (r.target == uriList) {
                XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                reply.xselection.property = r.property;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        }
    }
    if (!done) Send(d, target, leave, static_cast<long>(source), 0, 0, 0, 0);
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    return done;
}

}  // namespace pinwall::test
