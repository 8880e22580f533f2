// Checks a .gltf or .glb file before the importer reads it. The importer trusts the lengths and
// counts written in the file (it allocates what a GLB chunk header or an accessor claims) and walks
// JSON and node trees recursively; files it could not read safely are refused here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "media/model/model_data.h"

namespace pinwall {

// Deepest nesting of JSON arrays and objects. Real glTF files nest about ten levels deep
// (extensions included); the importer's JSON reader recurses once per level.
inline constexpr size_t kMaxGltfJsonDepth = 64;
// Deepest node hierarchy. The importer builds and later frees its node tree recursively.
inline constexpr size_t kMaxGltfNodeDepth = 256;
// Most nodes. The importer's own work grows faster than linearly with the node count.
inline constexpr size_t kMaxGltfNodes = 20000;
// Most elements one accessor may hold.
inline constexpr uint64_t kMaxGltfAccessorCount = uint64_t(1) << 24;

// The size of an external buffer named by uri (as written in the file), or nothing when it cannot
// be read (the importer then reports the missing buffer).
using GltfExternalSize = std::function<std::optional<uint64_t>(const std::string& uri)>;

// True when the file's container, JSON and the lengths, counts and node tree in it are within the
// limits above and within the bytes present: GLB chunk lengths inside the file, buffer lengths
// inside their data, buffer views inside their buffers, accessors inside their views, every node
// with at most one parent and no cycles, and no more than kMaxModelCorners corners over all mesh
// instances.
bool CheckGltf(const uint8_t* data, size_t size, const GltfExternalSize& externalSize);

}  // namespace pinwall
