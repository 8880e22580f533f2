// libFuzzer target: the readers of the data a drag from another program offers read any bytes in
// any of the offered types without reading past them, and hand on only web addresses and absolute
// paths, at most as many as a file list holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "import/drop_offers.h"
#include "platform/clipboard_uri_list.h"
#include "platform/web_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::string text = pinwall::DropTextAsUtf8(bytes);
    // UTF-16 grows by at most half in UTF-8; UTF-8 is only cut.
    if (text.size() > size + size / 2 || text.find('\0') != std::string::npos) std::abort();
    for (std::string_view type : pinwall::kDropTypes) {
        const std::vector<std::string> entries = pinwall::DroppedEntries(type, bytes);
        if (entries.size() > pinwall::kMaxUriListPaths) std::abort();
        for (const std::string& entry : entries) {
            if (entry.find('\0') != std::string::npos) std::abort();
            if (!pinwall::IsWebAddress(entry) && (entry.empty() || entry.front() != '/')) std::abort();
        }
    }
    return 0;
}
