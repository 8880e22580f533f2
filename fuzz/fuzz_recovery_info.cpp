// libFuzzer target: the text beside a recovery copy and the copy's file name, of any shape, are
// read without harm, and what is read writes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/recovery_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto info = pinwall::ParseRecoveryInfo(text)) {
        const std::string written = pinwall::RecoveryInfoText(*info);
        const auto again = pinwall::ParseRecoveryInfo(written);
        if (!again || pinwall::RecoveryInfoText(*again) != written) std::abort();
    }
    if (const auto name = pinwall::ParseRecoveryName(text)) {
        const auto again = pinwall::ParseRecoveryName(pinwall::RecoveryStem(name->owner, name->tab) + ".wall");
        if (!again || again->owner != name->owner || again->tab != name->tab) std::abort();
    }
    return 0;
}
