// Models written as binary glTF: the container is taken apart by hand, the JSON is read with the
// model checker's JSON reader, and the file is loaded again through the model loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/glb_writer.h"
#include "media/model/json_value.h"
#include "media/model/model_load.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    // Put together byte by byte, so the result does not depend on the machine's byte order or on
    // alignment. The caller makes sure that four bytes exist at the offset.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

struct Glb {
    std::string jsonText;
    JsonValue json;
    // Stays empty when the file has no second chunk, as with a model that draws nothing.
    std::vector<uint8_t> bin;
};

// Checks the container (lengths, chunk types, padding) and splits it.
std::optional<Glb> ReadGlb(const std::vector<uint8_t>& file) {
    EXPECT_GE(file.size(), 20u);
    // Twelve bytes of file header and eight of the first chunk's header. ASSERT cannot be used in
    // a function that returns a value, so the check is repeated as a plain return.
    if (file.size() < 20) return std::nullopt;
    EXPECT_EQ(U32(file, 0), 0x46546C67u);
    EXPECT_EQ(U32(file, 4), 2u);
    EXPECT_EQ(U32(file, 8), file.size());
    const uint32_t n = U32(file, 12);
    EXPECT_EQ(n % 4, 0u);
    EXPECT_EQ(U32(file, 16), 0x4E4F534Au);
    // The length is widened before adding, so a huge value cannot wrap round and pass the test.
    if (20 + size_t(n) > file.size()) return std::nullopt;
    Glb g;
    g.jsonText.assign(file.begin() + 20, file.begin() + 20 + n);
    // The binary chunk is optional. Its length is at 20 + n, its type at 24 + n and its data from
    // 28 + n to the end of the file.
    if (20 + size_t(n) < file.size()) {
        const uint32_t m = U32(file, 20 + n);
        EXPECT_EQ(m % 4, 0u);
        EXPECT_EQ(U32(file, 24 + n), 0x004E4942u);
        EXPECT_EQ(28 + size_t(n) + m, file.size());
        g.bin.assign(file.begin() + 28 + n, file.end());
    }
    std::optional<JsonValue> json = ParseJson(g.jsonText, 64);
    EXPECT_TRUE(json) << g.jsonText;
    if (!json) return std::nullopt;
    g.json = std::move(*json);
    return g;
}

// Two triangles of a quad in one sub-mesh, one more triangle in a second.
ModelData Quad() {
    ModelData m;
    // Each row is position, normal and texture coordinate. The fifth vertex lies off the quad and
    // is used by the second sub-mesh alone.
    m.vertices = {{0, 0, 0, 0, 0, 1, 0, 0},
                  {1, 0, 0, 0, 0, 1, 1, 0},
                  {1, 1, 0, 0, 0, 1, 1, 1},
                  {0, 1, 0, 0, 0, 1, 0, 1},
                  {0, 0, 2, 1, 0, 0, 0, 0}};
    m.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    // The second colour has alpha 0.5, which the tests use to see whether transparency is written
    // and read back.
    m.subMeshes = {{0, 6, {1, 0.5f, 0.25f, 1}, -1}, {6, 3, {0, 0, 1, 0.5f}, -1}};
    return m;
}

std::vector<float> Floats(const Glb& g, size_t offset, size_t count) {
    std::vector<float> out(count);
    // The offset is in bytes, the count in floats. Copying avoids reading floats through a byte
    // pointer; the range has to lie within bin.
    std::memcpy(out.data(), g.bin.data() + offset, count * 4);
    return out;
}

// The elements of an accessor as numbers (floats, or u32 for indices), read through its view.
std::vector<std::vector<double>> Elements(const Glb& g, size_t accessorIndex) {
    const JsonValue& accessor = g.json.Get("accessors")->items.at(accessorIndex);
    const JsonValue& view = g.json.Get("bufferViews")->items.at(size_t(accessor.Get("bufferView")->number));
    const std::string& type = accessor.Get("type")->string;
    const size_t width = type == "VEC3" ? 3 : type == "VEC2" ? 2 : 1;
    const JsonValue* strideField = view.Get("byteStride");
    // A view without a stride is tightly packed, so a VEC3 then advances by 12 bytes.
    const size_t stride = strideField ? size_t(strideField->number) : 4 * width;
    const size_t start = size_t(view.Get("byteOffset")->number) + size_t(accessor.Get("byteOffset")->number);
    const size_t count = size_t(accessor.Get("count")->number);
    const bool integers = accessor.Get("componentType")->number == 5125;
    // The last element has to end inside its view. For the normals of four interleaved vertices
    // that is 12 + 32 * 3 + 12 = 120, within 128. The sum needs a count of at least one.
    EXPECT_LE(start + stride * (count - 1) + 4 * width,
              size_t(view.Get("byteOffset")->number) + size_t(view.Get("byteLength")->number));
    std::vector<std::vector<double>> out;
    for (size_t i = 0; i < count; ++i) {
        std::vector<double> e;
        for (size_t k = 0; k < width; ++k) {
            const size_t at = start + i * stride + 4 * k;
            e.push_back(integers ? double(U32(g.bin, at)) : double(Floats(g, at, 1)[0]));
        }
        out.push_back(e);
    }
    return out;
}

// Every primitive, decoded through its accessors, draws the corners of its sub-mesh: the same
// positions, normals and texture coordinates in the same order.
void ExpectSameTriangles(const Glb& g, const ModelData& m) {
    const JsonValue& primitives = *g.json.Get("meshes")->items[0].Get("primitives");
    // A sub-mesh becomes one primitive in the same position, and its material has the same number.
    ASSERT_EQ(primitives.items.size(), m.subMeshes.size());
    for (size_t s = 0; s < m.subMeshes.size(); ++s) {
        const JsonValue& p = primitives.items[s];
        EXPECT_EQ(p.Get("material")->number, s);
        const JsonValue& attributes = *p.Get("attributes");
        const auto positions = Elements(g, size_t(attributes.Get("POSITION")->number));
        const auto normals = Elements(g, size_t(attributes.Get("NORMAL")->number));
        const auto uvs = Elements(g, size_t(attributes.Get("TEXCOORD_0")->number));
        const auto indices = Elements(g, size_t(p.Get("indices")->number));
        ASSERT_EQ(indices.size(), m.subMeshes[s].indexCount);
        for (size_t k = 0; k < indices.size(); ++k) {
            // This index counts within the primitive's own vertices and need not equal the model's
            // index. The comparison is therefore by content, corner for corner.
            const size_t i = size_t(indices[k][0]);
            ASSERT_LT(i, positions.size());
            const ModelVertex& v = m.vertices[m.indices[m.subMeshes[s].firstIndex + k]];
            EXPECT_EQ(positions[i], (std::vector<double>{v.px, v.py, v.pz})) << s << " " << k;
            // Compared exactly, so a model given to this function needs normals that are already
            // of unit length, as the writer changes others.
            EXPECT_EQ(normals[i], (std::vector<double>{v.nx, v.ny, v.nz})) << s << " " << k;
            EXPECT_EQ(uvs[i], (std::vector<double>{v.u, v.v})) << s << " " << k;
        }
        // The bounds written are those of the vertices the primitive spans.
        const JsonValue& position = g.json.Get("accessors")->items[size_t(attributes.Get("POSITION")->number)];
        for (int c = 0; c < 3; ++c) {
            double lo = positions[0][c], hi = positions[0][c];
            for (const auto& e : positions) lo = std::min(lo, e[c]), hi = std::max(hi, e[c]);
            EXPECT_EQ(position.Get("min")->items[c].number, lo);
            EXPECT_EQ(position.Get("max")->items[c].number, hi);
        }
    }
}

TEST(GlbWriter, OneSubMeshHasTheDocumentedLayout) {
    ModelData m = Quad();
    // Cut down to the quad alone: six indices and the four vertices they use, so that the stored
    // lists can be compared whole.
    m.indices.resize(6);
    m.vertices.resize(4);
    m.subMeshes.resize(1);
    const std::optional<Glb> g = ReadGlb(WriteGlb(m, "quad"));
    ASSERT_TRUE(g);
    // No whitespace in the JSON outside the material names, and its top-level keys in their fixed order.
    std::string text = g->jsonText.substr(0, g->jsonText.find_last_not_of(' ') + 1);
    // Spaces padding the chunk were cut off above. Each pass removes one material name's prefix,
    // nine characters with its space, so any space left over is a formatting one.
    for (size_t at; (at = text.find("Material ")) != std::string::npos;) text.erase(at, 9);
    EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos) << text;
    EXPECT_EQ(g->json.keys, (std::vector<std::string>{"asset", "scene", "scenes", "nodes", "meshes", "materials",
                                                      "accessors", "bufferViews", "buffers"}));
    EXPECT_EQ(g->json.Get("asset")->Get("generator")->string, "Pinwall");
    EXPECT_EQ(g->json.Get("nodes")->items[0].Get("name")->string, "quad");

    // The vertex and index lists are stored as they are, each in its view.
    const JsonValue& views = *g->json.Get("bufferViews");
    ASSERT_EQ(views.items.size(), 2u);
    // Four vertices of 32 bytes make 128, which is also where the six indices begin.
    EXPECT_EQ(views.items[0].Get("byteLength")->number, 4 * 32);
    EXPECT_EQ(views.items[0].Get("byteStride")->number, 32);
    EXPECT_EQ(views.items[0].Get("target")->number, 34962);
    EXPECT_EQ(views.items[1].Get("byteOffset")->number, 4 * 32);
    EXPECT_EQ(views.items[1].Get("byteLength")->number, 6 * 4);
    EXPECT_EQ(views.items[1].Get("target")->number, 34963);
    // A plain memory comparison works because the writer keeps the vertex layout and these normals
    // need no correction.
    EXPECT_EQ(std::memcmp(g->bin.data(), m.vertices.data(), 4 * 32), 0);
    EXPECT_EQ(std::memcmp(g->bin.data() + 4 * 32, m.indices.data(), 6 * 4), 0);
    EXPECT_EQ(g->json.Get("buffers")->items[0].Get("byteLength")->number, g->bin.size());

    const JsonValue& accessors = *g->json.Get("accessors");
    ASSERT_EQ(accessors.items.size(), 4u);
    EXPECT_EQ(accessors.items[0].keys,
              (std::vector<std::string>{"bufferView", "byteOffset", "componentType", "count", "type", "min", "max"}));
    // Positions, normals and texture coordinates share the vertex view and differ only in where
    // they start within the 32 bytes. The indices have a view to themselves, hence offset 0.
    const double offsets[4] = {0, 12, 24, 0}, types[4] = {5126, 5126, 5126, 5125};
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(accessors.items[a].Get("byteOffset")->number, offsets[a]);
        EXPECT_EQ(accessors.items[a].Get("componentType")->number, types[a]);
    }
    ExpectSameTriangles(*g, m);
    const JsonValue& material = g->json.Get("materials")->items[0];
    EXPECT_EQ(material.Get("name")->string, "Material 1");
    // An opaque colour gets no alphaMode at all; the next test has the transparent counterpart.
    EXPECT_EQ(material.Get("alphaMode"), nullptr);
    EXPECT_EQ(material.Get("pbrMetallicRoughness")->Get("baseColorFactor")->items[2].number, 0.25);
    // This holds only if the value is written as a double: as a float it would come out as
    // 0.800000012, as JsonNumber shows further down.
    EXPECT_EQ(material.Get("pbrMetallicRoughness")->Get("roughnessFactor")->number, 0.8);
}

TEST(GlbWriter, EachSubMeshSpansOnlyItsOwnVertices) {
    // The second sub-mesh shares two corners with the first one.
    const ModelData m = Quad();
    const std::optional<Glb> g = ReadGlb(WriteGlb(m, "quad"));
    ASSERT_TRUE(g);
    ExpectSameTriangles(*g, m);
    const JsonValue& primitives = *g->json.Get("meshes")->items[0].Get("primitives");
    const JsonValue& accessors = *g->json.Get("accessors");
    const auto countOf = [&](size_t p) {
        return accessors.items[size_t(primitives.items[p].Get("attributes")->Get("POSITION")->number)]
            .Get("count")
            ->number;
    };
    EXPECT_EQ(countOf(0), 4);
    EXPECT_EQ(countOf(1), 3);
    const JsonValue& materials = *g->json.Get("materials");
    ASSERT_NE(materials.items[1].Get("alphaMode"), nullptr);
    EXPECT_EQ(materials.items[1].Get("alphaMode")->string, "BLEND");
}

TEST(GlbWriter, ManySubMeshesOverALargeVertexListReadBack) {
    // 60 sub-meshes of 1500 vertices each whose first corner is the shared vertex 0: spanning
    // the whole list in every primitive would make a reader copy 5.4 million vertices.
    ModelData m;
    constexpr uint32_t kSubs = 60, kEach = 1500;
    for (uint32_t i = 0; i < kSubs * kEach; ++i)
        m.vertices.push_back({float(i % 300), float(i / 300), float(i % 7), 0, 0, 1, 0, 0});
    for (uint32_t s = 0; s < kSubs; ++s) {
        SubMesh sub;
        sub.firstIndex = static_cast<uint32_t>(m.indices.size());
        // The last triangle starts at t = 1497, so each block gives 500 triangles and 1500
        // indices.
        for (uint32_t t = 0; t + 2 < kEach; t += 3) {
            const uint32_t base = s * kEach + t;
            // Only the first corner of a block is replaced. Block 1 begins with 0, 1501, 1502,
            // which leaves vertex 1500 unused; in block 0 nothing changes, as its base is already
            // 0.
            m.indices.insert(m.indices.end(), {t == 0 ? 0u : base, base + 1, base + 2});
        }
        sub.indexCount = static_cast<uint32_t>(m.indices.size()) - sub.firstIndex;
        m.subMeshes.push_back(sub);
    }
    test::TempDir dir;
    const std::vector<uint8_t> bytes = WriteGlb(m, "many");
    ASSERT_TRUE(test::WriteBytes(dir / "many.glb", std::string(bytes.begin(), bytes.end())));
    ModelData back;
    std::string error;
    ASSERT_TRUE(LoadModel(dir / "many.glb", back, error)) << error;
    EXPECT_EQ(back.indices.size(), m.indices.size());
    // The first vertex of each later block is used by no triangle.
    EXPECT_EQ(back.vertices.size(), m.vertices.size() - (kSubs - 1));
    const std::optional<Glb> g = ReadGlb(bytes);
    ASSERT_TRUE(g);
    // The loader's counts alone would not show swapped corners, so the content is compared as
    // well.
    ExpectSameTriangles(*g, m);
}

TEST(GlbWriter, ReadsBackThroughTheModelLoader) {
    test::TempDir dir;
    const ModelData m = Quad();
    const std::vector<uint8_t> bytes = WriteGlb(m, "selftest");
    const std::string path = dir / "pinwall-selftest.glb";
    ASSERT_TRUE(test::WriteBytes(path, std::string(bytes.begin(), bytes.end())));
    ModelData back;
    std::string error;
    ASSERT_TRUE(LoadModel(path, back, error)) << error;
    EXPECT_EQ(back.indices.size(), m.indices.size());
    // All five vertices are used and no two are equal, so neither dropping nor merging can change
    // the count.
    EXPECT_EQ(back.vertices.size(), m.vertices.size());
    ASSERT_EQ(back.subMeshes.size(), 2u);
    EXPECT_FLOAT_EQ(back.subMeshes[1].baseColour.a, 0.5f);
}

TEST(GlbWriter, NormalsAreWrittenAtUnitLength) {
    ModelData m = Quad();
    m.vertices[0].nz = 3;                                        // too long
    m.vertices[1].nx = m.vertices[1].ny = m.vertices[1].nz = 0;  // none: the quad faces +Z
    m.vertices[4].nx = std::nanf("");
    const std::optional<Glb> g = ReadGlb(WriteGlb(m, "n"));
    ASSERT_TRUE(g);
    const std::vector<float> normals[3] = {Floats(*g, 12, 3), Floats(*g, 32 + 12, 3), Floats(*g, 4 * 32 + 12, 3)};
    EXPECT_EQ(normals[0], (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(normals[1], (std::vector<float>{0, 0, 1}));
    const std::vector<float>& n4 = normals[2];
    EXPECT_NEAR(std::sqrt(n4[0] * n4[0] + n4[1] * n4[1] + n4[2] * n4[2]), 1.0f, 1e-6f);
}

TEST(GlbWriter, PicturesBecomeTexturesOfTheirKind) {
    using test::SolidImage;
    ModelData m = Quad();
    m.images.resize(4);
    const std::vector<uint8_t> bmp = test::WriteBmp(SolidImage(2, 2, {10, 200, 30, 255}));
    const std::vector<uint8_t> jpeg = test::WriteJpeg(SolidImage(8, 8, {200, 10, 30, 255}));
    // Pictures are held as strings of encoded file bytes, exactly as a model would carry them.
    m.images[0].assign(bmp.begin(), bmp.end());
    m.images[1].assign(jpeg.begin(), jpeg.end());
    m.images[2] = "not a picture";
    m.images[3] = "";
    // Points at the unreadable picture: it must keep its place in the list, or this number would
    // refer to another one.
    m.subMeshes[0].textureIndex = 2;
    m.subMeshes[1].textureIndex = 4;  // out of range: no texture
    const std::optional<Glb> g = ReadGlb(WriteGlb(m, "t"));
    ASSERT_TRUE(g);
    const JsonValue& images = *g->json.Get("images");
    ASSERT_EQ(images.items.size(), 4u);
    // JPEG stays as it is, while BMP is turned into PNG. The unreadable and the empty entry become
    // PNG pictures too, one pixel wide according to the size check below.
    const char* mimes[4] = {"image/png", "image/jpeg", "image/png", "image/png"};
    const JsonValue& views = *g->json.Get("bufferViews");
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(images.items[i].Get("mimeType")->string, mimes[i]) << i;
        const size_t view = size_t(images.items[i].Get("bufferView")->number);
        // Views 0 and 1 hold the vertices and indices, so the pictures follow from 2 on.
        EXPECT_EQ(view, 2 + i);
        const size_t offset = size_t(views.items[view].Get("byteOffset")->number);
        const size_t length = size_t(views.items[view].Get("byteLength")->number);
        EXPECT_EQ(offset % 4, 0u);
        ASSERT_LE(offset + length, g->bin.size());
        // Each picture, the unreadable ones included, decodes.
        const auto decoded = DecodePicture(g->bin.data() + offset, length);
        ASSERT_TRUE(decoded) << i;
        EXPECT_EQ(decoded->width, i == 0 ? 2 : i == 1 ? 8 : 1) << i;
    }
    EXPECT_EQ(g->json.Get("textures")->items.size(), 4u);
    ASSERT_EQ(g->json.Get("samplers")->items.size(), 1u);
    const JsonValue& materials = *g->json.Get("materials");
    // Textures are numbered like the model's pictures, so index 2 passes through unchanged.
    EXPECT_EQ(materials.items[0].Get("pbrMetallicRoughness")->Get("baseColorTexture")->Get("index")->number, 2);
    EXPECT_EQ(materials.items[1].Get("pbrMetallicRoughness")->Get("baseColorTexture"), nullptr);
}

TEST(GlbWriter, ModelsWithoutTrianglesStayValid) {
    // Nothing at all; and vertices whose only sub-mesh draws nothing.
    ModelData empty;
    ModelData idle = Quad();
    // Has vertices and a sub-mesh, but no indices, so it takes the same path as the empty model.
    idle.subMeshes = {{0, 0, {1, 1, 1, 1}, -1}};
    for (const ModelData* m : {&empty, &idle}) {
        const std::vector<uint8_t> bytes = WriteGlb(*m, "empty");
        const std::optional<Glb> g = ReadGlb(bytes);
        ASSERT_TRUE(g);
        // The keys are absent rather than empty lists, because glTF does not allow empty arrays
        // there. The node remains, without a mesh.
        EXPECT_EQ(g->json.Get("meshes"), nullptr);
        EXPECT_EQ(g->json.Get("accessors"), nullptr);
        EXPECT_EQ(g->json.Get("nodes")->items[0].Get("mesh"), nullptr);
        EXPECT_TRUE(g->bin.empty());
    }
}

TEST(GlbWriter, JsonTextIsEscapedAndRepaired) {
    // Quotes, backslashes and control characters are escaped, and valid UTF-8 passes unchanged.
    // Each byte that cannot be part of valid text becomes one replacement character, so the three
    // bytes of a surrogate give three.
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"line\nbreak\t", "\"line\\u000abreak\\u0009\""},
        {"caf\xC3\xA9 \xF0\x9F\x8E\xA8", "\"caf\xC3\xA9 \xF0\x9F\x8E\xA8\""},
        {"bad\xFF", "\"bad\xEF\xBF\xBD\""},
        {"cut\xE2\x82", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"over\xC0\xAF", "\"over\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate\xED\xA0\x80", "\"surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.in), c.out) << c.in;
        EXPECT_TRUE(ParseJson(JsonString(c.in), 4)) << c.in;
    }
    // Nine significant digits are enough to get the same float back.
    EXPECT_EQ(JsonNumber(0.8f), "0.800000012");
    EXPECT_EQ(JsonNumber(2), "2");
    // JSON has no way to write NaN or infinity, so both become 0 and the file stays readable.
    EXPECT_EQ(JsonNumber(std::nanf("")), "0");
    EXPECT_EQ(JsonNumber(-INFINITY), "0");
    // A name that needs all of it still gives a file whose JSON reads.
    const std::optional<Glb> g = ReadGlb(WriteGlb(Quad(), "a \"b\"\\\n\xFF"));
    ASSERT_TRUE(g);
    // The name comes back as it was given, apart from the invalid last byte.
    EXPECT_EQ(g->json.Get("nodes")->items[0].Get("name")->string, "a \"b\"\\\n\xEF\xBF\xBD");
}

}  // namespace
}  // namespace pinwall
