#include "media/model/gltf_instancing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "media/model/gltf_check.h"
#include "media/model/json_value.h"

namespace pinwall {

namespace {

constexpr std::string_view kExtension = "EXT_mesh_gpu_instancing";
constexpr uint32_t kJsonChunk = 0x4E4F534Au;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942u;   // "BIN"

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PutLe32(std::vector<uint8_t>& out, uint64_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

std::optional<uint64_t> Whole(const JsonValue* v) {
    if (!v || !v->IsNumber() || !(v->number >= 0) || v->number > 9007199254740992.0) return std::nullopt;
    if (std::floor(v->number) != v->number) return std::nullopt;
    return static_cast<uint64_t>(v->number);
}

std::optional<uint64_t> WholeOr(const JsonValue& object, std::string_view key, uint64_t fallback) {
    const JsonValue* v = object.Get(key);
    if (!v) return fallback;
    return Whole(v);
}

JsonValue* Member(JsonValue& object, std::string_view key) {
    if (!object.IsObject()) return nullptr;
    for (size_t i = 0; i < object.keys.size() && i < object.items.size(); ++i) {
        if (object.keys[i] == key) return &object.items[i];
    }
    return nullptr;
}

// Removes every member named key.
void Erase(JsonValue& object, std::string_view key) {
    for (size_t i = std::min(object.keys.size(), object.items.size()); i-- > 0;) {
        if (object.keys[i] == key) {
            object.keys.erase(object.keys.begin() + static_cast<ptrdiff_t>(i));
            object.items.erase(object.items.begin() + static_cast<ptrdiff_t>(i));
        }
    }
}

void Add(JsonValue& object, std::string key, JsonValue value) {
    object.keys.push_back(std::move(key));
    object.items.push_back(std::move(value));
}

JsonValue Number(double number) {
    JsonValue v;
    v.type = JsonValue::Type::Number;
    v.number = number;
    return v;
}

JsonValue NumberArray(const float* values, size_t count) {
    JsonValue v;
    v.type = JsonValue::Type::Array;
    for (size_t i = 0; i < count; ++i) v.items.push_back(Number(values[i]));
    return v;
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// The bytes of a base64 data: URI; nothing when it is not one or the text is broken.
std::optional<std::vector<uint8_t>> DecodeDataUri(std::string_view uri) {
    const size_t comma = uri.find(',');
    if (comma == std::string_view::npos || uri.substr(0, comma).find(";base64") == std::string_view::npos)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve((uri.size() - comma) / 4 * 3 + 3);
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = comma + 1; i < uri.size(); ++i) {
        const char c = uri[i];
        if (c == '=') break;
        const int digit = Base64Digit(c);
        if (digit < 0) return std::nullopt;
        bits = (bits << 6) | uint32_t(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    return out;
}

struct InstanceReader {
    const JsonValue& root;
    const std::vector<uint8_t>* binaryChunk;  // GLB binary chunk, or null
    const GltfExternalBytes& externalBytes;
    std::map<size_t, std::vector<uint8_t>> decoded;  // data: URI buffers by index

    // The bytes present for a buffer, limited to its stated length; null when it cannot be read.
    const std::vector<uint8_t>* BufferBytes(size_t index, uint64_t& length) {
        const JsonValue* buffers = root.Get("buffers");
        if (!buffers || !buffers->IsArray() || index >= buffers->items.size()) return nullptr;
        const JsonValue& buffer = buffers->items[index];
        const std::optional<uint64_t> stated = Whole(buffer.Get("byteLength"));
        if (!buffer.IsObject() || !stated) return nullptr;
        const std::vector<uint8_t>* bytes = nullptr;
        const JsonValue* uri = buffer.Get("uri");
        if (!uri) {
            bytes = binaryChunk;
        } else if (!uri->IsString()) {
            return nullptr;
        } else if (uri->string.compare(0, 5, "data:") == 0) {
            auto it = decoded.find(index);
            if (it == decoded.end()) {
                std::optional<std::vector<uint8_t>> data = DecodeDataUri(uri->string);
                if (!data) return nullptr;
                it = decoded.emplace(index, std::move(*data)).first;
            }
            bytes = &it->second;
        } else if (externalBytes) {
            bytes = externalBytes(uri->string);
        }
        if (!bytes || *stated > bytes->size()) return nullptr;
        length = *stated;
        return bytes;
    }

    // Where count elements of elementBytes each start in a buffer view, from byteOffset on, and
    // the distance between them; null when the view is malformed or they lie outside the bytes
    // present. stride (when not zero) is the view's byteStride, which may not be given where the
    // elements are packed tightly.
    const uint8_t* Elements(const JsonValue* viewRef, uint64_t offset, uint64_t count, uint64_t elementBytes,
                            bool strideAllowed, uint64_t& stride) {
        const JsonValue* views = root.Get("bufferViews");
        const std::optional<uint64_t> viewIndex = Whole(viewRef);
        if (!views || !views->IsArray() || !viewIndex || *viewIndex >= views->items.size()) return nullptr;
        const JsonValue& view = views->items[*viewIndex];
        if (!view.IsObject()) return nullptr;
        const std::optional<uint64_t> buffer = Whole(view.Get("buffer"));
        const std::optional<uint64_t> viewOffset = WholeOr(view, "byteOffset", 0);
        const std::optional<uint64_t> viewLength = Whole(view.Get("byteLength"));
        const std::optional<uint64_t> strideField = WholeOr(view, "byteStride", 0);
        if (!buffer || !viewOffset || !viewLength || !strideField || *strideField > 255) return nullptr;
        if (*strideField && !strideAllowed) return nullptr;
        uint64_t bufferLength = 0;
        const std::vector<uint8_t>* bytes = BufferBytes(static_cast<size_t>(*buffer), bufferLength);
        if (!bytes || *viewOffset > bufferLength || *viewLength > bufferLength - *viewOffset) return nullptr;
        stride = *strideField ? *strideField : elementBytes;
        if (count == 0 || stride < elementBytes || offset > *viewLength || elementBytes > *viewLength - offset ||
            count - 1 > (*viewLength - offset - elementBytes) / stride)
            return nullptr;
        return bytes->data() + *viewOffset + offset;
    }

    // The components of one element as floats: float components, or normalized integers.
    static bool Decode(const uint8_t* element, uint64_t componentType, size_t components, float* out) {
        for (size_t c = 0; c < components; ++c) {
            float value = 0;
            switch (componentType) {
                case 5126: {
                    const uint32_t word = Le32(element + 4 * c);
                    std::memcpy(&value, &word, sizeof value);
                    break;
                }
                case 5120:
                    value = std::max(float(static_cast<int8_t>(element[c])) / 127.0f, -1.0f);
                    break;
                case 5121:
                    value = float(element[c]) / 255.0f;
                    break;
                case 5122: {
                    const uint8_t* p = element + 2 * c;
                    value = std::max(float(static_cast<int16_t>(p[0] | (p[1] << 8))) / 32767.0f, -1.0f);
                    break;
                }
                default: {
                    const uint8_t* p = element + 2 * c;
                    value = float(uint16_t(p[0] | (p[1] << 8))) / 65535.0f;
                    break;
                }
            }
            if (!std::isfinite(value)) return false;
            out[c] = value;
        }
        return true;
    }

    // One attribute of the instances: count elements of components values each, read as floats.
    // Float components, or normalized integers where integers are allowed; sparse accessors are
    // read with their replaced elements. Nothing when the accessor is malformed, lies outside the
    // bytes present or holds a value that is not finite.
    std::optional<std::vector<float>> Attribute(const JsonValue* ref, size_t components, bool integersAllowed,
                                                uint64_t& count) {
        const JsonValue* accessors = root.Get("accessors");
        const std::optional<uint64_t> index = Whole(ref);
        if (!accessors || !accessors->IsArray() || !index || *index >= accessors->items.size()) return std::nullopt;
        const JsonValue& accessor = accessors->items[*index];
        if (!accessor.IsObject()) return std::nullopt;
        const JsonValue* type = accessor.Get("type");
        if (!type || !type->IsString() || type->string != (components == 3 ? "VEC3" : "VEC4")) return std::nullopt;
        const std::optional<uint64_t> componentType = Whole(accessor.Get("componentType"));
        const std::optional<uint64_t> elements = Whole(accessor.Get("count"));
        const std::optional<uint64_t> offset = WholeOr(accessor, "byteOffset", 0);
        if (!componentType || !elements || !offset || *elements == 0 || *elements > kMaxGltfNodes) return std::nullopt;
        const JsonValue* normalized = accessor.Get("normalized");
        const bool isNormalized = normalized && normalized->type == JsonValue::Type::Bool && normalized->boolean;
        size_t componentBytes = 0;
        if (*componentType == 5126) {
            componentBytes = 4;
        } else if (integersAllowed && isNormalized && (*componentType == 5120 || *componentType == 5121)) {
            componentBytes = 1;
        } else if (integersAllowed && isNormalized && (*componentType == 5122 || *componentType == 5123)) {
            componentBytes = 2;
        } else {
            return std::nullopt;
        }
        count = *elements;
        const uint64_t elementBytes = componentBytes * components;
        std::vector<float> values(count * components, 0.0f);  // all zero where there is no view
        if (const JsonValue* viewRef = accessor.Get("bufferView")) {
            uint64_t stride = 0;
            const uint8_t* base = Elements(viewRef, *offset, count, elementBytes, true, stride);
            if (!base) return std::nullopt;
            for (uint64_t i = 0; i < count; ++i) {
                if (!Decode(base + i * stride, *componentType, components, &values[i * components]))
                    return std::nullopt;
            }
        }
        if (const JsonValue* sparse = accessor.Get("sparse")) {
            const std::optional<uint64_t> replaced = Whole(sparse->Get("count"));
            const JsonValue* indices = sparse->Get("indices");
            const JsonValue* replacements = sparse->Get("values");
            if (!replaced || *replaced == 0 || *replaced > count || !indices || !replacements) return std::nullopt;
            const std::optional<uint64_t> indexType = Whole(indices->Get("componentType"));
            const std::optional<uint64_t> indexOffset = WholeOr(*indices, "byteOffset", 0);
            const std::optional<uint64_t> valueOffset = WholeOr(*replacements, "byteOffset", 0);
            if (!indexType || !indexOffset || !valueOffset) return std::nullopt;
            const uint64_t indexBytes = *indexType == 5121 ? 1 : *indexType == 5123 ? 2 : *indexType == 5125 ? 4 : 0;
            if (indexBytes == 0) return std::nullopt;
            uint64_t indexStride = 0, valueStride = 0;
            const uint8_t* at =
                Elements(indices->Get("bufferView"), *indexOffset, *replaced, indexBytes, false, indexStride);
            const uint8_t* from =
                Elements(replacements->Get("bufferView"), *valueOffset, *replaced, elementBytes, false, valueStride);
            if (!at || !from) return std::nullopt;
            for (uint64_t i = 0; i < *replaced; ++i) {
                const uint8_t* p = at + i * indexBytes;
                const uint64_t target = indexBytes == 1   ? p[0]
                                        : indexBytes == 2 ? uint64_t(p[0] | (p[1] << 8))
                                                          : Le32(p);
                if (target >= count) return std::nullopt;
                if (!Decode(from + i * elementBytes, *componentType, components, &values[target * components]))
                    return std::nullopt;
            }
        }
        return values;
    }
};

// Removes the extension's name from the file's extensionsUsed and extensionsRequired lists.
void ForgetExtension(JsonValue& root) {
    for (const char* list : {"extensionsUsed", "extensionsRequired"}) {
        JsonValue* names = Member(root, list);
        if (!names || !names->IsArray()) continue;
        names->items.erase(std::remove_if(names->items.begin(), names->items.end(),
                                          [](const JsonValue& v) { return v.IsString() && v.string == kExtension; }),
                           names->items.end());
    }
}

// Rewrites the nodes of root; false when an instanced node cannot be read.
bool ExpandNodes(JsonValue& root, InstanceReader& reader) {
    JsonValue* nodes = Member(root, "nodes");
    if (!nodes || !nodes->IsArray()) return true;
    std::vector<JsonValue> added;
    const size_t original = nodes->items.size();
    for (size_t n = 0; n < original; ++n) {
        JsonValue& node = nodes->items[n];
        JsonValue* extensions = Member(node, "extensions");
        const JsonValue* instancing = extensions ? extensions->Get(kExtension) : nullptr;
        if (!instancing) continue;
        const JsonValue* attributes = instancing->Get("attributes");
        if (!instancing->IsObject() || !attributes || !attributes->IsObject()) return false;
        const JsonValue* refs[3] = {attributes->Get("TRANSLATION"), attributes->Get("ROTATION"),
                                    attributes->Get("SCALE")};
        if (!refs[0] && !refs[1] && !refs[2]) return false;
        std::optional<std::vector<float>> values[3];
        std::optional<uint64_t> count;
        for (int a = 0; a < 3; ++a) {
            if (!refs[a]) continue;
            uint64_t elements = 0;
            values[a] = reader.Attribute(refs[a], a == 1 ? 4 : 3, a != 0, elements);
            if (!values[a] || (count && *count != elements)) return false;
            count = elements;
        }
        if (const JsonValue* meshRef = node.Get("mesh")) {
            const JsonValue mesh = *meshRef;  // node's members move as children are added
            if (original + added.size() + *count > kMaxGltfNodes) return false;
            JsonValue* children = Member(node, "children");
            if (!children) {
                JsonValue list;
                list.type = JsonValue::Type::Array;
                Add(node, "children", std::move(list));
                children = Member(node, "children");
            }
            if (!children->IsArray()) return false;
            for (uint64_t i = 0; i < *count; ++i) {
                JsonValue instance;
                instance.type = JsonValue::Type::Object;
                Add(instance, "mesh", mesh);
                for (const char* carried : {"skin", "weights"}) {
                    if (const JsonValue* v = node.Get(carried)) Add(instance, carried, *v);
                }
                if (values[0]) Add(instance, "translation", NumberArray(values[0]->data() + i * 3, 3));
                if (values[1]) Add(instance, "rotation", NumberArray(values[1]->data() + i * 4, 4));
                if (values[2]) Add(instance, "scale", NumberArray(values[2]->data() + i * 3, 3));
                children->items.push_back(Number(double(original + added.size())));
                added.push_back(std::move(instance));
            }
            for (const char* moved : {"mesh", "skin", "weights"}) Erase(node, moved);
        }
        // The node's members may have moved as it grew: look the extensions up again.
        extensions = Member(node, "extensions");
        Erase(*extensions, kExtension);
        if (extensions->items.empty()) Erase(node, "extensions");
    }
    for (JsonValue& node : added) nodes->items.push_back(std::move(node));
    return true;
}

}  // namespace

GltfInstancing ExpandGltfInstancing(const uint8_t* data, size_t size, const GltfExternalBytes& externalBytes,
                                    std::vector<uint8_t>& out) {
    out.clear();
    if (!data) return GltfInstancing::None;
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    if (whole.find(kExtension) == std::string_view::npos) return GltfInstancing::None;

    std::string_view json;
    std::vector<uint8_t> binaryChunk;
    bool hasBinary = false;
    size_t restStart = 0, restEnd = 0;  // the chunks after the JSON chunk, kept as they are
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    if (binary) {
        if (size < 20 || Le32(data + 4) != 2) return GltfInstancing::None;  // version 1 has no such extension
        const uint64_t length = Le32(data + 8);
        if (length > size || length < 20) return GltfInstancing::Refused;
        const uint64_t jsonLength = Le32(data + 12);
        if (Le32(data + 16) != kJsonChunk || jsonLength > length - 20) return GltfInstancing::Refused;
        json = whole.substr(20, jsonLength);
        restStart = static_cast<size_t>(20 + jsonLength);
        restEnd = static_cast<size_t>(length);
        for (uint64_t at = restStart; at < length;) {
            if (length - at < 8) return GltfInstancing::Refused;
            const uint64_t chunkLength = Le32(data + at);
            if (chunkLength > length - at - 8) return GltfInstancing::Refused;
            if (Le32(data + at + 4) == kBinChunk && !hasBinary) {
                binaryChunk.assign(data + at + 8, data + at + 8 + chunkLength);
                hasBinary = true;
            }
            at += 8 + chunkLength;
        }
    } else {
        json = whole;
        if (json.substr(0, 3) == "\xEF\xBB\xBF") json.remove_prefix(3);
    }

    std::optional<JsonValue> root = ParseJson(json, kMaxGltfJsonDepth);
    if (!root || !root->IsObject()) return GltfInstancing::Refused;
    // The rewrite changes the nodes only; the reader reads buffers, views and accessors.
    InstanceReader reader{*root, hasBinary ? &binaryChunk : nullptr, externalBytes, {}};
    if (!ExpandNodes(*root, reader)) return GltfInstancing::Refused;
    ForgetExtension(*root);

    std::string text = WriteJson(*root);
    if (!binary) {
        out.assign(text.begin(), text.end());
        return GltfInstancing::Expanded;
    }
    while (text.size() % 4) text += ' ';
    const uint64_t total = 20 + text.size() + (restEnd - restStart);
    if (total > UINT32_MAX) return GltfInstancing::Refused;
    out.reserve(static_cast<size_t>(total));
    out.insert(out.end(), data, data + 8);  // "glTF", version
    PutLe32(out, total);
    PutLe32(out, text.size());
    PutLe32(out, kJsonChunk);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), data + restStart, data + restEnd);
    return GltfInstancing::Expanded;
}

}  // namespace pinwall
