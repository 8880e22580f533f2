/*
 * Shrinks a baked model's vertex list and measures its extent. Merging looks up each vertex by its
 * raw bytes, then redirects the indices to the vertices it kept; the bounds come from whatever
 * list is present when they are computed.
 */
#include "media/model/model_vertices.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "media/content_hash.h"

namespace pinwall {

namespace {

using VertexBytes = std::array<uint8_t, sizeof(ModelVertex)>;

struct VertexBytesHash {
    size_t operator()(const VertexBytes& bytes) const {
        return static_cast<size_t>(ContentHash(bytes.data(), bytes.size(), kContentHashSeed));
    }
};

}  // namespace

void MergeIdenticalVertices(ModelData& data) {
    const size_t count = data.vertices.size();
    if (count < 4) return;
    std::unordered_map<VertexBytes, uint32_t, VertexBytesHash> firstOf;
    firstOf.reserve(count);
    std::vector<uint32_t> remap(count);
    std::vector<ModelVertex> kept;
    kept.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        VertexBytes key;
        // Comparing bytes means 0.0 and -0.0 stay distinct, while equal NaN patterns merge.
        std::memcpy(key.data(), &data.vertices[i], key.size());
        auto [it, added] = firstOf.try_emplace(key, static_cast<uint32_t>(kept.size()));
        if (added) kept.push_back(data.vertices[i]);
        // Vertices A, B, A, C give remap 0, 1, 0, 2 and keep A, B, C.
        remap[i] = it->second;
    }
    // The clamp uses the old count because remap is indexed by old positions.
    for (uint32_t& index : data.indices) index = remap[std::min<size_t>(index, count - 1)];
    data.vertices = std::move(kept);
}

void ComputeModelBounds(ModelData& data) {
    if (data.vertices.empty()) {
        std::fill(std::begin(data.boundsMin), std::end(data.boundsMin), 0.0f);
        std::fill(std::begin(data.boundsMax), std::end(data.boundsMax), 0.0f);
        return;
    }
    const ModelVertex& first = data.vertices.front();
    // Starting from a real vertex keeps the origin out of the box when the model lies away from
    // it.
    float lo[3] = {first.px, first.py, first.pz}, hi[3] = {first.px, first.py, first.pz};
    for (const ModelVertex& v : data.vertices) {
        const float p[3] = {v.px, v.py, v.pz};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        data.boundsMin[k] = lo[k];
        data.boundsMax[k] = hi[k];
    }
}

}  // namespace pinwall
