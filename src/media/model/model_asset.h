// A 3D model shared by every item that shows it: the model data, its content hash, the decoded
// textures waiting for the GPU upload and the GPU model. Made on the loader thread; uploaded and
// drawn on the main thread. Never changed once items share it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/gpu_handles.h"
#include "media/model/model_data.h"
#include "media/model/pick_tree.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

struct ModelAsset {
    ModelData data;
    // ModelContentHash of data.
    uint64_t hash = 0;
    // data.images decoded, one per image (empty where decoding failed); kept until the upload.
    std::vector<RgbaImage> decodedImages;
    GpuModel gpu;
    // The triangle hierarchy for picking, built on the first pick (main thread).
    std::unique_ptr<PickTree> pick;

    ModelAsset() = default;
    // The last owner may let go on any thread: the GL names are handed to the main thread,
    // which deletes them.
    ~ModelAsset();
    ModelAsset(const ModelAsset&) = delete;
    ModelAsset& operator=(const ModelAsset&) = delete;
};

// The hash that tells identical models apart: a chain of ContentHash calls over the vertex
// bytes (seeded with kContentHashSeed), the index bytes, each sub-mesh (first index and count,
// base colour, texture index) and each image's bytes.
uint64_t ModelContentHash(const ModelData& data);

// A new shared asset holding the data, its hash and every image decoded to RGBA, scaled down to
// the largest size a card needs (model_images.h); an image that cannot be decoded or is too large
// stays empty.
std::shared_ptr<ModelAsset> MakeModelAsset(ModelData data);

}  // namespace pinwall
