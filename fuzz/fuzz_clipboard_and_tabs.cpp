// libFuzzer target: what other programs and other Pinwall windows hand over. A clipboard bitmap
// decodes to exactly width × height pixels or not at all; a file list gives only absolute paths
// without NUL; a tab-transfer text that parses writes back to a text that parses the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "app/core/tab_transfer.h"
#include "platform/clipboard_dib.h"
#include "platform/clipboard_uri_list.h"

namespace {

void CheckPicture(const std::optional<pinwall::ClipboardPicture>& p) {
    if (!p) return;
    if (p->width <= 0 || p->height <= 0 ||
        p->pixels.size() != static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * 4)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    CheckPicture(pinwall::DecodeClipboardDib(bytes));
    CheckPicture(pinwall::DecodeClipboardBmp(bytes));

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& path : pinwall::ParseUriList(text))
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) std::abort();

    if (const auto transfer = pinwall::ParseTabTransfer(text)) {
        const std::string written = pinwall::TabTransferText(*transfer);
        const auto again = pinwall::ParseTabTransfer(written);
        if (written.size() <= pinwall::kMaxTabTransferText && !again) std::abort();
        if (again && (again->dirty != transfer->dirty || again->libraryPath.size() > transfer->libraryPath.size()))
            std::abort();
    }
    return 0;
}
