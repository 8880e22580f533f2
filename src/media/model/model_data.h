// A 3D model in one flat, renderer-ready form: every mesh instance baked into model space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

struct ModelVertex {
    float px = 0, py = 0, pz = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(ModelVertex) == 32);

// One index range drawn with one material.
struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Rgba baseColour{1, 1, 1, 1};
    int32_t textureIndex = -1;  // into the model's images; negative for none
};

// Most triangle corners (before identical vertices are merged) one model may bake to: at 32 bytes
// a vertex and 4 an index a model of this size stays below 200 MB while it is built.
inline constexpr uint64_t kMaxModelCorners = 5'000'000;

// The most triangulation work one model file may ask for before the importer reads it: the sum
// over its polygons of the square of their corner count, since cutting a polygon into triangles
// costs about that (a polygon of 8192 corners uses it all; a million quads use a quarter of it).
inline constexpr uint64_t kMaxPolygonWork = uint64_t(1) << 26;

// The triangulation work and the triangle corners of a file's polygons, counted as they are met.
struct PolygonBudget {
    uint64_t work = 0;
    uint64_t corners = 0;

    // Counts a polygon of count corners (fewer than three make no triangle); false once the
    // polygons together ask for more work than kMaxPolygonWork or more corners than kMaxModelCorners.
    bool Add(uint64_t count) {
        if (count >= 3) {
            work += count * count;
            corners += 3 * (count - 2);
        }
        return work <= kMaxPolygonWork && corners <= kMaxModelCorners;
    }
};

struct ModelData {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangle list
    std::vector<SubMesh> subMeshes;
    std::vector<std::string> images;  // encoded picture files, in first-use order
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
};

}  // namespace pinwall
