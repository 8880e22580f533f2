// glTF meshes drawn once per instance (EXT_mesh_gpu_instancing): every instance is imported, and
// instance accessors that lie are refused with the broken-model message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "media/model/gltf_check.h"
#include "media/model/gltf_instancing.h"
#include "media/model/json_value.h"
#include "media/model/model_load.h"
#include "support/base64.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

using test::Base64;

template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
    uint8_t raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    out.insert(out.end(), raw, raw + sizeof value);
}

void Le32(std::string& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k));
}

// A box 1 x 2 x 1 about the origin, drawn three times by one node at z = 10: at the origin, at
// x = 3, and at y = 5 turned a quarter about z (rotations as normalized shorts). Buffer: positions
// (0, 96 bytes), indices (96, 72), translations (168, 36), rotations (204, 24), and two byte
// indices for a sparse accessor (228, 2).
struct InstancedBox {
    float translations[9] = {0, 0, 0, 3, 0, 0, 0, 5, 0};
    uint8_t sparseIndices[2] = {1, 2};
    std::string instancing = "{\"attributes\":{\"TRANSLATION\":2,\"ROTATION\":3}}";
    std::string translation = "{\"bufferView\":2,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}";
    std::string rotation =
        "{\"bufferView\":3,\"componentType\":5122,\"normalized\":true,\"count\":3,\"type\":\"VEC4\"}";
    std::string indices = "{\"bufferView\":1,\"componentType\":5123,\"count\":36,\"type\":\"SCALAR\"}";
    bool instanced = true;
    std::string extensions =
        "\"extensionsUsed\":[\"EXT_mesh_gpu_instancing\"],"
        "\"extensionsRequired\":[\"EXT_mesh_gpu_instancing\"],";

    std::vector<uint8_t> Buffer() const {
        std::vector<uint8_t> b;
        for (int i = 0; i < 8; ++i) {
            Put(b, i & 1 ? 0.5f : -0.5f);
            Put(b, i & 2 ? 1.0f : -1.0f);
            Put(b, i & 4 ? 0.5f : -0.5f);
        }
        const uint16_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                      {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces) {
            for (uint16_t k : {f[0], f[1], f[2], f[0], f[2], f[3]}) Put(b, k);
        }
        for (float t : translations) Put(b, t);
        const int16_t quarter = 23170;  // sin 45 degrees
        const int16_t rotations[12] = {0, 0, 0, 32767, 0, 0, 0, 32767, 0, 0, quarter, quarter};
        for (int16_t r : rotations) Put(b, r);
        b.insert(b.end(), {sparseIndices[0], sparseIndices[1], 0, 0});
        return b;
    }

    std::string Json(bool glb) const {
        const std::string buffer =
            glb ? "{\"byteLength\":232}"
                : "{\"byteLength\":232,\"uri\":\"data:application/octet-stream;base64," + Base64(Buffer()) + "\"}";
        return "{\"asset\":{\"version\":\"2.0\"}," + extensions +
               "\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
               "\"nodes\":[{\"mesh\":0,\"translation\":[0,0,10]" +
               (instanced ? ",\"extensions\":{\"EXT_mesh_gpu_instancing\":" + instancing + "}" : "") +
               "}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1}]}],"
               "\"buffers\":[" +
               buffer +
               "],\"bufferViews\":[{\"buffer\":0,\"byteLength\":96},{\"buffer\":0,\"byteOffset\":96,\"byteLength\":72},"
               "{\"buffer\":0,\"byteOffset\":168,\"byteLength\":36},{\"buffer\":0,\"byteOffset\":204,\"byteLength\":24}"
               ","
               "{\"buffer\":0,\"byteOffset\":228,\"byteLength\":2}],"
               "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":8,\"type\":\"VEC3\","
               "\"min\":[-0.5,-1,-0.5],\"max\":[0.5,1,0.5]}," +
               indices + "," + translation + "," + rotation + "]}";
    }

    std::string Glb() const {
        std::string json = Json(true);
        while (json.size() % 4) json += ' ';
        const std::vector<uint8_t> bin = Buffer();
        std::string out = "glTF";
        Le32(out, 2);
        Le32(out, static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
        Le32(out, static_cast<uint32_t>(json.size()));
        out += "JSON" + json;
        Le32(out, static_cast<uint32_t>(bin.size()));
        out += std::string("BIN\0", 4) + std::string(bin.begin(), bin.end());
        return out;
    }
};

struct GltfInstances : ::testing::Test {
    test::TempDir dir;

    bool Load(const std::string& name, const std::string& bytes, ModelData& data, std::string& error) {
        EXPECT_TRUE(test::WriteBytes(dir / name, bytes));
        return LoadModel(dir / name, data, error);
    }
};

// Translations of instances 1 and 2 replaced in an accessor of zeros: the same as the plain box.
const char* kSparseTranslations =
    "{\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"sparse\":{\"count\":2,"
    "\"indices\":{\"bufferView\":4,\"componentType\":5121},\"values\":{\"bufferView\":2,\"byteOffset\":12}}}";

TEST_F(GltfInstances, EveryInstanceIsImportedWhereItsTransformPutsIt) {
    const InstancedBox box;
    InstancedBox sparse = box;
    sparse.translation = kSparseTranslations;
    InstancedBox single = box;
    single.extensions.clear();
    single.instanced = false;
    ModelData one;
    std::string error;
    ASSERT_TRUE(Load("one.gltf", single.Json(false), one, error)) << error;

    for (const auto& [name, bytes] : {std::pair{"box.gltf", box.Json(false)}, std::pair{"box.glb", box.Glb()},
                                      std::pair{"sparse.gltf", sparse.Json(false)}}) {
        SCOPED_TRACE(name);
        ModelData data;
        ASSERT_TRUE(Load(name, bytes, data, error)) << error;
        EXPECT_EQ(data.indices.size(), 3 * one.indices.size());
        // Instance at x = 3 reaches 3.5; the turned one at y = 5 is 2 wide and reaches 5.5; the
        // node's own translation applies after the instance's.
        const float lo[3] = {-1, -1, 9.5f}, hi[3] = {3.5f, 5.5f, 10.5f};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(data.boundsMin[k], lo[k], 1e-3) << k;
            EXPECT_NEAR(data.boundsMax[k], hi[k], 1e-3) << k;
        }
    }
}

TEST_F(GltfInstances, LyingInstanceAccessorsGiveTheBrokenModelMessage) {
    struct Case {
        const char* what;
        void (*edit)(InstancedBox&);
    };
    const Case cases[] = {
        {"more translations than the view holds",
         [](InstancedBox& b) { b.translation.replace(b.translation.find("\"count\":3"), 9, "\"count\":4"); }},
        {"translation past the view's end", [](InstancedBox& b) { b.translation.insert(1, "\"byteOffset\":4,"); }},
        {"translations as normalized bytes",
         [](InstancedBox& b) {
             b.translation =
                 "{\"bufferView\":2,\"componentType\":5121,\"normalized\":true,\"count\":3,\"type\":\"VEC3\"}";
         }},
        {"rotations as shorts that are not normalized",
         [](InstancedBox& b) {
             b.rotation = "{\"bufferView\":3,\"componentType\":5122,\"count\":3,\"type\":\"VEC4\"}";
         }},
        {"rotations of three components",
         [](InstancedBox& b) {
             b.rotation = "{\"bufferView\":2,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}";
         }},
        {"fewer rotations than translations",
         [](InstancedBox& b) { b.rotation.replace(b.rotation.find("\"count\":3"), 9, "\"count\":2"); }},
        {"an accessor that is not there",
         [](InstancedBox& b) { b.instancing = "{\"attributes\":{\"TRANSLATION\":9}}"; }},
        {"no attributes", [](InstancedBox& b) { b.instancing = "{\"attributes\":{}}"; }},
        {"a sparse index past the last instance",
         [](InstancedBox& b) {
             b.translation = kSparseTranslations;
             b.sparseIndices[1] = 3;
         }},
        {"sparse values past the view's end",
         [](InstancedBox& b) {
             b.translation = kSparseTranslations;
             b.translation.replace(b.translation.find("\"byteOffset\":12"), 15, "\"byteOffset\":16");
         }},
        {"a translation that is not a number",
         [](InstancedBox& b) { b.translations[4] = std::numeric_limits<float>::quiet_NaN(); }},
        {"more instances than nodes may be",
         [](InstancedBox& b) {
             b.instancing = "{\"attributes\":{\"TRANSLATION\":2}}";
             b.translation =
                 "{\"componentType\":5126,\"count\":" + std::to_string(kMaxGltfNodes) + ",\"type\":\"VEC3\"}";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstancedBox box;
        c.edit(box);
        for (const auto& [name, bytes] : {std::pair{"bad.gltf", box.Json(false)}, std::pair{"bad.glb", box.Glb()}}) {
            ModelData data;
            std::string error;
            EXPECT_FALSE(Load(name, bytes, data, error)) << name;
            EXPECT_EQ(error, kInvalidGltfMessage) << name;
        }
    }
}

TEST(GltfInstancingCheckTest, CornersOfEveryInstanceCount) {
    // Two million corners once are within the limit; three instances of them are not.
    InstancedBox box;
    box.indices = "{\"componentType\":5125,\"count\":2000000,\"type\":\"SCALAR\"}";
    const auto check = [](const std::string& text) {
        return CheckGltf(reinterpret_cast<const uint8_t*>(text.data()), text.size(), {});
    };
    EXPECT_FALSE(check(box.Json(false)));
    box.instancing = "{\"attributes\":{\"TRANSLATION\":2}}";
    box.translation = "{\"componentType\":5126,\"count\":2,\"type\":\"VEC3\"}";
    EXPECT_TRUE(check(box.Json(false)));
    InstancedBox once = box;
    once.instanced = false;
    EXPECT_TRUE(check(once.Json(false)));
}

TEST(JsonWriteTest, WrittenTextReadsBackAsTheSameValue) {
    const std::string text =
        R"({"a":[1,-2,0.5,1e300,-1e999,true,false,null],"b\"\\":"\u0001é\n","c":{},"d":[],"e":9007199254740993})";
    const std::optional<JsonValue> value = ParseJson(text, 8);
    ASSERT_TRUE(value);
    const std::string written = WriteJson(*value);
    EXPECT_NE(written.find("[1,-2,0.5,"), std::string::npos) << written;  // whole numbers stay whole
    const std::optional<JsonValue> again = ParseJson(written, 8);
    ASSERT_TRUE(again) << written;
    EXPECT_EQ(WriteJson(*again), written);
    ASSERT_TRUE(again->Get("b\"\\"));
    EXPECT_EQ(again->Get("b\"\\")->string, "\x01\xC3\xA9\n");
    EXPECT_TRUE(std::isinf(again->Get("a")->items[4].number));
}

}  // namespace
}  // namespace pinwall
