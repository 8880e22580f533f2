#include "ui/selection_transfer_x11.h"

#include <poll.h>

#include <optional>

namespace pinwall {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for an event the test accepts; false when the deadline passes first.
template <typename Test>
bool WaitFor(Display* display, XEvent& event, Test test, Clock::time_point deadline) {
    auto check = [](Display*, XEvent* e, XPointer arg) -> Bool { return (*reinterpret_cast<Test*>(arg))(*e); };
    while (true) {
        if (XCheckIfEvent(display, &event, check, reinterpret_cast<XPointer>(&test))) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

// The whole property on the requestor, deleted. Nothing when it is not there or too large.
std::optional<SelectionData> TakeProperty(const SelectionQuery& r) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(r.display, r.requestor, r.property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return std::nullopt;
    if (data) XFree(data);
    if (type == None) return std::nullopt;
    SelectionData received;
    received.outcome = SelectionOutcome::kData;
    received.type = type;
    received.format = format;
    if (after > r.maxBytes) {
        XDeleteProperty(r.display, r.requestor, r.property);
        received.outcome = SelectionOutcome::kRefused;
        return received;
    }
    data = nullptr;
    if (XGetWindowProperty(r.display, r.requestor, r.property, 0, static_cast<long>((after + 3) / 4), True,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success)
        return std::nullopt;
    const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    if (data) received.bytes.assign(data, data + count * unit);
    if (data) XFree(data);
    received.type = type;
    received.format = format;
    return received;
}

}  // namespace

SelectionData ReceiveSelection(const SelectionQuery& r, Atom target) {
    SelectionData result;
    XDeleteProperty(r.display, r.requestor, r.property);
    XConvertSelection(r.display, r.selection, target, r.property, r.requestor, r.time);
    XFlush(r.display);
    XEvent event;
    const Window window = r.requestor;
    const Atom selection = r.selection;
    auto isAnswer = [window, selection, target](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.selection == selection &&
               e.xselection.target == target;
    };
    if (!WaitFor(r.display, event, isAnswer, Clock::now() + r.replyTimeout)) {
        result.outcome = SelectionOutcome::kNoAnswer;
        return result;
    }
    if (event.xselection.property == None) return result;
    auto first = TakeProperty(r);
    if (!first) return result;
    const Atom incr = XInternAtom(r.display, "INCR", False);
    if (first->type != incr) return *first;

    // INCR: the size announced (a lower bound), then chunks until an empty one.
    if (first->bytes.size() >= sizeof(long) && *reinterpret_cast<const long*>(first->bytes.data()) < 0) return result;
    if (first->bytes.size() >= sizeof(long) &&
        static_cast<unsigned long>(*reinterpret_cast<const long*>(first->bytes.data())) > r.maxBytes)
        return result;
    SelectionData whole;
    whole.outcome = SelectionOutcome::kData;
    const Atom property = r.property;
    auto isChunk = [window, property](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property &&
               e.xproperty.state == PropertyNewValue;
    };
    auto deadline = Clock::now() + r.chunkTimeout;
    while (true) {
        if (!WaitFor(r.display, event, isChunk, deadline)) {
            result.outcome = SelectionOutcome::kNoAnswer;
            return result;
        }
        // A notice of a value already taken finds no property.
        auto chunk = TakeProperty(r);
        if (!chunk) continue;
        if (chunk->outcome != SelectionOutcome::kData || chunk->format != 8) return result;
        if (chunk->bytes.empty()) break;
        if (chunk->bytes.size() > r.maxBytes - whole.bytes.size()) return result;
        whole.bytes.insert(whole.bytes.end(), chunk->bytes.begin(), chunk->bytes.end());
        whole.type = chunk->type;
        whole.format = 8;
        deadline = Clock::now() + r.chunkTimeout;
    }
    whole.format = 8;
    return whole;
}

}  // namespace pinwall
