#include "media/model/gltf_check.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "media/model/json_value.h"

namespace pinwall {

namespace {

uint32_t Le32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a high byte shifted by 24 would reach
    // the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A JSON number that is a whole number in 0 .. 2^53.
std::optional<uint64_t> Whole(const JsonValue* v) {
    // Written as a negated comparison so that NaN fails too. Up to 2^53 a double holds each whole
    // number exactly, so the cast below loses nothing.
    if (!v || !v->IsNumber() || !(v->number >= 0) || v->number > 9007199254740992.0) return std::nullopt;
    if (std::floor(v->number) != v->number) return std::nullopt;
    return static_cast<uint64_t>(v->number);
}

// An optional whole-number member: its value, fallback when absent, nothing when malformed.
std::optional<uint64_t> WholeOr(const JsonValue& object, std::string_view key, uint64_t fallback) {
    const JsonValue* v = object.Get(key);
    // Absent and malformed must stay apart: a missing byteOffset becomes the fallback, while -1 or
    // 1.5 gives nothing and the caller refuses the file.
    if (!v) return fallback;
    return Whole(v);
}

// Zero marks an unknown type. Multiplied with ComponentCount it stays zero, so one test in
// Accessors catches a bad type of either sort.
size_t ComponentBytes(uint64_t type) {
    switch (type) {
        case 5120:
        case 5121:
            return 1;
        case 5122:
        case 5123:
            return 2;
        case 5125:
        case 5126:
            return 4;
        default:
            return 0;
    }
}

// The number of components in one element, 0 when the type is missing or unknown. A VEC3 of 4-byte
// components thus takes 12 bytes.
size_t ComponentCount(const JsonValue* type) {
    if (!type || !type->IsString()) return 0;
    const std::string& t = type->string;
    if (t == "SCALAR") return 1;
    if (t == "VEC2") return 2;
    if (t == "VEC3") return 3;
    if (t == "VEC4" || t == "MAT2") return 4;
    if (t == "MAT3") return 9;
    if (t == "MAT4") return 16;
    return 0;
}

// The most bytes base64 text can decode to.
uint64_t Base64Capacity(std::string_view uri) {
    const size_t comma = uri.find(',');
    const size_t payload = comma == std::string_view::npos ? 0 : uri.size() - comma - 1;
    // Four characters carry three bytes, with a partial group rounded up: 10 characters give 3
    // groups, so 9 bytes. Padding is not taken off, which makes this an upper bound. Without a
    // comma the payload is empty.
    return (uint64_t(payload) + 3) / 4 * 3;
}

// The members of a glTF 2 array, or of a glTF 1 object keyed by id, in order, with a way to look
// up an element by reference (index or id).
struct Collection {
    // These point into the parsed tree, so a Collection must not outlive it.
    std::vector<const JsonValue*> elements;
    std::map<std::string, size_t> ids;  // glTF 1

    explicit Collection(const JsonValue* v) {
        // A missing member, or one that is neither array nor object, leaves the collection empty,
        // and each lookup in it then fails.
        if (!v) return;
        if (v->IsArray()) {
            for (const JsonValue& e : v->items) elements.push_back(&e);
        } else if (v->IsObject()) {
            for (size_t i = 0; i < v->keys.size() && i < v->items.size(); ++i) {
                // The position is taken before the push below, so it is that element's own index.
                // For a repeated key the first position is kept, yet the element is still added.
                ids.emplace(v->keys[i], elements.size());
                elements.push_back(&v->items[i]);
            }
        }
    }
    std::optional<size_t> Find(const JsonValue* ref) const {
        if (!ref) return std::nullopt;
        // Ids exist only for the object form, so a string reference into an array finds nothing.
        if (ref->IsString()) {
            auto it = ids.find(ref->string);
            if (it == ids.end()) return std::nullopt;
            return it->second;
        }
        // Accepted for both forms; a negative, fractional or too large index finds nothing.
        std::optional<uint64_t> index = Whole(ref);
        if (!index || *index >= elements.size()) return std::nullopt;
        return static_cast<size_t>(*index);
    }
};

struct GltfChecker {
    const JsonValue& root;
    std::optional<uint64_t> binaryChunk;  // bytes of the GLB binary chunk
    const GltfExternalSize& externalSize;

    // One entry per element in document order, in all three vectors, so that a position from
    // Collection::Find indexes them directly.
    std::vector<uint64_t> bufferLengths;
    std::vector<uint64_t> viewLengths;
    std::vector<uint64_t> accessorCounts;

    bool Buffers() {
        Collection buffers(root.Get("buffers"));
        for (size_t i = 0; i < buffers.elements.size(); ++i) {
            const JsonValue& buffer = *buffers.elements[i];
            if (!buffer.IsObject()) return false;
            const std::optional<uint64_t> length = WholeOr(buffer, "byteLength", 0);
            if (!length) return false;
            // Stays empty when the size cannot be told, for example for an external file without a
            // callback. The declared length is then taken as it stands.
            std::optional<uint64_t> present;
            const JsonValue* uri = buffer.Get("uri");
            if (!uri) {
                // A buffer without a uri refers to the GLB binary chunk. Where there is none, 0
                // bytes are present and only a length of 0 passes.
                present = binaryChunk ? *binaryChunk : 0;
            } else if (!uri->IsString()) {
                return false;
            } else if (uri->string.compare(0, 5, "data:") == 0) {
                present = Base64Capacity(uri->string);
            } else if (externalSize) {
                present = externalSize(uri->string);
            }
            // Only a shortage fails: a source larger than the declared length is accepted. Later
            // passes rely on the declared length.
            if (present && *length > *present) return false;
            bufferLengths.push_back(*length);
        }
        return true;
    }

    bool Views() {
        Collection buffers(root.Get("buffers"));
        Collection views(root.Get("bufferViews"));
        for (const JsonValue* view : views.elements) {
            if (!view->IsObject()) return false;
            const std::optional<size_t> buffer = buffers.Find(view->Get("buffer"));
            const std::optional<uint64_t> offset = WholeOr(*view, "byteOffset", 0);
            const std::optional<uint64_t> length = WholeOr(*view, "byteLength", 0);
            const std::optional<uint64_t> stride = WholeOr(*view, "byteStride", 0);
            if (!buffer || !offset || !length || !stride || *stride > 255) return false;
            // In range because Buffers stored a length for each element before this pass began.
            const uint64_t available = bufferLengths[*buffer];
            // Compares with the remainder, since offset plus length could wrap. In a buffer of 100
            // bytes, offset 80 leaves 20, so a length of 30 fails.
            if (*offset > available || *length > available - *offset) return false;
            viewLengths.push_back(*length);
        }
        return true;
    }

    // An accessor's elements, count of them from byteOffset on, must lie inside its view.
    bool Fits(const JsonValue* viewRef, uint64_t offset, uint64_t count, uint64_t elementBytes) {
        Collection views(root.Get("bufferViews"));
        const std::optional<size_t> view = views.Find(viewRef);
        if (!view) return false;
        const std::optional<uint64_t> strideField = WholeOr(*views.elements[*view], "byteStride", 0);
        // A missing or zero stride means tightly packed elements. Callers pass a nonzero
        // elementBytes, so the division below never divides by zero.
        const uint64_t stride = strideField && *strideField > 0 ? *strideField : elementBytes;
        // No elements take no bytes, so the offset does not matter, but the view itself must still
        // exist.
        if (count == 0) return true;
        const uint64_t length = viewLengths[*view];
        // Room for one element is checked first, so that the subtraction below cannot wrap.
        if (offset > length || elementBytes > length - offset) return false;
        // The last element starts count - 1 strides after the first; dividing avoids a product
        // that could overflow. With length 100, offset 4, elements of 12 bytes and stride 16, 84 /
        // 16 gives 5, so 6 elements fit and end at byte 96.
        return (count - 1) <= (length - offset - elementBytes) / stride;
    }

    bool Accessors() {
        Collection accessors(root.Get("accessors"));
        for (const JsonValue* accessor : accessors.elements) {
            if (!accessor->IsObject()) return false;
            const std::optional<uint64_t> count = Whole(accessor->Get("count"));
            const std::optional<uint64_t> componentType = Whole(accessor->Get("componentType"));
            const std::optional<uint64_t> offset = WholeOr(*accessor, "byteOffset", 0);
            // count and componentType are required, whereas a missing byteOffset means 0.
            if (!count || !componentType || !offset || *count > kMaxGltfAccessorCount) return false;
            const size_t elementBytes = ComponentBytes(*componentType) * ComponentCount(accessor->Get("type"));
            if (elementBytes == 0) return false;
            // An accessor without a view has no bytes to check, but its count is still recorded
            // for the corner total.
            if (const JsonValue* view = accessor->Get("bufferView")) {
                if (!Fits(view, *offset, *count, elementBytes)) return false;
            }
            if (const JsonValue* sparse = accessor->Get("sparse")) {
                const std::optional<uint64_t> sparseCount = Whole(sparse->Get("count"));
                const JsonValue* indices = sparse->Get("indices");
                const JsonValue* values = sparse->Get("values");
                // A sparse part replaces some of the accessor's elements, so it cannot have more
                // entries than the accessor.
                if (!sparseCount || *sparseCount > *count || !indices || !values) return false;
                const std::optional<uint64_t> indexType = Whole(indices->Get("componentType"));
                const std::optional<uint64_t> indexOffset = WholeOr(*indices, "byteOffset", 0);
                const std::optional<uint64_t> valueOffset = WholeOr(*values, "byteOffset", 0);
                if (!indexType || !indexOffset || !valueOffset || ComponentBytes(*indexType) == 0) return false;
                // Both lists hold sparseCount entries, but the indices are sized by their own
                // component type and the values by the accessor's element size.
                if (!Fits(indices->Get("bufferView"), *indexOffset, *sparseCount, ComponentBytes(*indexType)) ||
                    !Fits(values->Get("bufferView"), *valueOffset, *sparseCount, elementBytes))
                    return false;
            }
            accessorCounts.push_back(*count);
        }
        return true;
    }

    // Every node has at most one parent, the tree has no cycles and is at most
    // kMaxGltfNodeDepth deep; the nodes with one more for each instanced copy of a mesh are at most
    // kMaxGltfNodes, and the mesh instances add up to at most kMaxModelCorners corners.
    bool Nodes() {
        Collection nodes(root.Get("nodes"));
        const size_t count = nodes.elements.size();
        if (count > kMaxGltfNodes) return false;
        std::vector<std::vector<size_t>> children(count);
        std::vector<bool> hasParent(count, false);
        for (size_t i = 0; i < count; ++i) {
            const JsonValue* node = nodes.elements[i];
            if (!node->IsObject()) return false;
            const JsonValue* list = node->Get("children");
            if (!list) continue;
            if (!list->IsArray()) return false;
            for (const JsonValue& ref : list->items) {
                const std::optional<size_t> child = nodes.Find(&ref);
                if (!child || hasParent[*child]) return false;
                hasParent[*child] = true;
                children[i].push_back(*child);
            }
        }
        size_t reached = 0;
        std::vector<std::pair<size_t, size_t>> pending;  // node, depth
        for (size_t i = 0; i < count; ++i) {
            if (!hasParent[i]) pending.emplace_back(i, 1);
        }
        while (!pending.empty()) {
            const auto [node, depth] = pending.back();
            pending.pop_back();
            if (depth > kMaxGltfNodeDepth) return false;
            ++reached;
            for (size_t child : children[node]) pending.emplace_back(child, depth + 1);
        }
        if (reached != count) return false;  // a cycle: those nodes have no root

        Collection meshes(root.Get("meshes"));
        Collection accessors(root.Get("accessors"));
        uint64_t corners = 0;
        uint64_t instanceNodes = 0;
        for (const JsonValue* node : nodes.elements) {
            // A mesh drawn once per instance (EXT_mesh_gpu_instancing) becomes a node for each.
            uint64_t copies = 1;
            if (node->Get("mesh")) {
                const JsonValue* extensions = node->Get("extensions");
                const JsonValue* instancing = extensions ? extensions->Get("EXT_mesh_gpu_instancing") : nullptr;
                const JsonValue* attributes = instancing ? instancing->Get("attributes") : nullptr;
                if (attributes && attributes->IsObject() && !attributes->items.empty()) {
                    const std::optional<size_t> accessor = accessors.Find(&attributes->items.front());
                    if (!accessor || *accessor >= accessorCounts.size()) return false;
                    copies = accessorCounts[*accessor];
                    instanceNodes += copies;
                    if (instanceNodes > kMaxGltfNodes - count) return false;
                }
            }
            uint64_t nodeCorners = 0;
            std::vector<size_t> instanced;
            if (const JsonValue* mesh = node->Get("mesh")) {
                const std::optional<size_t> index = meshes.Find(mesh);
                if (!index) return false;
                instanced.push_back(*index);
            }
            if (const JsonValue* list = node->Get("meshes"); list && list->IsArray()) {  // glTF 1
                for (const JsonValue& ref : list->items) {
                    const std::optional<size_t> index = meshes.Find(&ref);
                    if (!index) return false;
                    instanced.push_back(*index);
                }
            }
            for (size_t m : instanced) {
                const JsonValue* primitives = meshes.elements[m]->Get("primitives");
                if (!primitives || !primitives->IsArray()) continue;
                for (const JsonValue& primitive : primitives->items) {
                    std::optional<size_t> accessor = accessors.Find(primitive.Get("indices"));
                    if (!accessor) {
                        const JsonValue* attributes = primitive.Get("attributes");
                        accessor = attributes ? accessors.Find(attributes->Get("POSITION")) : std::nullopt;
                    }
                    if (accessor && *accessor < accessorCounts.size()) nodeCorners += accessorCounts[*accessor];
                    if (nodeCorners > kMaxModelCorners) return false;
                }
            }
            if (copies > 0 && nodeCorners > (kMaxModelCorners - corners) / copies) return false;
            corners += nodeCorners * copies;
        }
        return true;
    }
};

}  // namespace

bool CheckGltf(const uint8_t* data, size_t size, const GltfExternalSize& externalSize) {
    if (!data) return false;
    std::string_view json;
    std::optional<uint64_t> binaryChunk;
    if (size >= 4 && std::memcmp(data, "glTF", 4) == 0) {
        // Both versions have 20 bytes before the JSON: a 12-byte header and two 4-byte fields.
        if (size < 20) return false;
        const uint32_t version = Le32(data + 4);
        const uint64_t length = Le32(data + 8);
        // From here on the stated length bounds the reads, and bytes after it are ignored. The
        // lower bound keeps length - 20 from wrapping.
        if (length > size || length < 20) return false;
        if (version == 1) {
            // Header, then the scene's JSON of the given length, then the binary body.
            const uint64_t sceneLength = Le32(data + 12);
            if (sceneLength > length - 20) return false;
            json = std::string_view(reinterpret_cast<const char*>(data + 20), sceneLength);
            // Whatever follows the scene is the binary body: a length of 1000 with a scene of 300
            // leaves 680.
            binaryChunk = length - 20 - sceneLength;
        } else if (version == 2) {
            // Chunks of (length, type, data), each inside the stated file length; the first is
            // the JSON, an optional binary chunk follows.
            uint64_t at = 12;
            bool first = true;
            while (at < length) {
                if (length - at < 8) return false;
                const uint64_t chunkLength = Le32(data + at);
                const uint32_t type = Le32(data + at + 4);
                // Keeps the chunk inside the file and at no greater than length, so the
                // subtractions above cannot wrap on the next turn.
                if (chunkLength > length - at - 8) return false;
                const char* body = reinterpret_cast<const char*>(data + at + 8);
                if (first) {
                    if (type != 0x4E4F534Au) return false;  // "JSON"
                    json = std::string_view(body, chunkLength);
                } else if (type == 0x004E4942u && !binaryChunk) {  // "BIN"
                    binaryChunk = chunkLength;
                }
                first = false;
                // Moves on by at least 8 bytes, so even empty chunks cannot stall the loop.
                at += 8 + chunkLength;
            }
            if (first) return false;
        } else {
            return false;
        }
    } else {
        json = std::string_view(reinterpret_cast<const char*>(data), size);
        // Drops a UTF-8 byte order mark, so that the parser starts at the JSON itself.
        if (json.substr(0, 3) == "\xEF\xBB\xBF") json.remove_prefix(3);
    }
    // Must stay alive while the checker runs, since the checker and its collections point into it.
    const std::optional<JsonValue> root = ParseJson(json, kMaxGltfJsonDepth);
    if (!root || !root->IsObject()) return false;
    GltfChecker checker{*root, binaryChunk, externalSize, {}, {}, {}};
    return checker.Buffers() && checker.Views() && checker.Accessors() && checker.Nodes();
}

}  // namespace pinwall
