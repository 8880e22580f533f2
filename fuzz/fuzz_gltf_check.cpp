// libFuzzer target: the glTF/GLB check and the instancing rewrite read untrusted containers, JSON
// and accessor bytes; they must never read past the end, recurse without bound or fail to stop,
// what the check accepts must be well-formed, and a rewritten text file must be JSON again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "media/model/gltf_check.h"
#include "media/model/gltf_instancing.h"
#include "media/model/json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool accepted = pinwall::CheckGltf(data, size, [size](const std::string& uri) -> std::optional<uint64_t> {
        if (uri.empty()) return std::nullopt;
        return static_cast<uint64_t>(uri.size()) * (size + 1);
    });
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    // Accepted text (not a binary container) is JSON within the depth limit.
    if (accepted && !binary) {
        std::string_view text(reinterpret_cast<const char*>(data), size);
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (!pinwall::ParseJson(text, pinwall::kMaxGltfJsonDepth)) std::abort();
        if (pinwall::JsonNestingDepth(text, pinwall::kMaxGltfJsonDepth) > pinwall::kMaxGltfJsonDepth) std::abort();
    }
    // The rewrite runs on whatever it is given, accepted by the check or not: external buffers are
    // a few bytes of the input itself.
    const std::vector<uint8_t> external(data, data + std::min<size_t>(size, 64));
    std::vector<uint8_t> out;
    const pinwall::GltfInstancing result = pinwall::ExpandGltfInstancing(
        data, size, [&external](const std::string& uri) { return uri.empty() ? nullptr : &external; }, out);
    if (result == pinwall::GltfInstancing::Expanded && !binary) {
        const std::string_view text(reinterpret_cast<const char*>(out.data()), out.size());
        if (!pinwall::ParseJson(text, pinwall::kMaxGltfJsonDepth)) std::abort();
    }
    if (result != pinwall::GltfInstancing::Expanded && !out.empty()) std::abort();
    return 0;
}
