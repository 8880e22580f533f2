// Mesh instancing in glTF files (EXT_mesh_gpu_instancing). The importer ignores the extension and
// would show one copy of an instanced mesh; the file is rewritten beforehand so that each instance
// is an ordinary node of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pinwall {

// The bytes of an external buffer named by uri (as written in the file), or null when it cannot be
// read.
using GltfExternalBytes = std::function<const std::vector<uint8_t>*(const std::string& uri)>;

enum class GltfInstancing {
    None,      // no node is instanced: the file stays as it is
    Expanded,  // the rewritten file is in the output
    Refused,   // the instances cannot be read (broken or lying accessors, too many nodes)
};

// Replaces, in a .gltf or .glb file, the mesh of each node carrying EXT_mesh_gpu_instancing by one
// child node per instance, holding the mesh with that instance's translation, rotation and scale
// read from the extension's accessors. A binary file is rebuilt around the new JSON chunk; its
// other chunks are kept as they are. Every accessor read is checked against the bytes present and
// the whole node count held to kMaxGltfNodes.
GltfInstancing ExpandGltfInstancing(const uint8_t* data, size_t size, const GltfExternalBytes& externalBytes,
                                    std::vector<uint8_t>& out);

}  // namespace pinwall
