// The system clipboard (the X11 CLIPBOARD selection). Called from the main thread. Without a
// display every function fails quietly: false, empty, nothing or 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard_content.h"

namespace pinwall {

// Puts the content on the clipboard: Pinwall takes the selection and serves each present part
// from its own thread ("Pinwall.Items", "image/png" (the PNG, else the pixels encoded as PNG),
// the text as UTF-8 and Latin-1 text) until another program takes the selection. True when the
// selection was taken; the sequence number then already counts this change.
bool ClipboardWrite(const ClipboardContent& content);

// The local files on the clipboard (text/uri-list, else a file manager's copied-files list).
std::vector<std::string> ClipboardReadFiles();

// The PNG on the clipboard, still encoded; else a BMP decoded to pixels; else nothing.
std::optional<ClipboardPicture> ClipboardReadPicture();

// Pinwall's own items (a board file holding only items), when another window put them there.
std::optional<std::vector<uint8_t>> ClipboardReadItems();

// The text on the clipboard as UTF-8, or "".
std::string ClipboardReadText();

// The HTML fragment on the clipboard (text/html, as browsers put a copied part of a page), or "".
std::string ClipboardReadHtml();

// Tells the clipboard's thread that late data (ClipboardContent::latePng) is done. Any thread.
void WakeClipboardOwner();

// A number that changes whenever the clipboard gets a new owner (another program or Pinwall).
// Never 0 while a display is there.
uint32_t ClipboardSequence();

// Ends the clipboard thread and drops what Pinwall serves. Safe when nothing was started.
void StopClipboard();

}  // namespace pinwall
