/*
 * Flattens an imported Assimp scene into one vertex list, one index list and a row of sub-meshes,
 * all in world space. BakeModelScene sets up a SceneBaker, whose Run walks the node tree,
 * multiplies the transforms on the way down and bakes a mesh again for each node that refers to
 * it. BakeMesh appends geometry first and looks up the material last, so a mesh without usable
 * triangles causes no picture to be read. Looks and images are cached for one call. Passing the
 * corner limit ends the walk with a false result and leaves what was baked so far in the caller's
 * data.
 */
#include "media/model/model_bake.h"

#include <assimp/material.h>
#include <assimp/metadata.h>
#include <assimp/scene.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "media/model/model_linked_files.h"

namespace pinwall {

namespace {

// An affine transform: three rows of a 4 x 4 matrix whose last row is (0, 0, 0, 1).
struct Affine {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// Assimp keeps the translation in a4, b4 and c4, so it lands in column 3 here. The fourth row is
// dropped, which loses nothing as long as it is (0, 0, 0, 1).
Affine FromAssimp(const aiMatrix4x4& a) {
    Affine t;
    const float rows[3][4] = {{a.a1, a.a2, a.a3, a.a4}, {a.b1, a.b2, a.b3, a.b4}, {a.c1, a.c2, a.c3, a.c4}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) t.m[r][c] = rows[r][c];
    }
    return t;
}

// The product applies b first, then a.
Affine operator*(const Affine& a, const Affine& b) {
    Affine t;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double v = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
            // The unstored last row of b is (0, 0, 0, 1), so a's translation enters column 3
            // alone. With a moving x by 5, and b doubling x and then adding 1, the entry is 1 + 5
            // = 6 and x = 3 ends at 3 * 2 + 6 = 12.
            if (c == 3) v += a.m[r][3];
            t.m[r][c] = v;
        }
    }
    return t;
}

// A node's world transform with the matrix its normals are transformed by: the cofactor matrix
// of the upper 3 x 3, negated when the transform mirrors (the inverse transpose up to scale).
struct InstanceTransform {
    Affine world;
    double normal[3][3] = {};
    bool mirrored = false;
};

// Normals need their own matrix because uneven scaling tilts them. Doubling x gives the cofactors
// (1, 2, 2) on the diagonal, so the normal (1, 1, 0) turns towards (1, 2, 0) and stays at right
// angles to the stretched surface.
InstanceTransform MakeInstanceTransform(const Affine& world) {
    InstanceTransform t;
    t.world = world;
    const auto& a = world.m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Taking the next two rows and columns in a circle builds the alternating cofactor
            // sign into the order of the products.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            t.normal[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
        }
    }
    // The determinant expanded along the first row, reusing the cofactors; it must be taken before
    // they are negated below.
    const double det = a[0][0] * t.normal[0][0] + a[0][1] * t.normal[0][1] + a[0][2] * t.normal[0][2];
    t.mirrored = det < 0;
    if (t.mirrored) {
        // The cofactor matrix is the inverse transpose times the determinant, so a negative
        // determinant would turn the normals to the wrong side.
        for (auto& row : t.normal) {
            for (double& v : row) v = -v;
        }
    }
    return t;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A position that is not finite carries through to the result, so BakeMesh tests the points with
// Finite before using them.
Vec3 TransformPoint(const Affine& t, const aiVector3D& p) {
    const auto& m = t.m;
    return {static_cast<float>(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3]),
            static_cast<float>(m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3]),
            static_cast<float>(m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3])};
}

// The unit vector along (x, y, z); (0, 0, 1) when it has no length or is not finite.
Vec3 Normalised(double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    // Triangles without area end up here, as the cross product of their edges is zero; dividing by
    // that length would give NaN.
    if (!std::isfinite(length) || length < 1e-30) return {0, 0, 1};
    const Vec3 n{static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
    return Finite(n) ? n : Vec3{0, 0, 1};
}

Vec3 TransformNormal(const InstanceTransform& t, const aiVector3D& n) {
    const auto& m = t.normal;
    return Normalised(m[0][0] * n.x + m[0][1] * n.y + m[0][2] * n.z, m[1][0] * n.x + m[1][1] * n.y + m[1][2] * n.z,
                      m[2][0] * n.x + m[2][1] * n.y + m[2][2] * n.z);
}

// The cross product of two edges, so the corner order decides the side. For (0,0,0), (1,0,0),
// (0,1,0) it is (0, 0, 1). Mirrored in x, the second corner is (-1,0,0) and the product points to
// -z; the sign turns it back.
Vec3 FaceNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2, bool mirrored) {
    const double ax = double(p1.x) - p0.x, ay = double(p1.y) - p0.y, az = double(p1.z) - p0.z;
    const double bx = double(p2.x) - p0.x, by = double(p2.y) - p0.y, bz = double(p2.z) - p0.z;
    const double sign = mirrored ? -1.0 : 1.0;
    return Normalised(sign * (ay * bz - az * by), sign * (az * bx - ax * bz), sign * (ax * by - ay * bx));
}

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// The scene's number stored under key, whatever numeric type the importer chose.
std::optional<double> MetadataNumber(const aiMetadata* meta, const char* key) {
    if (!meta || !meta->mKeys || !meta->mValues) return std::nullopt;
    for (unsigned i = 0; i < meta->mNumProperties; ++i) {
        // The first entry with this key decides: if it is empty or not one of the number types
        // below, the result is nothing and later entries are not tried.
        if (std::strcmp(meta->mKeys[i].C_Str(), key) != 0) continue;
        const aiMetadataEntry& entry = meta->mValues[i];
        if (!entry.mData) return std::nullopt;
        switch (entry.mType) {
            case AI_INT32:
                return *static_cast<const int32_t*>(entry.mData);
            case AI_UINT64:
                return static_cast<double>(*static_cast<const uint64_t*>(entry.mData));
            case AI_FLOAT:
                return *static_cast<const float*>(entry.mData);
            case AI_DOUBLE:
                return *static_cast<const double*>(entry.mData);
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// FBX files say which of their axes points right, up and towards the viewer, and how many
// centimetres one unit is. This is the transform to right-handed Y-up metres; settings that are
// missing or make no sense leave the axes (or the unit) as they are.
Affine FbxAxesAndUnit(const aiScene& scene) {
    Affine t;
    const char* axisKeys[3] = {"CoordAxis", "UpAxis", "FrontAxis"};
    const char* signKeys[3] = {"CoordAxisSign", "UpAxisSign", "FrontAxisSign"};
    int axis[3] = {0, 1, 2};
    double sign[3] = {1, 1, 1};
    bool axesValid = true;
    for (int k = 0; k < 3 && axesValid; ++k) {
        const std::optional<double> a = MetadataNumber(scene.mMetaData, axisKeys[k]);
        const std::optional<double> s = MetadataNumber(scene.mMetaData, signKeys[k]);
        // Comparing with the exact values also refuses NaN and fractions, so the cast to int below
        // yields a usable column index.
        if (!a || !s || !(*a == 0 || *a == 1 || *a == 2) || !(*s == 1 || *s == -1)) {
            axesValid = false;
            break;
        }
        axis[k] = static_cast<int>(*a);
        sign[k] = *s;
    }
    // Two directions on the same axis would flatten the model into a plane, so the whole axis
    // setting is dropped.
    if (axesValid && (axis[0] == axis[1] || axis[1] == axis[2] || axis[0] == axis[2])) axesValid = false;
    double scale = 1;
    if (const std::optional<double> unit = MetadataNumber(scene.mMetaData, "UnitScaleFactor");
        unit && std::isfinite(*unit) && *unit > 0) {
        // The factor is in centimetres: 1 becomes 0.01 and 2.54 becomes 0.0254. Without a valid
        // factor the scale stays 1.
        scale = *unit / 100.0;
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) t.m[r][c] = 0;
        if (axesValid) {
            // Row r picks the file axis that becomes output axis r. With right 0, up 2, front 1
            // with sign -1 and a factor of 1, the point (100, 200, 300) becomes (1, 3, -2).
            t.m[r][axis[r]] = sign[r] * scale;
        } else {
            t.m[r][r] = scale;
        }
    }
    return t;
}

// The defaults, opaque white and no texture, also serve for meshes whose material is missing.
struct MaterialLook {
    Rgba colour{1, 1, 1, 1};
    int32_t texture = -1;
};

// key, type and index are separate parameters because Assimp's AI_MATKEY macros expand to these
// three arguments. A channel that is not finite becomes 1.
std::optional<Rgba> MaterialColour(const aiMaterial& material, const char* key, unsigned type, unsigned index) {
    aiColor4D c;
    if (material.Get(key, type, index, c) != AI_SUCCESS) return std::nullopt;
    return Rgba{FiniteOr(c.r, 1), FiniteOr(c.g, 1), FiniteOr(c.b, 1), FiniteOr(c.a, 1)};
}

struct SceneBaker {
    const aiScene& scene;
    ModelFormat format;
    std::string folder;
    ModelData& out;
    std::vector<std::optional<MaterialLook>> looks;
    std::map<unsigned, int32_t> embeddedImages;  // embedded texture index -> image index or -1
    std::map<std::string, int32_t> fileImages;   // joined path -> image index or -1
    bool tooLarge = false;                       // the model bakes to more than kMaxModelCorners

    // The image for a texture name in the material: an embedded texture ("*n" or a matching file
    // name), else a file beside the model. -1 when it cannot be had; each image is added once.
    int32_t ImageFor(const std::string& name) {
        if (name.empty()) return -1;
        std::optional<unsigned> embedded;
        if (name[0] == '*') {
            unsigned index = 0;
            const char* end = name.data() + name.size();
            auto [ptr, ec] = std::from_chars(name.data() + 1, end, index);
            // The number must fill the rest of the name and lie in range: with two textures "*1"
            // is accepted, while "*2" and "*1x" give -1. Such a name is never tried as a file.
            if (ec == std::errc() && ptr == end && index < scene.mNumTextures)
                embedded = index;
            else
                return -1;
        } else if (scene.mNumTextures > 0) {
            const int index = scene.GetEmbeddedTextureAndIndex(name.c_str()).second;
            if (index >= 0) embedded = static_cast<unsigned>(index);
        }
        if (embedded) {
            // The entry goes in as -1 before the texture is looked at, so a failure is remembered
            // just like a success.
            auto [it, added] = embeddedImages.try_emplace(*embedded, -1);
            if (!added) return it->second;
            const aiTexture* texture = scene.mTextures ? scene.mTextures[*embedded] : nullptr;
            // Only compressed files (mHeight 0, mWidth bytes) are picture files; raw texel
            // arrays are not kept.
            if (texture && texture->pcData && texture->mHeight == 0 && texture->mWidth > 0) {
                it->second = static_cast<int32_t>(out.images.size());
                out.images.emplace_back(reinterpret_cast<const char*>(texture->pcData), texture->mWidth);
            }
            return it->second;
        }
        // Data URIs arrive decoded as embedded textures; one that did not cannot be read.
        if (name.compare(0, 5, "data:") == 0) return -1;
        // glTF refers to files by URI, so the name is decoded before it is joined; names from
        // other formats are used as written. The joined path is the cache key, so materials naming
        // the same path share one image.
        const std::string path = JoinModelPath(folder, format == ModelFormat::Gltf ? DecodeUriPath(name) : name);
        auto [it, added] = fileImages.try_emplace(path, -1);
        if (!added) return it->second;
        LinkedFile file = ReadLinkedFile(path, kMaxModelTextureBytes);
        if (file.ok && !file.bytes.empty()) {
            it->second = static_cast<int32_t>(out.images.size());
            out.images.emplace_back(file.bytes.begin(), file.bytes.end());
        }
        return it->second;
    }

    std::optional<std::string> TextureName(const aiMaterial& material) {
        // Base colour is asked for first and diffuse is the fallback, also when a base colour
        // texture is counted but cannot be fetched.
        for (aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
            if (material.GetTextureCount(type) == 0) continue;
            aiString name;
            if (material.GetTexture(type, 0, &name) == AI_SUCCESS) return std::string(name.C_Str());
        }
        return std::nullopt;
    }

    MaterialLook LookOf(unsigned materialIndex) {
        if (materialIndex >= scene.mNumMaterials || !scene.mMaterials || !scene.mMaterials[materialIndex]) return {};
        // Sized once to the full material count, so the reference taken next stays valid while
        // ImageFor runs.
        if (looks.size() < scene.mNumMaterials) looks.resize(scene.mNumMaterials);
        std::optional<MaterialLook>& cached = looks[materialIndex];
        if (cached) return *cached;
        const aiMaterial& material = *scene.mMaterials[materialIndex];
        MaterialLook look;
        if (std::optional<std::string> name = TextureName(material)) look.texture = ImageFor(*name);
        std::optional<Rgba> colour = MaterialColour(material, AI_MATKEY_BASE_COLOR);
        if (!colour) colour = MaterialColour(material, AI_MATKEY_COLOR_DIFFUSE);
        if (format == ModelFormat::Gltf) {
            // The base colour factor tints the texture.
            if (colour) look.colour = *colour;
        } else {
            // Outside glTF the colour stands in for a texture instead of tinting it. With a loaded
            // texture, diffuse grey 0.5 and opacity 0.25 the look is (1, 1, 1, 0.25). If the
            // texture could not be had, the grey is used.
            if (colour && look.texture < 0) look.colour = *colour;
            float opacity = 1;
            if (material.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && std::isfinite(opacity)) {
                look.colour.a = opacity;
            }
        }
        cached = look;
        return look;
    }

    ModelVertex MakeVertex(const Vec3& p, const Vec3& n, const aiMesh& mesh, unsigned index) const {
        ModelVertex v;
        v.px = p.x, v.py = p.y, v.pz = p.z;
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
        if (mesh.mTextureCoords[0]) {
            const aiVector3D& t = mesh.mTextureCoords[0][index];
            v.u = FiniteOr(t.x, 0);
            // Turns the vertical texture coordinate over, so 0.25 becomes 0.75. A mesh without
            // coordinates keeps the vertex defaults.
            v.v = FiniteOr(1.0f - t.y, 0);
        }
        return v;
    }

    void BakeMesh(const aiMesh& mesh, const InstanceTransform& t) {
        const unsigned count = mesh.mNumVertices;
        if (count == 0 || !mesh.mVertices || mesh.mNumFaces == 0 || !mesh.mFaces) return;
        // All positions are transformed up front, since several triangles may use the same one.
        std::vector<Vec3> positions(count);
        for (unsigned i = 0; i < count; ++i) positions[i] = TransformPoint(t.world, mesh.mVertices[i]);

        const size_t firstVertex = out.vertices.size();
        const size_t firstIndex = out.indices.size();
        // glTF meshes with normals keep their shared vertices. Others get three vertices of their
        // own per triangle, which lets flat normals differ between neighbours that share a corner.
        const bool keepVertexList = format == ModelFormat::Gltf && mesh.mNormals;
        constexpr size_t kIndexLimit = std::numeric_limits<uint32_t>::max();
        if (keepVertexList) {
            // Keeps the highest index, firstVertex + count - 1, below the largest uint32_t, which
            // marks dropped vertices in slot.
            if (firstVertex + count > kIndexLimit) return;
            // Checked before anything is added, counting every face even if some are skipped
            // later. 3ull makes the product 64 bits wide: two billion faces need six billion
            // indices, too many for 32 bits.
            if (firstVertex + count > kMaxModelCorners || firstIndex + 3ull * mesh.mNumFaces > kMaxModelCorners) {
                tooLarge = true;
                return;
            }
            // Vertices with a position that is not finite are left out with every triangle
            // that uses them.
            constexpr uint32_t kDropped = std::numeric_limits<uint32_t>::max();
            // Maps mesh vertices to places in the shared list. With firstVertex 100, four vertices
            // and number 1 not finite, slot holds 100, dropped, 101, 102; the face (0, 2, 3)
            // becomes 100, 101, 102 and (0, 1, 2) is left out.
            std::vector<uint32_t> slot(count, kDropped);
            for (unsigned i = 0; i < count; ++i) {
                if (!Finite(positions[i])) continue;
                slot[i] = static_cast<uint32_t>(out.vertices.size());
                out.vertices.push_back(MakeVertex(positions[i], TransformNormal(t, mesh.mNormals[i]), mesh, i));
            }
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                // Points, lines and larger polygons are skipped; only triangles are baked.
                if (face.mNumIndices != 3 || !face.mIndices) continue;
                uint32_t corner[3];
                bool usable = true;
                for (int k = 0; k < 3; ++k) {
                    // An index past the end is clamped to the last vertex, which keeps the read
                    // inside slot.
                    corner[k] = slot[std::min(face.mIndices[k], count - 1)];
                    usable = usable && corner[k] != kDropped;
                }
                if (usable) out.indices.insert(out.indices.end(), corner, corner + 3);
            }
            // No triangle survived, so the vertices just added are taken off again; no index
            // refers to them.
            if (out.indices.size() == firstIndex) out.vertices.resize(firstVertex);
        } else {
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                if (face.mNumIndices != 3 || !face.mIndices) continue;
                if (out.vertices.size() + 3 > kIndexLimit) break;
                if (out.vertices.size() + 3 > kMaxModelCorners) {
                    tooLarge = true;
                    return;
                }
                unsigned corner[3];
                for (int k = 0; k < 3; ++k) corner[k] = std::min(face.mIndices[k], count - 1);
                const Vec3& p0 = positions[corner[0]];
                const Vec3& p1 = positions[corner[1]];
                const Vec3& p2 = positions[corner[2]];
                if (!Finite(p0) || !Finite(p1) || !Finite(p2)) continue;
                // One normal serves all three corners, computed from the transformed points, which
                // is why it needs to know about mirroring.
                const Vec3 flat = mesh.mNormals ? Vec3{} : FaceNormal(p0, p1, p2, t.mirrored);
                for (int k = 0; k < 3; ++k) {
                    const Vec3 n = mesh.mNormals ? TransformNormal(t, mesh.mNormals[corner[k]]) : flat;
                    // Read before the vertex is added, so the index is the place the new vertex
                    // will take.
                    out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
                    out.vertices.push_back(MakeVertex(positions[corner[k]], n, mesh, corner[k]));
                }
            }
        }
        const size_t added = out.indices.size() - firstIndex;
        if (added == 0) return;
        const MaterialLook look = LookOf(mesh.mMaterialIndex);
        SubMesh sub;
        // Indices count from the start of the whole vertex list, so a sub-mesh needs just its
        // range of indices and no vertex offset.
        sub.firstIndex = static_cast<uint32_t>(firstIndex);
        sub.indexCount = static_cast<uint32_t>(added);
        sub.baseColour = look.colour;
        sub.textureIndex = look.texture;
        out.subMeshes.push_back(sub);
    }

    void Run() {
        if (!scene.mRootNode) return;
        Affine root;
        // Placed above the root node, so the axis and unit change is applied after the file's own
        // transforms.
        if (format == ModelFormat::Fbx) root = FbxAxesAndUnit(scene);
        // Depth-first with an explicit stack, children in order, so that deep trees cannot
        // exhaust the thread's stack.
        std::vector<std::pair<const aiNode*, Affine>> pending;
        pending.emplace_back(scene.mRootNode, root);
        while (!pending.empty() && !tooLarge) {
            // Copies the entry, because pop_back destroys it and the pushes below may move the
            // stack.
            auto [node, parent] = pending.back();
            pending.pop_back();
            // The parent stands on the left: a point goes through the node's own transform first,
            // then its ancestors'.
            const Affine world = parent * FromAssimp(node->mTransformation);
            if (node->mNumMeshes > 0 && node->mMeshes) {
                const InstanceTransform t = MakeInstanceTransform(world);
                for (unsigned i = 0; i < node->mNumMeshes; ++i) {
                    const unsigned meshIndex = node->mMeshes[i];
                    if (meshIndex >= scene.mNumMeshes || !scene.mMeshes || !scene.mMeshes[meshIndex]) continue;
                    BakeMesh(*scene.mMeshes[meshIndex], t);
                    if (tooLarge) return;
                }
            }
            if (!node->mChildren) continue;
            // Pushed last to first so that the first child is popped next, and its whole subtree
            // is done before its sibling. The test comes before the decrement takes effect, so a
            // node with no children skips the loop.
            for (unsigned c = node->mNumChildren; c-- > 0;) {
                if (node->mChildren[c]) pending.emplace_back(node->mChildren[c], world);
            }
        }
    }
};

}  // namespace

bool BakeModelScene(const aiScene& scene, ModelFormat format, const std::string& folder, ModelData& data) {
    // The initialisers follow the order of SceneBaker's members. out refers straight to data, so
    // meshes and images are appended to whatever it already holds.
    SceneBaker baker{scene, format, folder, data, {}, {}, {}, false};
    baker.Run();
    return !baker.tooLarge;
}

}  // namespace pinwall
