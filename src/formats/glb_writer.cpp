#include "formats/glb_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "formats/byte_writer.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_kind.h"
#include "media/picture/png_encode.h"

namespace pinwall {
namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;   // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

// The length of a valid UTF-8 sequence starting at s[i] (1..4), or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const uint8_t lead = uint8_t(s[i]);
    if (lead < 0x80) return 1;
    size_t n;
    uint32_t min;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4, min = 0x10000;
    else
        return 0;
    if (i + n > s.size()) return 0;
    uint32_t c = lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const uint8_t b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

// Brings the size up to a multiple of 4, which glTF needs for the chunk length and for the start
// of 4-byte data.
void Pad(std::vector<uint8_t>& buffer) {
    while (buffer.size() % 4) buffer.push_back(0);
}

struct View {
    size_t offset = 0, length = 0;
};

// The encoded picture as the file may hold it: PNG and JPEG whose header reads stay as they are;
// anything else is decoded and written as PNG; what cannot be decoded becomes a white pixel.
struct GlbImage {
    std::string mime;
    std::vector<uint8_t> bytes;
};

GlbImage ImageForGlb(const std::string& file) {
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    const std::string kind = PictureKindOf(data, file.size());
    if ((kind == ".png" || kind == ".jpg") && PictureSize(data, file.size()))
        return {kind == ".png" ? "image/png" : "image/jpeg", std::vector<uint8_t>(data, data + file.size())};
    std::vector<uint8_t> png;
    if (std::optional<RgbaImage> decoded = DecodePictureAsStored(data, file.size())) png = EncodePng(*decoded);
    if (png.empty()) {
        const uint8_t white[4] = {255, 255, 255, 255};
        png = EncodePng(white, 1, 1);
    }
    return {"image/png", std::move(png)};
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Compares the squared length, which saves the root. A NaN makes the comparison false, so such a
// normal counts as not unit length.
bool UnitLength(const ModelVertex& v) {
    const float l2 = v.nx * v.nx + v.ny * v.ny + v.nz * v.nz;
    return std::fabs(l2 - 1.0f) <= 1e-5f;
}

// The vertices with every normal at unit length. A normal that cannot be scaled (zero, not a
// number) takes the summed direction of the triangles around its vertex, else +Z. Positions and
// texture coordinates that are not finite become 0.
std::vector<ModelVertex> CleanVertices(const ModelData& model) {
    std::vector<ModelVertex> out = model.vertices;
    std::vector<bool> lost(out.size(), false);
    bool anyLost = false;
    for (size_t i = 0; i < out.size(); ++i) {
        ModelVertex& v = out[i];
        v.px = Finite(v.px), v.py = Finite(v.py), v.pz = Finite(v.pz);
        v.u = Finite(v.u), v.v = Finite(v.v);
        // Computed in double because squaring a large float can overflow: 1e20 squared is 1e40,
        // beyond the range of float.
        const double l = std::sqrt(double(v.nx) * v.nx + double(v.ny) * v.ny + double(v.nz) * v.nz);
        if (std::isfinite(l) && l > 1e-12) {
            v.nx = float(v.nx / l), v.ny = float(v.ny / l), v.nz = float(v.nz / l);
        } else {
            lost[i] = anyLost = true;
            // Zero is the starting value for the sum of triangle directions below.
            v.nx = v.ny = v.nz = 0;
        }
    }
    if (!anyLost) return out;
    const std::vector<uint32_t>& ix = model.indices;
    // Stopping at t + 2 ignores an incomplete triangle at the end, and triangles with an index out
    // of range are skipped.
    for (size_t t = 0; t + 2 < ix.size(); t += 3) {
        const uint32_t a = ix[t], b = ix[t + 1], c = ix[t + 2];
        if (a >= out.size() || b >= out.size() || c >= out.size()) continue;
        if (!lost[a] && !lost[b] && !lost[c]) continue;
        const ModelVertex &p = out[a], &q = out[b], &r = out[c];
        const double ux = q.px - p.px, uy = q.py - p.py, uz = q.pz - p.pz;
        const double wx = r.px - p.px, wy = r.py - p.py, wz = r.pz - p.pz;
        // The cross product of two edges. It is left unscaled, so its length is twice the
        // triangle's area and larger triangles weigh more in the sum.
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        for (uint32_t k : {a, b, c})
            if (lost[k]) out[k].nx += float(nx), out[k].ny += float(ny), out[k].nz += float(nz);
    }
    // Scales the sums. Vertices in no usable triangle, or whose triangles cancel out, still have
    // no direction and get +Z.
    for (size_t i = 0; i < out.size(); ++i) {
        if (!lost[i]) continue;
        ModelVertex& v = out[i];
        const double l = std::sqrt(double(v.nx) * v.nx + double(v.ny) * v.ny + double(v.nz) * v.nz);
        if (std::isfinite(l) && l > 1e-12)
            v.nx = float(v.nx / l), v.ny = float(v.ny / l), v.nz = float(v.nz / l);
        else
            v.nx = 0, v.ny = 0, v.nz = 1;
    }
    return out;
}

// Lets a model that is already in order be written from its own vertices without a copy.
bool NeedsCleaning(const std::vector<ModelVertex>& vertices) {
    for (const ModelVertex& v : vertices) {
        // One infinite or NaN term makes the whole sum non-finite, so a single test covers all
        // five values. A sum of huge finite values may overflow too, which merely causes a
        // needless cleaning.
        if (!UnitLength(v) || !std::isfinite(v.px + v.py + v.pz + v.u + v.v)) return true;
    }
    return false;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ',';
        out += parts[i];
    }
    return out;
}

std::string Number(size_t v) { return std::to_string(v); }

}  // namespace

std::string JsonString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
            ++i;
        } else if (uint8_t(c) < 0x20) {
            char escape[8];
            // The escape is six characters and a terminator, which fits the eight bytes.
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(uint8_t(c)));
            out += escape;
            ++i;
        } else if (const size_t n = Utf8SequenceLength(bytes, i)) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD for the one byte that starts no valid sequence
            ++i;
        }
    }
    out += '"';
    return out;
}

std::string JsonNumber(float v) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(v)) return "0";
    char text[32];
    // Nine significant digits are enough to read back the same float.
    std::snprintf(text, sizeof text, "%.9g", double(v));
    return text;
}

std::vector<uint8_t> WriteGlb(const ModelData& model, std::string_view name) {
    std::optional<std::vector<ModelVertex>> cleaned;
    if (NeedsCleaning(model.vertices)) cleaned = CleanVertices(model);
    const std::vector<ModelVertex>& vertices = cleaned ? *cleaned : model.vertices;
    const size_t vertexCount = vertices.size();

    // Sub-meshes that draw something; the others keep their material but get no primitive.
    std::vector<size_t> drawn;
    for (size_t s = 0; s < model.subMeshes.size(); ++s) {
        const SubMesh& sub = model.subMeshes[s];
        if (vertexCount > 0 && sub.indexCount > 0 && uint64_t(sub.firstIndex) + sub.indexCount <= model.indices.size())
            drawn.push_back(s);
    }
    const bool geometry = !drawn.empty();

    // Readers copy every vertex an attribute accessor spans for each primitive that uses it, so
    // each primitive gets accessors over just its own vertices: a run of the vertex list when it
    // uses exactly that run, else a packed copy of the vertices it uses after the list. Its
    // indices count from the first vertex of its run.
    struct Span {
        size_t first = 0, count = 0;  // in the written vertices
        size_t indexStart = 0;        // in the written indices
    };
    std::vector<Span> spans;
    std::vector<ModelVertex> packed;
    std::vector<uint32_t> localIndices;
    if (geometry) {
        std::vector<uint32_t> seen(vertexCount, 0);  // the last sub-mesh (number + 1) that used each vertex
        std::vector<uint32_t> slot(vertexCount, 0);
        for (size_t d = 0; d < drawn.size(); ++d) {
            const SubMesh& sub = model.subMeshes[drawn[d]];
            const uint32_t stamp = static_cast<uint32_t>(d + 1);
            uint32_t lo = UINT32_MAX, hi = 0;
            size_t distinct = 0;
            for (size_t k = sub.firstIndex; k < size_t(sub.firstIndex) + sub.indexCount; ++k) {
                const uint32_t v = std::min<uint32_t>(model.indices[k], uint32_t(vertexCount - 1));
                lo = std::min(lo, v), hi = std::max(hi, v);
                if (seen[v] != stamp) seen[v] = stamp, ++distinct;
            }
            Span span;
            span.indexStart = localIndices.size();
            if (distinct == size_t(hi - lo) + 1) {
                span.first = lo, span.count = distinct;
                for (size_t k = sub.firstIndex; k < size_t(sub.firstIndex) + sub.indexCount; ++k)
                    localIndices.push_back(std::min<uint32_t>(model.indices[k], uint32_t(vertexCount - 1)) - lo);
            } else {
                span.first = vertexCount + packed.size(), span.count = distinct;
                const uint32_t packStamp = stamp | 0x80000000u;
                for (size_t k = sub.firstIndex; k < size_t(sub.firstIndex) + sub.indexCount; ++k) {
                    const uint32_t v = std::min<uint32_t>(model.indices[k], uint32_t(vertexCount - 1));
                    if (seen[v] != packStamp) {
                        seen[v] = packStamp;
                        slot[v] = static_cast<uint32_t>(packed.size() - (span.first - vertexCount));
                        packed.push_back(vertices[v]);
                    }
                    localIndices.push_back(slot[v]);
                }
            }
            spans.push_back(span);
        }
    }

    std::vector<uint8_t> buffer;
    std::vector<View> views;
    if (geometry) {
        const auto* v = reinterpret_cast<const uint8_t*>(vertices.data());
        buffer.insert(buffer.end(), v, v + vertexCount * sizeof(ModelVertex));
        const auto* p = reinterpret_cast<const uint8_t*>(packed.data());
        buffer.insert(buffer.end(), p, p + packed.size() * sizeof(ModelVertex));
        Pad(buffer);
        views.push_back({0, buffer.size()});
        const auto* ix = reinterpret_cast<const uint8_t*>(localIndices.data());
        const size_t indexStart = buffer.size();
        buffer.insert(buffer.end(), ix, ix + localIndices.size() * 4);
        Pad(buffer);
        views.push_back({indexStart, localIndices.size() * 4});
    }
    const auto vertexAt = [&](size_t i) -> const ModelVertex& {
        return i < vertexCount ? vertices[i] : packed[i - vertexCount];
    };

    std::vector<std::string> accessors, viewTexts, images, textures, materials, primitives;
    // The attribute accessors of each span, shared by spans that cover the same vertices.
    std::map<std::pair<size_t, size_t>, size_t> attributeSets;
    const auto attributesOf = [&](const Span& span) {
        auto [it, added] = attributeSets.try_emplace({span.first, span.count}, accessors.size());
        if (!added) return it->second;
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k) lo[k] = hi[k] = (&vertexAt(span.first).px)[k];
        for (size_t i = span.first; i < span.first + span.count; ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], (&vertexAt(i).px)[k]);
                hi[k] = std::max(hi[k], (&vertexAt(i).px)[k]);
            }
        const std::string count = Number(span.count);
        const size_t at = span.first * sizeof(ModelVertex);
        accessors.push_back("{\"bufferView\":0,\"byteOffset\":" + Number(at) +
                            ",\"componentType\":5126,\"count\":" + count + ",\"type\":\"VEC3\",\"min\":[" +
                            JsonNumber(lo[0]) + "," + JsonNumber(lo[1]) + "," + JsonNumber(lo[2]) + "],\"max\":[" +
                            JsonNumber(hi[0]) + "," + JsonNumber(hi[1]) + "," + JsonNumber(hi[2]) + "]}");
        accessors.push_back("{\"bufferView\":0,\"byteOffset\":" + Number(at + 12) +
                            ",\"componentType\":5126,\"count\":" + count + ",\"type\":\"VEC3\"}");
        accessors.push_back("{\"bufferView\":0,\"byteOffset\":" + Number(at + 24) +
                            ",\"componentType\":5126,\"count\":" + count + ",\"type\":\"VEC2\"}");
        return it->second;
    };

    for (size_t i = 0; i < model.images.size(); ++i) {
        GlbImage image = ImageForGlb(model.images[i]);
        const size_t start = buffer.size();
        buffer.insert(buffer.end(), image.bytes.begin(), image.bytes.end());
        Pad(buffer);
        const size_t view = views.size();
        views.push_back({start, image.bytes.size()});
        images.push_back("{\"bufferView\":" + Number(view) + ",\"mimeType\":\"" + image.mime + "\"}");
        textures.push_back("{\"source\":" + Number(i) + ",\"sampler\":0}");
    }

    for (size_t s = 0; s < model.subMeshes.size(); ++s) {
        const SubMesh& sub = model.subMeshes[s];
        const Rgba& c = sub.baseColour;
        const auto channel = [](float v) { return JsonNumber(std::clamp(Finite(v), 0.0f, 1.0f)); };
        std::string m = "{\"name\":\"Material " + Number(s + 1) + "\",\"doubleSided\":true," +
                        "\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + channel(c.r) + "," + channel(c.g) + "," +
                        channel(c.b) + "," + channel(c.a) + "],\"metallicFactor\":0,\"roughnessFactor\":0.8";
        if (sub.textureIndex >= 0 && size_t(sub.textureIndex) < model.images.size())
            m += ",\"baseColorTexture\":{\"index\":" + Number(size_t(sub.textureIndex)) + "}";
        m += "}";
        if (!(c.a >= 0.999f)) m += ",\"alphaMode\":\"BLEND\"";
        m += "}";
        materials.push_back(std::move(m));
    }
    for (size_t d = 0; d < drawn.size(); ++d) {
        const SubMesh& sub = model.subMeshes[drawn[d]];
        const size_t a = attributesOf(spans[d]);
        const size_t indices = accessors.size();
        accessors.push_back("{\"bufferView\":1,\"byteOffset\":" + Number(spans[d].indexStart * 4) +
                            ",\"componentType\":5125,\"count\":" + Number(sub.indexCount) + ",\"type\":\"SCALAR\"}");
        primitives.push_back("{\"attributes\":{\"POSITION\":" + Number(a) + ",\"NORMAL\":" + Number(a + 1) +
                             ",\"TEXCOORD_0\":" + Number(a + 2) + "},\"indices\":" + Number(indices) +
                             ",\"material\":" + Number(drawn[d]) + "}");
    }
    for (size_t i = 0; i < views.size(); ++i) {
        std::string v =
            "{\"buffer\":0,\"byteOffset\":" + Number(views[i].offset) + ",\"byteLength\":" + Number(views[i].length);
        if (geometry && i == 0) v += ",\"byteStride\":32,\"target\":34962";
        if (geometry && i == 1) v += ",\"target\":34963";
        viewTexts.push_back(v + "}");
    }

    const std::string quotedName = JsonString(name);
    std::string json =
        "{\"asset\":{\"version\":\"2.0\",\"generator\":\"Pinwall\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],";
    json +=
        geometry ? "\"nodes\":[{\"mesh\":0,\"name\":" + quotedName + "}]" : "\"nodes\":[{\"name\":" + quotedName + "}]";
    if (geometry) json += ",\"meshes\":[{\"name\":" + quotedName + ",\"primitives\":[" + Join(primitives) + "]}]";
    if (!materials.empty()) json += ",\"materials\":[" + Join(materials) + "]";
    if (!accessors.empty()) json += ",\"accessors\":[" + Join(accessors) + "]";
    if (!viewTexts.empty()) json += ",\"bufferViews\":[" + Join(viewTexts) + "]";
    if (!buffer.empty()) json += ",\"buffers\":[{\"byteLength\":" + Number(buffer.size()) + "}]";
    if (!images.empty()) {
        json += ",\"samplers\":[{\"magFilter\":9729,\"minFilter\":9987,\"wrapS\":10497,\"wrapT\":10497}]";
        json += ",\"textures\":[" + Join(textures) + "]";
        json += ",\"images\":[" + Join(images) + "]";
    }
    json += "}";
    while (json.size() % 4) json += ' ';

    ByteWriter w;
    const size_t binChunk = buffer.empty() ? 0 : 8 + buffer.size();
    w.U32(kGlbMagic);
    w.U32(2);
    w.U32(static_cast<uint32_t>(12 + 8 + json.size() + binChunk));
    w.U32(static_cast<uint32_t>(json.size()));
    w.U32(kJsonChunk);
    w.Bytes(json.data(), json.size());
    if (!buffer.empty()) {
        w.U32(static_cast<uint32_t>(buffer.size()));
        w.U32(kBinChunk);
        w.Bytes(buffer.data(), buffer.size());
    }
    return std::move(w.out);
}

}  // namespace pinwall
