// Ray picking on a model's triangles through a bounding volume hierarchy, built once per model on
// first use and kept with it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/mat4.h"
#include "media/model/model_data.h"

namespace pinwall {

struct ModelAsset;

struct PickNode {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    uint32_t first = 0;             // into the triangle order
    uint32_t count = 0;             // triangles under the node
    int32_t left = -1, right = -1;  // children; both -1 for a leaf
};

struct PickTree {
    std::vector<uint32_t> order;  // triangle numbers, grouped by node
    std::vector<PickNode> nodes;  // nodes[0] is the root when there are triangles
};

// The hierarchy over every whole triangle of the model whose corners name existing vertices.
// Nodes of fewer than 5 triangles, or whose centroids coincide, are leaves; others split at the
// median centroid along their widest centroid axis.
PickTree BuildPickTree(const ModelData& data);

// The nearest point where the ray (origin o, unit direction d, model space) meets a triangle,
// counting both faces; nothing when it meets none.
std::optional<Vec3> PickRay(const PickTree& tree, const ModelData& data, Vec3 o, Vec3 d);

// PickRay on the asset's own hierarchy, built on the first call (main thread only).
std::optional<Vec3> PickModelRay(ModelAsset& asset, Vec3 o, Vec3 d);

}  // namespace pinwall
