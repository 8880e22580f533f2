// What Pinwall serves while it owns the clipboard: each target's name, the type its data is sent
// as and the bytes. Shared by the owner thread and the readers of the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard_content.h"

namespace pinwall {

struct OfferedTarget {
    std::string name;  // the target atom's name
    std::string type;  // the type atom's name the data is sent as
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::shared_ptr<const LateBytes> late;  // instead of bytes: data still being made
    // The data when it is there (bytes, or late bytes once done); null while it is being made.
    std::shared_ptr<const std::vector<uint8_t>> Ready() const;
};

struct ClipboardOffer {
    std::vector<OfferedTarget> targets;
    const OfferedTarget* Find(std::string_view name) const;
};

// The targets for a content, each only when its part is present: "Pinwall.Items", "image/png"
// (the PNG, else the pixels encoded as PNG when they match their size, else the late PNG), and for a text
// "UTF8_STRING", "text/plain;charset=utf-8", "TEXT" (sent as UTF-8) and "STRING" (Latin-1).
ClipboardOffer MakeClipboardOffer(const ClipboardContent& content);

// Latin-1 text (X11's STRING) as UTF-8, and UTF-8 as Latin-1 with "?" for characters outside it.
std::string Latin1ToUtf8(std::string_view latin1);
std::string Utf8ToLatin1(std::string_view utf8);

// The offer Pinwall serves now and the window it serves from (0 and none when it owns nothing).
// Defined by the owner thread's file.
struct HeldClipboard {
    unsigned long window = 0;
    std::shared_ptr<const ClipboardOffer> offer;
};
HeldClipboard CurrentHeldClipboard();

// Closes the readers' connection (defined by the readers' file; StopClipboard calls it).
void CloseClipboardReader();

}  // namespace pinwall

namespace pinwall {

// Installs the X error handler that ignores errors on the clipboard's own connections (say, a
// requestor window that vanished) and passes other connections' errors to the handler that was
// there before; again when something replaced it. Main thread.
void InstallClipboardErrorHandler();
// Marks the readers' connection as one of the clipboard's own (nullptr when it closes).
void SetClipboardReaderDisplay(void* display);

}  // namespace pinwall
