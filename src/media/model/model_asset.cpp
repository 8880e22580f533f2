/*
 * Wraps finished model data in a shared asset and gives up the asset's GPU names when its last
 * owner goes. MakeModelAsset takes the data over, hashes it and decodes its pictures, leaving the
 * GPU part untouched. The hash covers the encoded picture bytes, not the decoded pixels.
 */
#include "media/model/model_asset.h"

#include <cstring>
#include <optional>
#include <utility>

#include "media/content_hash.h"
#include "media/model/model_images.h"
#include "media/model/pick_tree.h"
#include "media/texture_retirement.h"

namespace pinwall {

ModelAsset::~ModelAsset() {
    RetireVertexArray(gpu.vertexArray);
    RetireBuffer(gpu.vertexBuffer);
    RetireBuffer(gpu.indexBuffer);
    for (const GpuTexture& texture : gpu.textures) RetireTexture(texture.name);
}

namespace {

// Hashes the object's raw bytes, so T must be trivially copyable and free of padding, whose bytes
// could differ between equal values.
template <typename T>
uint64_t HashValue(const T& value, uint64_t seed) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    return ContentHash(bytes, sizeof(T), seed);
}

}  // namespace

uint64_t ModelContentHash(const ModelData& data) {
    uint64_t h = ContentHash(reinterpret_cast<const uint8_t*>(data.vertices.data()),
                             data.vertices.size() * sizeof(ModelVertex), kContentHashSeed);
    h = ContentHash(reinterpret_cast<const uint8_t*>(data.indices.data()), data.indices.size() * sizeof(uint32_t), h);
    for (const SubMesh& sub : data.subMeshes) {
        // Plain arrays fix which fields are hashed and in what order, whatever the layout of
        // SubMesh.
        const uint32_t range[2] = {sub.firstIndex, sub.indexCount};
        const float colour[4] = {sub.baseColour.r, sub.baseColour.g, sub.baseColour.b, sub.baseColour.a};
        h = HashValue(range, h);
        h = HashValue(colour, h);
        h = HashValue(sub.textureIndex, h);
    }
    for (const std::string& image : data.images) {
        h = ContentHash(reinterpret_cast<const uint8_t*>(image.data()), image.size(), h);
    }
    return h;
}

std::shared_ptr<ModelAsset> MakeModelAsset(ModelData data) {
    auto asset = std::make_shared<ModelAsset>();
    asset->data = std::move(data);
    // Hashes the asset's own copy, because the parameter has been moved from by now.
    asset->hash = ModelContentHash(asset->data);
    // Sized up front so that entry i belongs to image i even when an earlier one fails to decode.
    asset->decodedImages.resize(asset->data.images.size());
    for (size_t i = 0; i < asset->data.images.size(); ++i) {
        const std::string& file = asset->data.images[i];
        std::optional<RgbaImage> decoded = DecodeModelTexture(file);
        if (decoded) asset->decodedImages[i] = std::move(*decoded);
    }
    return asset;
}

}  // namespace pinwall
