#include "e2e/window/xdnd_source.h"

#include <poll.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>

namespace pinwall::test {

namespace {

// The message goes to `to` (the target or its proxy) and names the target.
void Send(Display* d, Window to, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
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
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

// The window's XdndProxy when the proxy names itself as one, as the protocol asks; else none.
Window ProxyOf(Display* d, Window window) {
    const Atom property = XInternAtom(d, "XdndProxy", False);
    const auto read = [&](Window w) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window found = None;
        if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            data && type == XA_WINDOW && format == 32 && count == 1)
            found = static_cast<Window>(*reinterpret_cast<const long*>(data));
        if (data) XFree(data);
        return found;
    };
    const Window proxy = read(window);
    return proxy != None && read(proxy) == proxy ? proxy : None;
}

}  // namespace

bool DropOffers(const std::string& window, int rootX, int rootY, const std::vector<DragOffer>& offers) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Window target = std::stoul(window, nullptr, 0);
    const Window proxy = ProxyOf(d, target);
    const Window to = proxy != None ? proxy : target;
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(d, "XdndSelection", False);
    const Atom enter = XInternAtom(d, "XdndEnter", False), position = XInternAtom(d, "XdndPosition", False);
    const Atom status = XInternAtom(d, "XdndStatus", False), drop = XInternAtom(d, "XdndDrop", False);
    const Atom finished = XInternAtom(d, "XdndFinished", False), leave = XInternAtom(d, "XdndLeave", False);
    const Atom copy = XInternAtom(d, "XdndActionCopy", False), typeList = XInternAtom(d, "XdndTypeList", False);
    std::vector<long> types;
    for (const DragOffer& offer : offers) types.push_back(static_cast<long>(XInternAtom(d, offer.type.c_str(), False)));
    long listed = 0;
    if (types.size() > 3) {
        XChangeProperty(d, source, typeList, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
        listed = 1;
    }
    const auto type = [&](size_t i) { return i < types.size() && !listed ? types[i] : 0L; };
    XSetSelectionOwner(d, selection, source, CurrentTime);
    Send(d, to, target, enter, static_cast<long>(source), (5L << 24) | listed, type(0), type(1), type(2));
    Send(d, to, target, position, static_cast<long>(source), 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
         static_cast<long>(copy));
    bool done = false, dropped = false, taken = false;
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
            if ((e.xclient.data.l[1] & 1) == 0) break;
            if (!dropped) {
                Send(d, to, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
                dropped = true;
            }
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            done = true;
            taken = (e.xclient.data.l[1] & 1) != 0;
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
            bool silent = false;
            for (size_t i = 0; i < offers.size(); ++i)
                if (static_cast<long>(r.target) == types[i] && !offers[i].answers) silent = true;
            if (silent) continue;
            for (size_t i = 0; i < offers.size(); ++i)
                if (static_cast<long>(r.target) == types[i]) {
                    XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(offers[i].bytes.data()),
                                    static_cast<int>(offers[i].bytes.size()));
                    reply.xselection.property = r.property;
                }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        }
    }
    if (!done) Send(d, to, target, leave, static_cast<long>(source), 0, 0, 0, 0);
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    return done && taken;
}

bool DropUriList(const std::string& window, int rootX, int rootY, const std::string& list) {
    return DropOffers(window, rootX, rootY, {{"text/uri-list", list}});
}

}  // namespace pinwall::test
