// libFuzzer target: the glTF/GLB check reads untrusted containers and JSON; it must never read
// past the end, recurse without bound or fail to stop, and what it accepts must be well-formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "media/model/gltf_check.h"
#include "media/model/json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool accepted = pinwall::CheckGltf(data, size, [size](const std::string& uri) -> std::optional<uint64_t> {
        if (uri.empty()) return std::nullopt;
        return static_cast<uint64_t>(uri.size()) * (size + 1);
    });
    // Accepted text (not a binary container) is JSON within the depth limit.
    if (accepted && !(size >= 4 && std::memcmp(data, "glTF", 4) == 0)) {
        std::string_view text(reinterpret_cast<const char*>(data), size);
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (!pinwall::ParseJson(text, pinwall::kMaxGltfJsonDepth)) std::abort();
        if (pinwall::JsonNestingDepth(text, pinwall::kMaxGltfJsonDepth) > pinwall::kMaxGltfJsonDepth) std::abort();
    }
    return 0;
}
