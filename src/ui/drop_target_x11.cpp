// The drop target: a hidden window on a connection of its own that the board window names in its
// XdndProxy property, so that drag sources send it the drag's messages. It accepts a drag that
// offers one of the types it reads, asks the source for them one after another on the drop until
// one names something, and queues what it named with the drop point for the main thread.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <fcntl.h>
#include <GLFW/glfw3native.h>
#include <poll.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "import/drop_offers.h"
#include "ui/drop_target.h"
#include "ui/selection_transfer_x11.h"

namespace pinwall {

namespace {

// The newest protocol version spoken; a source that speaks a newer one is left alone.
constexpr long kXdndVersion = 5;
// The most types of a source's type list that are looked at.
constexpr long kMaxOfferedTypes = 512;
// How long a source has to answer for each type it offered.
constexpr auto kDropReplyTimeout = std::chrono::milliseconds(2000);

}  // namespace

struct DropTarget {
    std::mutex mutex;
    std::vector<WindowDrop> drops;  // guarded by mutex
    std::function<void()> arrived;
    Window window = 0;  // the board window
    int wake[2] = {-1, -1};
    std::atomic<bool> stop{false};
    std::thread thread;

    ~DropTarget() {
        stop.store(true);
        if (wake[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = write(wake[1], &byte, 1);
        }
        if (thread.joinable()) thread.join();
        for (int fd : wake)
            if (fd >= 0) close(fd);
    }
};

namespace {

// The target's X state; touched only on its thread.
class DropThread {
public:
    explicit DropThread(DropTarget& target) : target_(target) {}

    bool Open() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        root_ = DefaultRootWindow(display_);
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;  // for data that comes in INCR chunks
        proxy_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                               CWEventMask, &attributes);
        const auto atom = [this](const char* name) { return XInternAtom(display_, name, False); };
        aware_ = atom("XdndAware");
        proxyProperty_ = atom("XdndProxy");
        enter_ = atom("XdndEnter");
        position_ = atom("XdndPosition");
        status_ = atom("XdndStatus");
        leave_ = atom("XdndLeave");
        drop_ = atom("XdndDrop");
        finished_ = atom("XdndFinished");
        selection_ = atom("XdndSelection");
        typeList_ = atom("XdndTypeList");
        copy_ = atom("XdndActionCopy");
        property_ = atom("PINWALL_DROP");
        for (size_t i = 0; i < kDropTypes.size(); ++i) typeAtoms_[i] = atom(std::string(kDropTypes[i]).c_str());
        // Sources look for XdndAware on the proxy, and trust a proxy that names itself as one.
        const long version = kXdndVersion;
        XChangeProperty(display_, proxy_, aware_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        const long self = static_cast<long>(proxy_);
        XChangeProperty(display_, proxy_, proxyProperty_, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&self), 1);
        XChangeProperty(display_, target_.window, proxyProperty_, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&self), 1);
        XFlush(display_);
        return true;
    }

    void Close() {
        if (!display_) return;
        // The window takes its drags itself again (through GLFW) while it lives on.
        XDeleteProperty(display_, target_.window, proxyProperty_);
        XDestroyWindow(display_, proxy_);
        XCloseDisplay(display_);
        display_ = nullptr;
    }

    void Run() {
        while (!target_.stop.load()) {
            while (XPending(display_) > 0 && !target_.stop.load()) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == ClientMessage && event.xclient.format == 32) Handle(event.xclient);
            }
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {target_.wake[0], POLLIN, 0}};
            poll(fds, 2, -1);
        }
    }

private:
    struct Drag {
        Window source = 0;
        int version = 0;
        std::vector<size_t> types;  // indices into kDropTypes, most wanted first
        bool placed = false;        // a position came
        int rootX = 0, rootY = 0;
    };

    void Handle(const XClientMessageEvent& e) {
        const Window source = static_cast<Window>(e.data.l[0]);
        if (e.message_type == enter_) {
            Enter(e);
        } else if (e.message_type == position_ && source == drag_.source && source != 0) {
            drag_.placed = true;
            drag_.rootX = static_cast<int>((e.data.l[2] >> 16) & 0xFFFF);
            drag_.rootY = static_cast<int>(e.data.l[2] & 0xFFFF);
            SendToSource(status_, drag_.types.empty() ? 0 : 1, 0, 0, drag_.types.empty() ? None : copy_);
        } else if (e.message_type == leave_ && source == drag_.source) {
            drag_ = {};
        } else if (e.message_type == drop_ && source == drag_.source && source != 0) {
            Drop(drag_.version >= 1 ? static_cast<Time>(e.data.l[2]) : CurrentTime);
            drag_ = {};
        }
    }

    void Enter(const XClientMessageEvent& e) {
        drag_ = {};
        const int version = static_cast<int>((e.data.l[1] >> 24) & 0xFF);
        if (version > kXdndVersion) return;
        drag_.source = static_cast<Window>(e.data.l[0]);
        drag_.version = version;
        std::vector<Atom> offered;
        if (e.data.l[1] & 1) {
            // More than three types: the list is on the source window.
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, drag_.source, typeList_, 0, kMaxOfferedTypes, False, XA_ATOM, &type,
                                   &format, &count, &after, &data) == Success &&
                data && type == XA_ATOM && format == 32) {
                const auto* atoms = reinterpret_cast<const long*>(data);
                for (unsigned long i = 0; i < count; ++i) offered.push_back(static_cast<Atom>(atoms[i]));
            }
            if (data) XFree(data);
        } else {
            for (int i = 2; i <= 4; ++i)
                if (e.data.l[i] != None) offered.push_back(static_cast<Atom>(e.data.l[i]));
        }
        for (size_t i = 0; i < kDropTypes.size(); ++i)
            if (std::find(offered.begin(), offered.end(), typeAtoms_[i]) != offered.end()) drag_.types.push_back(i);
    }

    void Drop(Time time) {
        std::vector<std::string> paths;
        for (size_t i : drag_.types) {
            SelectionQuery request;
            request.display = display_;
            request.requestor = proxy_;
            request.selection = selection_;
            request.property = property_;
            request.time = time;
            request.maxBytes = kMaxDropBytes;
            request.replyTimeout = kDropReplyTimeout;
            request.chunkTimeout = kDropReplyTimeout;
            const SelectionData data = ReceiveSelection(request, typeAtoms_[i]);
            if (data.outcome == SelectionOutcome::kNoAnswer) break;  // the source has gone or hangs
            if (data.outcome != SelectionOutcome::kData || data.format != 8) continue;
            paths = DroppedEntries(kDropTypes[i], data.bytes);
            if (!paths.empty()) break;
        }
        const bool taken = !paths.empty();
        if (taken) {
            WindowDrop drop;
            drop.paths = std::move(paths);
            drop.point = WindowPoint();
            {
                std::lock_guard lock(target_.mutex);
                target_.drops.push_back(std::move(drop));
            }
            if (target_.arrived) target_.arrived();
        }
        SendToSource(finished_, taken ? 1 : 0, 0, 0, 0);
    }

    Vec2 WindowPoint() {
        int x = 0, y = 0;
        Window child = 0;
        if (drag_.placed) {
            XTranslateCoordinates(display_, root_, target_.window, drag_.rootX, drag_.rootY, &x, &y, &child);
        } else {
            // A source that dropped without saying where: the pointer is where it dropped.
            Window rootReturn = 0;
            int rootX = 0, rootY = 0;
            unsigned int mask = 0;
            XQueryPointer(display_, target_.window, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        }
        return {static_cast<float>(x), static_cast<float>(y)};
    }

    void SendToSource(Atom type, long l1, long l2, long l3, long l4) {
        XEvent reply;
        std::memset(&reply, 0, sizeof reply);
        reply.xclient.type = ClientMessage;
        reply.xclient.display = display_;
        reply.xclient.window = drag_.source;
        reply.xclient.message_type = type;
        reply.xclient.format = 32;
        reply.xclient.data.l[0] = static_cast<long>(target_.window);
        reply.xclient.data.l[1] = l1;
        reply.xclient.data.l[2] = l2;
        reply.xclient.data.l[3] = l3;
        reply.xclient.data.l[4] = l4;
        XSendEvent(display_, drag_.source, False, NoEventMask, &reply);
        XFlush(display_);
    }

    DropTarget& target_;
    Display* display_ = nullptr;
    Window root_ = 0, proxy_ = 0;
    Atom aware_ = 0, proxyProperty_ = 0, enter_ = 0, position_ = 0, status_ = 0, leave_ = 0, drop_ = 0, finished_ = 0,
         selection_ = 0, typeList_ = 0, copy_ = 0, property_ = 0;
    std::array<Atom, kDropTypes.size()> typeAtoms_{};
    Drag drag_;
};

}  // namespace

std::shared_ptr<DropTarget> StartDropTarget(GLFWwindow* window, std::function<void()> arrived) {
    if (!window || !glfwGetX11Display()) return nullptr;
    auto target = std::make_shared<DropTarget>();
    target->window = glfwGetX11Window(window);
    target->arrived = std::move(arrived);
    if (pipe2(target->wake, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    std::promise<bool> ready;
    std::future<bool> opened = ready.get_future();
    target->thread = std::thread([t = target.get(), ready = std::move(ready)]() mutable {
        DropThread thread(*t);
        const bool open = thread.Open();
        ready.set_value(open);
        if (!open) return;
        thread.Run();
        thread.Close();
    });
    if (!opened.get()) return nullptr;
    return target;
}

std::vector<WindowDrop> TakeWindowDrops(DropTarget& target) {
    std::lock_guard lock(target.mutex);
    return std::exchange(target.drops, {});
}

}  // namespace pinwall
