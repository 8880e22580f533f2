// Model files that are hostile or out of proportion: refused with the broken-model message before
// the importer reads them, without a crash and in bounded time and memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/model/fbx_check.h"
#include "media/model/gltf_check.h"
#include "media/model/json_value.h"
#include "media/model/model_asset.h"
#include "media/model/model_images.h"
#include "media/model/model_load.h"
#include "media/model/obj_check.h"
#include "media/picture/picture_fixtures.h"
#include "support/base64.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

using test::Base64;

// One triangle's positions, 36 bytes.
std::vector<uint8_t> TriangleBytes() {
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint8_t> bytes(sizeof p);
    std::memcpy(bytes.data(), p, sizeof p);
    return bytes;
}

// A glTF with one triangle mesh; the parts can be replaced to make it hostile.
struct GltfParts {
    // The defaults fit each other exactly: three corners of 12 bytes fill the 36-byte view, which
    // fills the buffer. One more corner or any byte offset therefore runs past the end.
    std::string buffer =
        "{\"byteLength\":36,\"uri\":\"data:application/octet-stream;base64," + Base64(TriangleBytes()) + "\"}";
    std::string view = "{\"buffer\":0,\"byteLength\":36}";
    std::string accessor = "{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}";
    std::string nodes = "[{\"mesh\":0}]";

    // The parts are pasted in as raw JSON, so a replacement must bring its own brackets. Scene and
    // mesh are fixed: node 0 is the single root, and mesh 0 reads accessor 0.
    std::string Json() const {
        return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":" + nodes +
               ",\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"buffers\":[" + buffer +
               "],\"bufferViews\":[" + view + "],\"accessors\":[" + accessor + "]}";
    }
};

// count nodes, each the only child of the one before it; the last holds the mesh.
std::string NodeChain(size_t count) {
    std::string nodes = "[";
    for (size_t i = 0; i < count; ++i) {
        if (i) nodes += ",";
        // A count of 3 gives [{"children":[1]},{"children":[2]},{"mesh":0}], a tree three levels
        // deep.
        nodes += i + 1 < count ? "{\"children\":[" + std::to_string(i + 1) + "]}" : "{\"mesh\":0}";
    }
    return nodes + "]";
}

// Passes an empty callback for external files, so texts given to this helper carry their data
// inside or have none.
bool Check(const std::string& text) {
    return CheckGltf(reinterpret_cast<const uint8_t*>(text.data()), text.size(), {});
}

// Appends the lowest byte first whatever the machine's byte order: 36 becomes 24 00 00 00 in hex.
void Le32(std::string& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k));
}

// A binary glTF of the JSON and binary chunks; lengths can be overridden to lie.
std::string Glb(const std::string& json, const std::vector<uint8_t>& bin, int64_t jsonLength = -1) {
    // Chunks are aligned to four bytes, and JSON may be filled up with spaces. The binary chunk
    // gets no padding, so callers pass a multiple of four, such as 36 or 20 bytes.
    std::string padded = json;
    while (padded.size() % 4) padded += ' ';
    std::string out = "glTF";
    Le32(out, 2);
    // The file header takes 12 bytes and each chunk header 8. This total stays true when
    // jsonLength lies, so a refusal then comes from the chunk length and not from the file size.
    Le32(out, static_cast<uint32_t>(12 + 8 + padded.size() + 8 + bin.size()));
    Le32(out, static_cast<uint32_t>(jsonLength >= 0 ? jsonLength : int64_t(padded.size())));
    out += "JSON" + padded;
    Le32(out, static_cast<uint32_t>(bin.size()));
    // The explicit length keeps the zero byte that belongs to the chunk type; a plain literal
    // would end before it.
    out += std::string("BIN\0", 4) + std::string(bin.begin(), bin.end());
    return out;
}

TEST(JsonValueTest, ReadsDocumentsAndRefusesDeepOrBrokenOnes) {
    const std::optional<JsonValue> v =
        ParseJson(" {\"a\":[1,-2.5e1,\"x\\u00e9\\n\"],\"b\":{\"c\":true,\"d\":null}} ", 8);
    ASSERT_TRUE(v.has_value());
    const JsonValue* a = v->Get("a");
    ASSERT_TRUE(a && a->IsArray() && a->items.size() == 3);
    EXPECT_EQ(a->items[1].number, -25.0);
    EXPECT_EQ(a->items[2].string, "x\xc3\xa9\n");
    EXPECT_TRUE(v->Get("b")->Get("c")->boolean);
    // Covers empty and cut-off input, a trailing comma, a key without a value, text after the
    // document, broken words and numbers, and an unknown escape.
    for (const char* broken : {"", "{", "[1,]", "{\"a\"}", "[1] 2", "tru", "\"a", "01x", "[\"\\q\"]"})
        EXPECT_FALSE(ParseJson(broken, 8).has_value()) << broken;
    // Depth is measured without recursion, whatever the nesting; brackets in strings do not count.
    const std::string deep(1000000, '[');
    // The count stops one past the limit, so a million brackets report 65 and not their real
    // depth.
    EXPECT_EQ(JsonNestingDepth(deep, 64), 65u);
    EXPECT_FALSE(ParseJson(deep, 64).has_value());
    // The four brackets inside the string are skipped. The inner array and the object are
    // siblings, so both reach depth 2.
    EXPECT_EQ(JsonNestingDepth("[[\"[[[[\"],{}]", 64), 2u);
    // The limit is inclusive: 64 levels parse, 65 do not.
    EXPECT_TRUE(ParseJson(std::string(64, '[') + std::string(64, ']'), 64).has_value());
    EXPECT_FALSE(ParseJson(std::string(65, '[') + std::string(65, ']'), 64).has_value());
}

TEST(GltfCheckTest, LengthsCountsAndNodeTreesMustHoldTogether) {
    // The unchanged parts must pass first; otherwise the refusals below could come from the common
    // frame and prove nothing about the replaced part.
    ASSERT_TRUE(Check(GltfParts{}.Json()));
    struct Case {
        const char* name;
        GltfParts parts;
    };
    std::vector<Case> cases(9);
    cases[0].name = "buffer longer than its data";
    // "AAAA" decodes to three bytes, far fewer than the 3600 declared.
    cases[0].parts.buffer = "{\"byteLength\":3600,\"uri\":\"data:application/octet-stream;base64,AAAA\"}";
    cases[1].name = "view past its buffer";
    // The view would end at 8 + 36 = 44 in a buffer of 36 bytes.
    cases[1].parts.view = "{\"buffer\":0,\"byteOffset\":8,\"byteLength\":36}";
    cases[2].name = "accessor past its view";
    // Four corners need 48 bytes, and the view has 36.
    cases[2].parts.accessor = "{\"bufferView\":0,\"componentType\":5126,\"count\":4,\"type\":\"VEC3\"}";
    cases[3].name = "accessor without data, huge count";
    // Without a buffer view there are no bytes to measure the count against, so the count itself
    // has to be limited.
    cases[3].parts.accessor = "{\"componentType\":5126,\"count\":4000000000,\"type\":\"VEC3\"}";
    cases[4].name = "node tree too deep";
    cases[4].parts.nodes = NodeChain(kMaxGltfNodeDepth + 1);
    cases[5].name = "node with two parents";
    // Nodes 0 and 1 both claim node 2. There is no cycle, but the nodes no longer form a tree.
    cases[5].parts.nodes = "[{\"children\":[2]},{\"children\":[2]},{\"mesh\":0}]";
    cases[6].name = "node cycle";
    // Nodes 1 and 2 are each other's child, while the scene's root is node 0. A walk from the root
    // would not meet this cycle, so the check has to look at all nodes.
    cases[6].parts.nodes = "[{\"mesh\":0},{\"children\":[2]},{\"children\":[1]}]";
    cases[7].name = "too many nodes";
    {
        std::string many;
        // The loop includes the limit itself and so writes one node more than allowed.
        for (size_t i = 0; i <= kMaxGltfNodes; ++i) many += i ? ",{}" : "{}";
        cases[7].parts.nodes = "[" + many + "]";
    }
    cases[8].name = "too many instanced corners";
    {
        // A mesh of 2^22 corners (its accessor has no data) instanced twice.
        cases[8].parts.accessor = "{\"componentType\":5126,\"count\":4194304,\"type\":\"VEC3\"}";
        cases[8].parts.nodes = "[{\"mesh\":0},{\"mesh\":0}]";
    }
    for (const Case& c : cases) EXPECT_FALSE(Check(c.parts.Json())) << c.name;
    GltfParts deepOk;
    deepOk.nodes = NodeChain(kMaxGltfNodeDepth);
    EXPECT_TRUE(Check(deepOk.Json()));
    // The same mesh used once passes, which shows that case 8 fails on the sum over its instances,
    // 2 x 2^22 corners, and not on the accessor's count.
    GltfParts once = cases[8].parts;
    once.nodes = "[{\"mesh\":0}]";
    EXPECT_TRUE(Check(once.Json()));

    // External buffers are measured through the callback.
    GltfParts external;
    external.buffer = "{\"byteLength\":36,\"uri\":\"t.bin\"}";
    const std::string text = external.Json();
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    // The callback answers with a file's size, or with nullopt when it has none to give. 36 bytes
    // are enough and 35 are one short, while an unknown size is not a reason to refuse here.
    EXPECT_TRUE(CheckGltf(data, text.size(), [](const std::string& uri) { return uri == "t.bin" ? 36u : 0u; }));
    EXPECT_FALSE(CheckGltf(data, text.size(), [](const std::string&) { return 35u; }));
    EXPECT_TRUE(CheckGltf(data, text.size(), [](const std::string&) { return std::nullopt; }));
}

TEST(GltfCheckTest, BinaryChunksMustLieInsideTheFile) {
    GltfParts parts;
    // A buffer without a uri takes its bytes from the file's binary chunk, so that chunk must hold
    // at least 36.
    parts.buffer = "{\"byteLength\":36}";
    const std::string json = parts.Json();
    const std::string good = Glb(json, TriangleBytes());
    const auto check = [](const std::string& glb) {
        return CheckGltf(reinterpret_cast<const uint8_t*>(glb.data()), glb.size(), {});
    };
    EXPECT_TRUE(check(good));
    EXPECT_FALSE(check(Glb(json, TriangleBytes(), 0x7FFFFFF0)));  // JSON chunk claims 2 GiB
    const std::vector<uint8_t> triangle = TriangleBytes();
    // The file is consistent in itself, with a binary chunk of 20 bytes, but the buffer in the
    // JSON still declares 36.
    EXPECT_FALSE(check(Glb(json, std::vector<uint8_t>(triangle.begin(), triangle.begin() + 20))));
    EXPECT_FALSE(check(good.substr(0, good.size() - 1)));  // file shorter than its header says
    std::string wrongFirst = good;
    // Offset 16 is the type of the first chunk: 12 bytes of file header, then 4 of chunk length.
    // The file now opens with a binary chunk where JSON has to come first.
    std::memcpy(&wrongFirst[16], "BIN\0", 4);
    EXPECT_FALSE(check(wrongFirst));
}

TEST(ObjCheckTest, HugePolygonsAreRefused) {
    const auto check = [](const std::string& text) {
        return CheckObj(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    // The last face goes on over a backslash and has four corners, so continued lines are accepted
    // as such.
    EXPECT_TRUE(check("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1/1/1 2/2/2 3/3/3 \\\n 1\n"));
    std::string face = "f";
    // The text is left without a line end so that the cases below can add one more corner to the
    // same face.
    for (int i = 1; i <= 8192; ++i) face += " " + std::to_string(i);
    EXPECT_TRUE(check(face + "\n"));  // exactly the whole budget
    EXPECT_FALSE(check(face + " 8193\n"));
    // Continued lines belong to the same face.
    EXPECT_FALSE(check(face + " \\\n 8193\n"));
}

struct ModelFiles : ::testing::Test {
    test::TempDir dir;

    // Expects loading to fail with no vertices left in the data, and returns the message for the
    // caller to compare. It uses EXPECT because ASSERT needs a function returning void. The files
    // share one folder, so a model can name a file written there earlier.
    std::string LoadError(const std::string& name, const std::string& text) {
        EXPECT_TRUE(test::WriteBytes(dir / name, text));
        ModelData data;
        std::string error;
        EXPECT_FALSE(LoadModel(dir / name, data, error));
        EXPECT_TRUE(data.vertices.empty());
        return error;
    }
};

TEST_F(ModelFiles, HostileFilesGiveTheBrokenModelMessage) {
    GltfParts deep;
    // These depths are far beyond the limits, so a recursive reader could run out of stack before
    // any message was returned.
    deep.nodes = NodeChain(50000);
    EXPECT_EQ(LoadError("deep.gltf", deep.Json()), kInvalidGltfMessage);
    EXPECT_EQ(LoadError("nested.gltf", "{\"asset\":" + std::string(200000, '[') + std::string(200000, ']') + "}"),
              kInvalidGltfMessage);
    GltfParts bin;
    bin.buffer = "{\"byteLength\":36}";
    EXPECT_EQ(LoadError("lie.glb", Glb(bin.Json(), TriangleBytes(), 0x7FFFFFF0)), kInvalidGltfMessage);

    std::string obj;
    // The positions repeat after 7 x 13 = 91 vertices, but the single face below names all 100000,
    // far above the 8192 corners that still pass.
    for (int i = 0; i < 100000; ++i) obj += "v " + std::to_string(i % 7) + " " + std::to_string(i % 13) + " 0\n";
    obj += "f";
    for (int i = 1; i <= 100000; ++i) obj += " " + std::to_string(i);
    EXPECT_EQ(LoadError("polygon.obj", obj + "\n"), kUnreadableModelMessage);

    // A texture claiming 16384 x 16384 pixels.
    const std::vector<uint8_t> png = test::PngHeaderOnly(16384, 16384);
    ASSERT_TRUE(test::WriteBytes(dir / "huge.png", std::string(png.begin(), png.end())));
    // The model leads to the material and the material to the picture, so both must be on disk
    // before the model is loaded.
    ASSERT_TRUE(test::WriteBytes(dir / "t.mtl", "newmtl m\nmap_Kd huge.png\n"));
    EXPECT_EQ(LoadError("textured.obj", "mtllib t.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nusemtl m\nf 1/1 2/1 3/1\n"),
              kUnreadableModelMessage);
}

TEST(ModelImagesTest, TexturesAreScaledDownToWhatACardNeeds) {
    ModelData data;
    // Bytes that cannot be decoded do not fail the set. They leave an empty picture in their
    // place, so the later pictures keep their indices.
    data.images.push_back("not a picture");
    const std::vector<uint8_t> wide = EncodePng(test::SolidImage(kMaxModelTextureSourceSide, 4, {1, 2, 3, 255}));
    data.images.emplace_back(wide.begin(), wide.end());
    const std::vector<uint8_t> small = EncodePng(test::SolidImage(3, 2, {9, 8, 7, 255}));
    data.images.emplace_back(small.begin(), small.end());
    EXPECT_TRUE(ModelImagesFit(data));
    const std::shared_ptr<ModelAsset> asset = MakeModelAsset(data);
    ASSERT_EQ(asset->decodedImages.size(), 3u);
    EXPECT_TRUE(asset->decodedImages[0].Empty());
    EXPECT_EQ(asset->decodedImages[1].width, kModelTextureSide);
    // The height is scaled along with the width, from 4 to 2. It is asserted because the next
    // check reads row 1.
    ASSERT_EQ(asset->decodedImages[1].height, 2);
    EXPECT_EQ(test::PixelAt(asset->decodedImages[1], 10, 1), (test::Rgba8{1, 2, 3, 255}));
    // A picture below the target size is not enlarged.
    EXPECT_EQ(asset->decodedImages[2].width, 3);

    // One pixel too wide is enough to refuse the whole set, and decoding that picture directly
    // fails as well. The header alone gives the size.
    const std::vector<uint8_t> huge = test::PngHeaderOnly(kMaxModelTextureSourceSide + 1, 1);
    data.images.emplace_back(huge.begin(), huge.end());
    EXPECT_FALSE(ModelImagesFit(data));
    EXPECT_FALSE(DecodeModelTexture(data.images.back()).has_value());
}

}  // namespace
}  // namespace pinwall

namespace pinwall {
namespace {

bool CheckFbxText(const std::string& text) {
    return CheckFbx(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A binary FBX (7.4, 32-bit record fields) of records nested depth deep.
std::string NestedBinaryFbx(size_t depth) {
    // The signature contains zero bytes, so its length of 23 is given explicitly. With the version
    // after it, the first record starts at offset 27.
    std::string out = std::string("Kaydara FBX Binary  \0\x1a\0", 23);
    out += std::string("\xE8\x1C\0\0", 4);  // version 7400
    // Each record: end offset, no properties, name "A", its child, then the closing empty record.
    std::vector<size_t> ends;
    for (size_t i = 0; i < depth; ++i) {
        // A record's end is known once its children are written, so its position is kept here and
        // the four bytes are filled in by the second loop.
        ends.push_back(out.size());
        out += std::string(12, '\0') + '\1' + 'A';
    }
    // Closes the innermost record first, as each end offset must cover the children and the 13
    // zero bytes that close the list. With depth 1 the record starts at 27, its header and name
    // take 14 bytes, and its end is 27 + 14 + 13 = 54.
    for (size_t i = depth; i-- > 0;) {
        out += std::string(13, '\0');
        const uint32_t end = static_cast<uint32_t>(out.size());
        for (int k = 0; k < 4; ++k) out[ends[i] + k] = static_cast<char>(end >> (8 * k));
    }
    // One more empty record closes the top level.
    return out + std::string(13, '\0');
}

TEST(FbxCheckTest, NestingAndConnectionChainsAreBounded) {
    const std::string header = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n FBXVersion: 7400\n}\n";
    // "Objects" is the first level, so both loops start at 1 and add depth - 1 records. The braces
    // balance, which leaves the depth as the one thing that varies.
    auto nested = [&](size_t depth) {
        return header + "Objects: {\n" + [&] {
            std::string s;
            for (size_t i = 1; i < depth; ++i) s += "A: {";
            for (size_t i = 1; i < depth; ++i) s += "}";
            return s;
        }() + "\n}\n";
    };
    EXPECT_TRUE(CheckFbxText(nested(kMaxFbxRecordDepth)));
    EXPECT_FALSE(CheckFbxText(nested(kMaxFbxRecordDepth + 1)));
    EXPECT_FALSE(CheckFbxText(nested(100000)));
    EXPECT_TRUE(CheckFbxText(NestedBinaryFbx(kMaxFbxRecordDepth)));
    EXPECT_FALSE(CheckFbxText(NestedBinaryFbx(kMaxFbxRecordDepth + 1)));
    // Records that run past their end stop the walk; the importer reports them.
    std::string cut = NestedBinaryFbx(kMaxFbxRecordDepth + 1);
    // Each record opens with 14 bytes, so this is the end offset of the fourth one, set to
    // 0x7FFFFFFF. The walk stops there and does not reach the level that would be too deep.
    cut.replace(27 + 14 * 3, 4, "\xFF\xFF\xFF\x7F");
    EXPECT_TRUE(CheckFbxText(cut));
    // A record that ends inside its own header, its name running past the end of the file.
    for (const uint8_t end : {0x1c, 0x1f, 0x27}) {
        std::string record = std::string("Kaydara FBX Binary  \0\x1a\0", 23) + std::string("\xE8\x1C\0\0", 4);
        // The length byte says 18, but just 13 letters follow.
        record += std::string(1, static_cast<char>(end)) + std::string(11, '\0') + '\x12' + "PolygonVertex";
        // A vector of the exact size has no trailing zero as a string does, so reading one byte
        // too many leaves the allocation and a memory checker can notice it.
        const std::vector<uint8_t> exact(record.begin(), record.end());
        EXPECT_TRUE(CheckFbx(exact.data(), exact.size())) << int(end);
    }

    // Object i hangs under object i - 1, and object 1 under the scene, so a length of 3 makes four
    // levels. The cycle adds object 1 under the last object as well, while it keeps the scene as a
    // parent.
    auto chain = [&](size_t length, bool cycle) {
        std::string s = header + "Connections:  {\n";
        for (size_t i = 1; i <= length; ++i)
            s += "\tC: \"OO\"," + std::to_string(i) + "," + std::to_string(i - 1) + "\n";
        if (cycle) s += "\tC: \"OO\",1," + std::to_string(length) + "\n";
        return s + "}\n";
    };
    EXPECT_TRUE(CheckFbxText(chain(kMaxFbxConnectionDepth - 1, false)));  // the scene (0) counts too
    EXPECT_FALSE(CheckFbxText(chain(kMaxFbxConnectionDepth, false)));
    EXPECT_FALSE(CheckFbxText(chain(3, true)));
}

TEST(FbxCheckTest, RealFilesPass) {
    const std::filesystem::path folder = "/usr/share/assimp/models/FBX";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "assimp-testmodels is not installed";
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!entry.is_regular_file() || extension != ".fbx") continue;
        ++checked;
        EXPECT_TRUE(CheckFbxText(test::ReadBytes(entry.path().string()))) << entry.path();
    }
    // Guards against passing without having checked anything, for example when the folder is there
    // but holds few files.
    EXPECT_GT(checked, 10);
}

// A text FBX of one mesh whose polygons are given by their corner counts, around a circle.
std::string PolygonFbx(const std::vector<int>& polygons) {
    std::string vertices, indices;
    // Counts corners over all polygons. No vertex is shared, so this is at once the next index and
    // the number of vertices written.
    int at = 0;
    for (int corners : polygons) {
        for (int k = 0; k < corners; ++k, ++at) {
            const double a = 6.2831853 * k / corners;
            vertices += (vertices.empty() ? "" : ",") + std::to_string(std::cos(a)) + "," +
                        std::to_string(std::sin(a)) + "," + std::to_string(at / 1000);
            // The last corner of a polygon is stored as -index - 1, which marks its end. The sizes
            // {3, 4} give 0,1,-3,3,4,5,-7.
            indices += (indices.empty() ? "" : ",") + std::to_string(k + 1 == corners ? -at - 1 : at);
        }
    }
    // Vertices are counted in single coordinates, three per corner, and indices in corners. The
    // connections put geometry 100 under model 200 and the model under the scene, 0.
    return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n"
           "\tGeometry: 100, \"Geometry::g\", \"Mesh\" {\n\t\tVertices: *" +
           std::to_string(at * 3) + " {\n\t\t\ta: " + vertices + "\n\t\t}\n\t\tPolygonVertexIndex: *" +
           std::to_string(at) + " {\n\t\t\ta: " + indices +
           "\n\t\t}\n\t\tGeometryVersion: 124\n\t}\n\tModel: 200, \"Model::m\", \"Mesh\" {\n\t\tVersion: 232\n\t}\n}\n"
           "Connections:  {\n\tC: \"OO\",200,0\n\tC: \"OO\",100,200\n}\n";
}

// A binary FBX holding one PolygonVertexIndex record with the indices, raw or deflated.
std::string BinaryPolygonFbx(const std::vector<int32_t>& indices, bool deflated) {
    std::string raw;
    for (int32_t v : indices)
        for (int k = 0; k < 4; ++k) raw += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
    std::string stored = raw;
    if (deflated) {
        // compressBound gives room for the worst case. compress then sets length to the bytes
        // really used, and the resize cuts off the rest so that the stored size below is right.
        uLongf length = compressBound(raw.size());
        stored.assign(length, '\0');
        compress(reinterpret_cast<Bytef*>(stored.data()), &length, reinterpret_cast<const Bytef*>(raw.data()),
                 raw.size());
        stored.resize(length);
    }
    const auto le32 = [](uint64_t v) {
        std::string out;
        for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k));
        return out;
    };
    const std::string name = "PolygonVertexIndex";
    // An array property is its type letter, the number of elements, 1 for deflated or 0 for raw,
    // the stored size and the data. The number of elements describes the unpacked array in both
    // forms.
    const std::string property = "i" + le32(indices.size()) + le32(deflated ? 1 : 0) + le32(stored.size()) + stored;
    std::string out = std::string("Kaydara FBX Binary  \0\x1a\0", 23) + std::string("\xE8\x1C\0\0", 4);
    // End offsets count from the start of the file: 27 bytes before the record, 13 of fixed
    // fields, 18 letters of name, then the property.
    const size_t end = out.size() + 13 + name.size() + property.size();
    out += le32(end) + le32(1) + le32(property.size()) + static_cast<char>(name.size()) + name + property;
    return out + std::string(13, '\0');
}

TEST(FbxCheckTest, HugePolygonsAreRefusedInTextAndBinaryFiles) {
    EXPECT_TRUE(CheckFbxText(PolygonFbx({3, 4, 6})));
    EXPECT_TRUE(CheckFbxText(PolygonFbx({8192})));  // exactly the whole budget
    EXPECT_FALSE(CheckFbxText(PolygonFbx({8193})));
    // Either polygon would fit alone. The larger one uses up the budget, which shows that the
    // polygons of a file share it.
    EXPECT_FALSE(CheckFbxText(PolygonFbx({100, 8192})));
    // The older text form: a bare list that goes on over lines.
    EXPECT_FALSE(CheckFbxText("PolygonVertexIndex: 0,1,2\n," + [] {
        std::string s;
        for (int i = 3; i < 9000; ++i) s += std::to_string(i) + ",";
        return s + "-9001\n";
    }()));

    std::vector<int32_t> polygon(8193);
    for (int32_t i = 0; i < 8193; ++i) polygon[i] = i;
    // ~8192 is -8193, the end mark on the last of 8193 corners, one more than the budget allows.
    polygon.back() = ~polygon.back();
    for (bool deflated : {false, true}) {
        EXPECT_FALSE(CheckFbxText(BinaryPolygonFbx(polygon, deflated))) << deflated;
        // Unended, the array's last polygon ends with it.
        std::vector<int32_t> unended(polygon.begin(), polygon.end() - 1);
        unended.push_back(8192);
        EXPECT_FALSE(CheckFbxText(BinaryPolygonFbx(unended, deflated))) << deflated;
        // Without its first index the polygon has exactly 8192 corners and passes, so it is the
        // number of corners that counts and not the highest index.
        EXPECT_TRUE(CheckFbxText(BinaryPolygonFbx(std::vector<int32_t>(polygon.begin() + 1, polygon.end()), deflated)))
            << deflated;
        // Many small polygons add up to the corner limit.
        std::vector<int32_t> triangles;
        // The loop includes its bound and adds one triangle more than fit, so the total exceeds
        // the limit even if that is not a multiple of 3.
        for (uint64_t i = 0; i <= kMaxModelCorners / 3; ++i) triangles.insert(triangles.end(), {0, 1, ~2});
        EXPECT_FALSE(CheckFbxText(BinaryPolygonFbx(triangles, deflated))) << deflated;
    }
    // An array that claims more stored bytes than its record holds is the importer's to report.
    std::string cut = BinaryPolygonFbx(polygon, true);
    // The stored size sits behind the 27 bytes of file header, 13 of fixed fields, 18 of name, and
    // 9 for the type letter, element count and encoding.
    cut.replace(27 + 13 + 18 + 9, 4, "\xFF\xFF\xFF\x7F");
    EXPECT_TRUE(CheckFbxText(cut));
}

TEST_F(ModelFiles, AHugeFbxPolygonGivesTheBrokenModelMessage) {
    EXPECT_EQ(LoadError("polygon.fbx", PolygonFbx({100000})), kUnreadableModelMessage);
    // A small polygon from the same generator must load; otherwise the refusal above could be due
    // to the form of the text and not to the polygon's size.
    ASSERT_TRUE(test::WriteBytes(dir / "hexagon.fbx", PolygonFbx({6})));
    ModelData data;
    std::string error;
    ASSERT_TRUE(LoadModel(dir / "hexagon.fbx", data, error)) << error;
    EXPECT_EQ(data.indices.size(), 12u) << "a hexagon is four triangles";
}

TEST_F(ModelFiles, DeepFbxIsRefusedWithoutACrash) {
    std::string deep = "; FBX 7.4.0 project file\nObjects: {\n";
    for (size_t i = 0; i < 100000; ++i) deep += "A: {";
    // The braces are closed again, so the text is balanced and its depth is what has to be
    // refused.
    deep += std::string(100000, '}') + "\n}\n";
    const std::string error = LoadError("deep.fbx", deep);
    EXPECT_EQ(error, kUnreadableModelMessage);
}

}  // namespace
}  // namespace pinwall
