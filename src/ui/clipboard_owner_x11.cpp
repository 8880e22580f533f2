// The clipboard owner: a thread with its own X connection and a hidden window that holds the
// CLIPBOARD selection and answers other programs' requests, large data in INCR chunks.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <X11/extensions/Xfixes.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "ui/clipboard.h"
#include "ui/clipboard_offer.h"

namespace pinwall {

namespace {

using Clock = std::chrono::steady_clock;

// A requestor that stops taking INCR chunks for this long is given up.
constexpr auto kTransferTimeout = std::chrono::seconds(5);
// How long ClipboardWrite waits for the owner thread.
constexpr auto kWriteTimeout = std::chrono::seconds(5);
// How long a request for data still being made (a copied picture's PNG) waits for it.
constexpr auto kLateDataTimeout = std::chrono::seconds(15);

// Slot 0 is the owner thread's connection, slot 1 the readers'. They are atomic because the error
// handler can run on either thread while a slot changes.
std::array<std::atomic<void*>, 2> gQuietDisplays{};
std::atomic<XErrorHandler> gPreviousHandler{nullptr};

int ClipboardErrorHandler(Display* display, XErrorEvent* error) {
    for (auto& quiet : gQuietDisplays)
        if (quiet.load() == display) return 0;
    XErrorHandler previous = gPreviousHandler.load();
    return previous ? previous(display, error) : 0;
}

// Held by shared pointer on both sides, so the promise outlives a ClipboardWrite that stops
// waiting before the thread answers.
struct WriteRequest {
    std::shared_ptr<const ClipboardOffer> offer;
    std::promise<bool> done;
};

// One INCR transfer to one requestor's property.
struct Transfer {
    // Requestor and property together identify a transfer; one window may run several at once
    // through different properties.
    Window requestor = 0;
    Atom property = 0, type = 0;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    size_t sent = 0;
    Clock::time_point deadline;
};

// A served target with its atoms.
struct ServedTarget {
    Atom target = 0, type = 0;
    OfferedTarget data;
};

// A request for data still being made, answered once it is there or given up at the deadline.
struct WaitingRequest {
    XSelectionRequestEvent request;
    Atom property = 0;
    ServedTarget target;
    Clock::time_point deadline;
};

// The meeting point of the main thread and the owner thread: the main thread queues requests and
// sets stop, then writes to the pipe; the thread answers through each request's promise and
// publishes what it serves in "offer".
struct Owner {
    std::mutex mutex;  // guards everything below except the thread's own X state
    std::thread thread;
    bool running = false;
    // Created at the first start and kept across stops; -1 means not created yet.
    int wake[2] = {-1, -1};
    std::deque<std::shared_ptr<WriteRequest>> requests;
    bool stop = false;
    Window window = 0;
    std::shared_ptr<const ClipboardOffer> offer;  // what is served; none when not owning
    // Atomic because the owner thread advances it without taking the mutex.
    std::atomic<uint32_t> sequence{1};

    // A program that ends without StopClipboard still ends the thread.
    ~Owner() {
        if (!thread.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(wake[1], &byte, 1);
        thread.join();
    }
};

Owner& TheOwner() {
    static Owner owner;
    return owner;
}

// Called on the owner thread alone, so the separate load and store lose no count. After 0xFFFFFFFF
// the number goes on at 1, because 0 stands for a missing display.
void CountOwnerChange(Owner& owner) {
    uint32_t next = owner.sequence.load() + 1;
    if (next == 0) next = 1;
    owner.sequence.store(next);
}

// The owner thread's X state; touched only on that thread.
class OwnerThread {
public:
    explicit OwnerThread(Owner& owner) : owner_(owner) {}

    // Runs while StartOwner waits with the mutex held, so taking that mutex in here would
    // deadlock.
    bool Open() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        int errorBase = 0;
        if (!XFixesQueryExtension(display_, &fixesEventBase_, &errorBase)) fixesEventBase_ = -1;
        const Window root = DefaultRootWindow(display_);
        window_ = XCreateSimpleWindow(display_, root, -10, -10, 1, 1, 0, 0, 0);
        // ServerTime waits for a property event on this window and would block forever without
        // this mask.
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = Intern("CLIPBOARD");
        targets_ = Intern("TARGETS");
        timestamp_ = Intern("TIMESTAMP");
        incr_ = Intern("INCR");
        timeProperty_ = Intern("PINWALL_CLIPBOARD_TIME");
        // The three masks cover a new owner, a destroyed owner window and an owner whose
        // connection closed.
        if (fixesEventBase_ >= 0)
            XFixesSelectSelectionInput(display_, window_, clipboard_,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
        // The extended limit is 0 when the server lacks large requests; the ordinary limit applies
        // then.
        long maxRequest = XExtendedMaxRequestSize(display_);
        if (maxRequest == 0) maxRequest = XMaxRequestSize(display_);
        // The request limit is in 4-byte units: a chunk of that many bytes is a quarter of it.
        chunk_ = static_cast<size_t>(std::max(maxRequest, 1024L));
        // Once this returns the server has handled the setup requests, so owner changes are being
        // reported before the thread is announced as ready.
        XSync(display_, False);
        return true;
    }

    Display* display() const { return display_; }
    Window window() const { return window_; }

    void Run() {
        const int fd = ConnectionNumber(display_);
        while (true) {
            std::deque<std::shared_ptr<WriteRequest>> requests;
            {
                std::lock_guard lock(owner_.mutex);
                if (owner_.stop) break;
                requests.swap(owner_.requests);
            }
            for (auto& request : requests) request->done.set_value(TakeSelection(request->offer));
            HandleQueuedEvents();
            AnswerWaiting();
            ExpireTransfers();
            XFlush(display_);
            auto soonest = Clock::time_point::max();
            for (const Transfer& t : transfers_) soonest = std::min(soonest, t.deadline);
            for (const WaitingRequest& w : waiting_) soonest = std::min(soonest, w.deadline);
            int timeout = -1;
            if (soonest != Clock::time_point::max()) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now());
                timeout = static_cast<int>(std::clamp<int64_t>(left.count() + 1, 0, 60000));
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {owner_.wake[0], POLLIN, 0}};
            if (XPending(display_) == 0) poll(fds, 2, timeout);
            char drain[64];
            while (read(owner_.wake[0], drain, sizeof drain) > 0) {}
        }
        std::lock_guard lock(owner_.mutex);
        for (auto& request : owner_.requests) request->done.set_value(false);
        owner_.requests.clear();
    }

    void Close() {
        transfers_.clear();
        if (!display_) return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
        display_ = nullptr;
    }

private:
    Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

    // The server's time now, from a property change on the own window.
    Time ServerTime() {
        unsigned char nothing = 0;
        // Appending zero bytes changes nothing in the property but still makes the server send a
        // notice carrying its time.
        XChangeProperty(display_, window_, timeProperty_, XA_STRING, 8, PropModeAppend, &nothing, 0);
        XEvent event;
        auto isOurs = [](Display*, XEvent* e, XPointer arg) -> Bool {
            auto* self = reinterpret_cast<OwnerThread*>(arg);
            return e->type == PropertyNotify && e->xproperty.window == self->window_ &&
                   e->xproperty.atom == self->timeProperty_;
        };
        // Takes just the matching event and leaves the others queued in order for
        // HandleQueuedEvents.
        XIfEvent(display_, &event, isOurs, reinterpret_cast<XPointer>(this));
        return event.xproperty.time;
    }

    bool TakeSelection(const std::shared_ptr<const ClipboardOffer>& offer) {
        RefuseWaiting();
        served_.clear();
        for (const auto& target : offer->targets)
            served_.push_back({Intern(target.name.c_str()), Intern(target.type.c_str()), target});
        const Time time = ServerTime();
        {
            std::lock_guard lock(owner_.mutex);
            owner_.offer = offer;
        }
        XSetSelectionOwner(display_, clipboard_, window_, time);
        // The reply comes after every event the change caused, the owner-change notice included.
        const bool owned = XGetSelectionOwner(display_, clipboard_) == window_;
        owning_ = owned;
        if (owned) {
            ownedSince_ = time;
        } else {
            std::lock_guard lock(owner_.mutex);
            owner_.offer.reset();
        }
        HandleQueuedEvents();
        return owned;
    }

    void HandleQueuedEvents() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            Handle(event);
        }
    }

    void Handle(XEvent& event) {
        if (fixesEventBase_ >= 0 && event.type == fixesEventBase_ + XFixesSelectionNotify) {
            const auto& notify = reinterpret_cast<XFixesSelectionNotifyEvent&>(event);
            if (notify.selection == clipboard_) CountOwnerChange(owner_);
            return;
        }
        switch (event.type) {
            case SelectionRequest:
                Serve(event.xselectionrequest);
                break;
            case SelectionClear:
                // A late notice from before the last take is not a loss: ask who owns it now.
                if (event.xselectionclear.selection == clipboard_ &&
                    XGetSelectionOwner(display_, clipboard_) != window_) {
                    std::lock_guard lock(owner_.mutex);
                    owner_.offer.reset();
                    served_.clear();
                    owning_ = false;
                    RefuseWaiting();
                }
                break;
            case PropertyNotify:
                if (event.xproperty.state == PropertyDelete) Continue(event.xproperty.window, event.xproperty.atom);
                break;
            default:
                break;
        }
    }

    void Serve(const XSelectionRequestEvent& request) {
        Atom answered = None;
        // Old clients name no property: the target's name is used.
        const Atom property = request.property == None ? request.target : request.property;
        const bool current = request.time == CurrentTime || request.time >= ownedSince_;
        // Owning the selection, even with nothing other programs can take (a copy too heavy for
        // them), the list of targets and the time are always answered.
        if (request.selection == clipboard_ && request.owner == window_ && current && owning_) {
            if (request.target == targets_) {
                std::vector<long> atoms = {static_cast<long>(targets_), static_cast<long>(timestamp_)};
                for (const auto& target : served_) atoms.push_back(static_cast<long>(target.target));
                XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
                answered = property;
            } else if (request.target == timestamp_) {
                const long time = static_cast<long>(ownedSince_);
                XChangeProperty(display_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&time), 1);
                answered = property;
            } else {
                for (const auto& target : served_) {
                    if (target.target != request.target) continue;
                    const auto bytes = target.data.Ready();
                    if (!bytes) {
                        // Still being made: the answer waits until it is there.
                        waiting_.push_back({request, property, target, Clock::now() + kLateDataTimeout});
                        return;
                    }
                    if (!bytes->empty()) {
                        SendData(request.requestor, property, target.type, bytes);
                        answered = property;
                    }
                    break;
                }
            }
        }
        Notify(request, answered);
    }

    // Answers the requests whose data is now there, and refuses those whose time ran out.
    void AnswerWaiting() {
        const auto now = Clock::now();
        for (size_t i = 0; i < waiting_.size();) {
            const WaitingRequest& w = waiting_[i];
            const auto bytes = w.target.data.Ready();
            if (!bytes && w.deadline > now) {
                ++i;
                continue;
            }
            Reply(w.request, bytes && !bytes->empty() ? w.property : None, w.target.type, bytes);
            waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    void RefuseWaiting() {
        for (const WaitingRequest& w : waiting_) Reply(w.request, None, 0, nullptr);
        waiting_.clear();
    }

    void Reply(const XSelectionRequestEvent& request, Atom property, Atom type,
               const std::shared_ptr<const std::vector<uint8_t>>& bytes) {
        if (property != None) SendData(request.requestor, property, type, bytes);
        Notify(request, property);
    }

    // Tells the requestor its data is in property, or that there is none (None).
    void Notify(const XSelectionRequestEvent& request, Atom property) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display_;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = property;
        XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    }

    void SendData(Window requestor, Atom property, Atom type, const std::shared_ptr<const std::vector<uint8_t>>& data) {
        const auto& bytes = *data;
        if (bytes.size() <= chunk_) {
            XChangeProperty(display_, requestor, property, type, 8, PropModeReplace, bytes.data(),
                            static_cast<int>(bytes.size()));
            return;
        }
        // Too large for one request: announce the size and send chunks as the requestor deletes
        // the property.
        std::erase_if(transfers_,
                      [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
        XSelectInput(display_, requestor, PropertyChangeMask);
        const long size = static_cast<long>(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
        XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers_.push_back({requestor, property, type, data, 0, Clock::now() + kTransferTimeout});
    }

    // With a chunk of 65535 bytes, 150000 bytes go out as 65535, 65535, 18930 and 0. Each step
    // answers one deletion and renews the deadline; deletions that belong to no transfer are
    // ignored.
    void Continue(Window window, Atom property) {
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [&](const Transfer& t) { return t.requestor == window && t.property == property; });
        if (it == transfers_.end()) return;
        const auto& bytes = *it->bytes;
        const size_t size = std::min(chunk_, bytes.size() - it->sent);
        // The last chunk is an empty one.
        XChangeProperty(display_, window, property, it->type, 8, PropModeReplace, bytes.data() + it->sent,
                        static_cast<int>(size));
        it->sent += size;
        it->deadline = Clock::now() + kTransferTimeout;
        if (size == 0) Finish(it);
    }

    void Finish(std::vector<Transfer>::iterator it) {
        const Window requestor = it->requestor;
        transfers_.erase(it);
        // Another transfer to the same window still needs its deletion events. The own window
        // keeps its mask as well, because ServerTime depends on it.
        const bool more = std::any_of(transfers_.begin(), transfers_.end(),
                                      [&](const Transfer& t) { return t.requestor == requestor; });
        if (!more && requestor != window_) XSelectInput(display_, requestor, NoEventMask);
    }

    void ExpireTransfers() {
        const auto now = Clock::now();
        for (auto it = transfers_.begin(); it != transfers_.end();) {
            if (it->deadline <= now) {
                Finish(it);
                // Erasing invalidates the iterator, so the scan starts over; "now" stays fixed and
                // each restart has one transfer fewer.
                it = transfers_.begin();
            } else {
                ++it;
            }
        }
    }

    Owner& owner_;
    Display* display_ = nullptr;
    Window window_ = 0;
    int fixesEventBase_ = -1;
    Atom clipboard_ = 0, targets_ = 0, timestamp_ = 0, incr_ = 0, timeProperty_ = 0;
    size_t chunk_ = 4096;
    Time ownedSince_ = 0;
    bool owning_ = false;
    std::vector<ServedTarget> served_;
    std::vector<Transfer> transfers_;
    std::vector<WaitingRequest> waiting_;
};

void Wake(Owner& owner) {
    const char byte = 1;
    // A full pipe makes the write fail without harm: the bytes already in it wake the thread.
    [[maybe_unused]] ssize_t n = write(owner.wake[1], &byte, 1);
}

// Starts the owner thread when it is not running. False when there is no display.
bool StartOwner(Owner& owner) {
    // Called with owner.mutex held.
    if (owner.running) return true;
    // Non-blocking mode lets the drain loop in Run end, and close-on-exec keeps the pipe out of
    // started programs.
    if (owner.wake[0] < 0 && pipe2(owner.wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    owner.stop = false;
    std::promise<Window> ready;
    auto started = ready.get_future();
    owner.thread = std::thread([&owner, ready = std::move(ready)]() mutable {
        OwnerThread thread(owner);
        if (!thread.Open()) {
            ready.set_value(0);
            return;
        }
        gQuietDisplays[0].store(thread.display());
        ready.set_value(thread.window());
        thread.Run();
        thread.Close();
        // Cleared after Close, since closing the connection can still deliver errors.
        gQuietDisplays[0].store(nullptr);
    });
    const Window window = started.get();
    if (window == 0) {
        // The ended thread must be joined before a later start assigns a new one, as assigning
        // over a joinable thread terminates the program.
        owner.thread.join();
        return false;
    }
    owner.window = window;
    owner.running = true;
    return true;
}

}  // namespace

void SetClipboardReaderDisplay(void* display) { gQuietDisplays[1].store(display); }

void InstallClipboardErrorHandler() {
    XErrorHandler previous = XSetErrorHandler(ClipboardErrorHandler);
    // When the handler is already in place it gets itself back; storing that would make it call
    // itself without end.
    if (previous != ClipboardErrorHandler) gPreviousHandler.store(previous);
}

HeldClipboard CurrentHeldClipboard() {
    Owner& owner = TheOwner();
    std::lock_guard lock(owner.mutex);
    if (!owner.running || !owner.offer) return {};
    // The shared pointer keeps the offer's bytes alive for the reader even if the selection is
    // lost meanwhile.
    return {owner.window, owner.offer};
}

bool ClipboardWrite(const ClipboardContent& content) {
    Owner& owner = TheOwner();
    auto request = std::make_shared<WriteRequest>();
    // Built before the lock is taken, so that encoding a picture does not hold up the owner
    // thread.
    request->offer = std::make_shared<const ClipboardOffer>(MakeClipboardOffer(content));
    auto done = request->done.get_future();
    {
        std::lock_guard lock(owner.mutex);
        InstallClipboardErrorHandler();
        if (!StartOwner(owner)) return false;
        owner.requests.push_back(request);
    }
    Wake(owner);
    return done.wait_for(kWriteTimeout) == std::future_status::ready && done.get();
}

void WakeClipboardOwner() {
    Owner& owner = TheOwner();
    std::lock_guard lock(owner.mutex);
    if (owner.running) Wake(owner);
}

uint32_t ClipboardSequence() {
    Owner& owner = TheOwner();
    std::lock_guard lock(owner.mutex);
    InstallClipboardErrorHandler();
    // Asking for the number starts the thread too, because owner changes are counted there.
    if (!StartOwner(owner)) return 0;
    return owner.sequence.load();
}

void StopClipboard() {
    Owner& owner = TheOwner();
    {
        std::lock_guard lock(owner.mutex);
        if (owner.running) {
            owner.stop = true;
            Wake(owner);
        }
    }
    // Joined without the mutex, which Run needs to see the stop flag and to empty its queue.
    if (owner.thread.joinable()) owner.thread.join();
    {
        std::lock_guard lock(owner.mutex);
        // The thread is gone, so a later write or sequence query starts a new one; the sequence
        // number carries on from its last value.
        owner.running = false;
        owner.offer.reset();
        owner.window = 0;
    }
    CloseClipboardReader();
}

}  // namespace pinwall
