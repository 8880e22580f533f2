// Files named inside model files: glTF buffers, OBJ material libraries and textures. The names
// come from the file and are untrusted: only regular files up to a size limit are read, so a
// FIFO, device or folder named there never blocks or floods the loader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pinwall {

// The largest glTF buffer or material library read beside a model.
inline constexpr uint64_t kMaxLinkedModelFileBytes = uint64_t(1) << 30;  // 1 GiB
// The largest texture file read for a model.
inline constexpr uint64_t kMaxModelTextureBytes = uint64_t(256) << 20;  // 256 MiB

// The folder part of a path up to and including its last "/"; "" when there is none.
std::string ModelFolder(std::string_view path);

// A name from a model file joined to the model's folder: backslashes become "/" (Windows tools
// write them into OBJ and FBX files) and leading "./" are dropped.
std::string JoinModelPath(std::string_view folder, std::string_view name);

// Percent-decoding of a URI path ("%20" → " "); malformed escapes stay as they are.
std::string DecodeUriPath(std::string_view uri);

// The whole file when it is a regular file of at most maxBytes; ok is false otherwise.
struct LinkedFile {
    std::vector<uint8_t> bytes;
    bool ok = false;
};
LinkedFile ReadLinkedFile(const std::string& path, uint64_t maxBytes);

}  // namespace pinwall
