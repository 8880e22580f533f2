// The GPU objects an asset owns: plain names and sizes that the windowed layer creates, draws and
// releases on the main thread. Kept here so that assets need no rendering header.
#pragma once

#include <vector>

#include "media/model/model_data.h"

namespace pinwall {

struct GpuTexture {
    unsigned name = 0;
    int width = 0, height = 0;
    bool grey = false;    // one channel, shown as grey: reads give it in red, green and blue
    bool opaque = false;  // every texel fully opaque: drawn at full strength it covers what is under it
};

struct GpuModel {
    unsigned vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    std::vector<SubMesh> subMeshes;
    std::vector<GpuTexture> textures;  // one per model image, in the model's image order
    float centre[3] = {0, 0, 0};
    float radius = 0;
};

}  // namespace pinwall
