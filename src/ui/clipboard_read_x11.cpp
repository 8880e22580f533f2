// Reading the clipboard: a conversion request on the readers' own connection, answered by the
// owner within a time-out, large data received in INCR chunks. When Pinwall itself owns the
// selection, the answer comes from what it serves.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <mutex>

#include "platform/clipboard_dib.h"
#include "platform/clipboard_uri_list.h"
#include "ui/clipboard.h"
#include "ui/clipboard_offer.h"
#include "ui/selection_transfer_x11.h"

namespace pinwall {

namespace {

// How long the owner has to answer a request, and to put each INCR chunk.
constexpr auto kReplyTimeout = std::chrono::milliseconds(1000);
constexpr auto kChunkTimeout = std::chrono::milliseconds(2000);
// The most that one read accepts; a larger offer is refused.
constexpr size_t kMaxReadBytes = size_t{512} << 20;

class Reader {
public:
    bool Open() {
        if (display_) return true;
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        SetClipboardReaderDisplay(display_);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        property_ = XInternAtom(display_, "PINWALL_CLIPBOARD_READ", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        return true;
    }

    void Close() {
        if (!display_) return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
        SetClipboardReaderDisplay(nullptr);
        display_ = nullptr;
    }

    // The data of the first of the targets the owner has, and that target's name.
    std::optional<std::pair<std::string, std::vector<uint8_t>>> Read(const std::vector<std::string>& preferred) {
        const Window owner = XGetSelectionOwner(display_, clipboard_);
        if (owner == None) return std::nullopt;
        const HeldClipboard held = CurrentHeldClipboard();
        if (held.offer && held.window == owner) {
            for (const auto& name : preferred)
                if (const OfferedTarget* target = held.offer->Find(name))
                    if (const auto bytes = target->Ready(); bytes && !bytes->empty()) return std::pair(name, *bytes);
            return std::nullopt;
        }
        XSync(display_, True);  // forget events of earlier reads
        std::vector<std::string> candidates = preferred;
        const SelectionData list = Convert(targets_);
        if (list.outcome == SelectionOutcome::kNoAnswer) return std::nullopt;
        if (list.outcome == SelectionOutcome::kData && list.format == 32) {
            // Ask only for what the owner lists.
            std::vector<std::string> listed;
            const auto* atoms = reinterpret_cast<const long*>(list.bytes.data());
            const size_t count = list.bytes.size() / sizeof(long);
            for (const auto& name : preferred) {
                const Atom atom = XInternAtom(display_, name.c_str(), False);
                for (size_t i = 0; i < count; ++i)
                    if (static_cast<Atom>(atoms[i]) == atom) {
                        listed.push_back(name);
                        break;
                    }
            }
            candidates = std::move(listed);
        }
        for (const auto& name : candidates) {
            SelectionData data = Convert(XInternAtom(display_, name.c_str(), False));
            if (data.outcome == SelectionOutcome::kNoAnswer) return std::nullopt;
            if (data.outcome == SelectionOutcome::kData && data.format == 8)
                return std::pair(name, std::move(data.bytes));
        }
        return std::nullopt;
    }

private:
    SelectionData Convert(Atom target) {
        SelectionQuery request;
        request.display = display_;
        request.requestor = window_;
        request.selection = clipboard_;
        request.property = property_;
        request.maxBytes = kMaxReadBytes;
        request.replyTimeout = kReplyTimeout;
        request.chunkTimeout = kChunkTimeout;
        return ReceiveSelection(request, target);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0, property_ = 0, targets_ = 0;
};

// Held for the whole read with its waits, so a second reader or CloseClipboardReader can block
// until the first is done.
std::mutex gReaderMutex;
Reader gReader;

std::optional<std::pair<std::string, std::vector<uint8_t>>> ReadFirst(const std::vector<std::string>& preferred) {
    std::lock_guard lock(gReaderMutex);
    InstallClipboardErrorHandler();
    if (!gReader.Open()) return std::nullopt;
    return gReader.Read(preferred);
}

}  // namespace

void CloseClipboardReader() {
    std::lock_guard lock(gReaderMutex);
    gReader.Close();
}

std::vector<std::string> ClipboardReadFiles() {
    const auto found = ReadFirst({"text/uri-list", "x-special/gnome-copied-files"});
    if (!found) return {};
    const auto& bytes = found->second;
    return ParseUriList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// PNG bytes are passed on undecoded, while BMP is decoded here. An empty value counts as no
// picture.
std::optional<ClipboardPicture> ClipboardReadPicture() {
    auto found = ReadFirst({"image/png", "image/bmp"});
    if (!found || found->second.empty()) return std::nullopt;
    if (found->first == "image/bmp") return DecodeClipboardBmp(found->second);
    ClipboardPicture picture;
    picture.png = std::move(found->second);
    return picture;
}

// An offer with no bytes gives an empty vector; nullopt means that none could be read.
std::optional<std::vector<uint8_t>> ClipboardReadItems() {
    auto found = ReadFirst({"Pinwall.Items"});
    if (!found) return std::nullopt;
    return std::move(found->second);
}

std::string ClipboardReadText() {
    // The UTF-8 targets come first because STRING covers only Latin-1 and may have lost
    // characters.
    const auto found = ReadFirst({"UTF8_STRING", "text/plain;charset=utf-8", "STRING"});
    if (!found) return "";
    std::string text(found->second.begin(), found->second.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return found->first == "STRING" ? Latin1ToUtf8(text) : text;
}

std::string ClipboardReadHtml() {
    const auto found = ReadFirst({"text/html"});
    if (!found) return "";
    const std::vector<uint8_t>& b = found->second;
    std::string html;
    if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        // UTF-16 (some browsers): the markup and the addresses in it are ASCII.
        for (size_t i = 2; i + 1 < b.size(); i += 2) html += b[i + 1] == 0 && b[i] != 0 ? static_cast<char>(b[i]) : '?';
    } else {
        html.assign(b.begin(), b.end());
    }
    return html;
}

}  // namespace pinwall
