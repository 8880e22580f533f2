// libFuzzer target: settings text of any shape, its [keys] section included, must parse into
// settings that write and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pinwall::Settings settings;
    pinwall::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), settings);
    const std::string written = pinwall::SerializeSettings(settings);
    pinwall::Settings again;
    pinwall::ParseSettings(written, again);
    if (pinwall::SerializeSettings(again) != written) std::abort();
    return 0;
}
