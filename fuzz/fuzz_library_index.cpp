// libFuzzer target: library index text of any shape must give entries whose keys are their paths'
// keys, with no path listed twice, and whose written text reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "library/library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto entries = pinwall::ParseIndex(std::string_view(reinterpret_cast<const char*>(data), size));
    std::set<std::string> paths;
    for (const auto& e : entries) {
        if (e.path.empty() || e.key != pinwall::EntryKey(e.path) || !pinwall::IsEntryKey(e.key)) std::abort();
        if (!paths.insert(e.path).second) std::abort();
    }
    // Line breaks inside fields become spaces on the first write, which may merge two paths; from
    // then on writing and reading is stable.
    const std::string once = pinwall::SerializeIndex(pinwall::ParseIndex(pinwall::SerializeIndex(entries)));
    if (pinwall::SerializeIndex(pinwall::ParseIndex(once)) != once) std::abort();
    return 0;
}
