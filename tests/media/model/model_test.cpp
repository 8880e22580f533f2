#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "media/model/fbx_check.h"
#include "media/model/model_asset.h"
#include "media/model/model_linked_files.h"
#include "media/model/model_load.h"
#include "media/model/model_vertices.h"
#include "media/picture/picture_fixtures.h"
#include "media/texture_retirement.h"
#include "support/base64.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

// Debian's assimp-testmodels package.
const std::string kModels = "/usr/share/assimp/models/";

bool HaveTestModels() {
    struct stat st;
    return stat(kModels.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on without its files.
#define SKIP_WITHOUT_TEST_MODELS() \
    if (!HaveTestModels()) GTEST_SKIP() << "assimp-testmodels is not installed"

// Copies the bytes by range, so zero bytes inside a PNG survive. The result can be compared with
// ModelData images, which hold encoded files as strings.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Everything a renderer and the board file rely on: triangles only, indices inside the vertex
// list, finite data, unit normals, bounds that match the vertices, sub-meshes that cover every
// index exactly once and name existing images.
void ExpectWellFormed(const ModelData& m) {
    // A failed ASSERT here ends only this helper, not the calling test. The empty checks come
    // first because the loops below would pass without checking anything on empty lists.
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_FALSE(m.indices.empty());
    EXPECT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t index : m.indices) ASSERT_LT(index, m.vertices.size());
    // Starting from opposite infinities lets the first vertex set both ends, so no coordinate
    // needs special treatment.
    float lo[3], hi[3];
    std::fill(lo, lo + 3, std::numeric_limits<float>::infinity());
    std::fill(hi, hi + 3, -std::numeric_limits<float>::infinity());
    for (const ModelVertex& v : m.vertices) {
        const float all[8] = {v.px, v.py, v.pz, v.nx, v.ny, v.nz, v.u, v.v};
        // Finiteness is checked before the bounds are gathered, because std::min and std::max
        // called in this argument order would keep the old value on NaN and so hide it.
        for (float f : all) ASSERT_TRUE(std::isfinite(f));
        ASSERT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-3f);
        const float p[3] = {v.px, v.py, v.pz};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        // Exact comparison is right here: a bound is one of the vertex coordinates, selected and
        // not calculated, so there is no rounding to allow for.
        EXPECT_EQ(m.boundsMin[k], lo[k]);
        EXPECT_EQ(m.boundsMax[k], hi[k]);
    }
    // Sorts a copy by first index, so the sub-meshes may be stored in any order and the caller's
    // data stays untouched.
    std::vector<SubMesh> subs = m.subMeshes;
    std::sort(subs.begin(), subs.end(), [](const SubMesh& a, const SubMesh& b) { return a.firstIndex < b.firstIndex; });
    // The next index that no sub-mesh has covered yet. With ranges (0, 3) and (3, 6) it goes 0, 3,
    // 9; a gap or an overlap makes a firstIndex differ from it. It is 64 bits wide so that the sum
    // cannot wrap.
    uint64_t next = 0;
    for (const SubMesh& s : subs) {
        EXPECT_EQ(s.firstIndex, next);
        EXPECT_GT(s.indexCount, 0u);
        EXPECT_EQ(s.indexCount % 3, 0u);
        next = uint64_t(s.firstIndex) + s.indexCount;
        // -1 stands for no texture. The image count is cast to a signed type so that -1 compares
        // as less than it; with no images, -1 is the only value that passes.
        EXPECT_GE(s.textureIndex, -1);
        EXPECT_LT(s.textureIndex, static_cast<int32_t>(m.images.size()));
        for (float c : {s.baseColour.r, s.baseColour.g, s.baseColour.b, s.baseColour.a}) EXPECT_TRUE(std::isfinite(c));
    }
    // Catches indices after the last sub-mesh, which the loop alone would not notice.
    EXPECT_EQ(next, m.indices.size());
}

// --- Real models --------------------------------------------------------------------------------

struct RealModel {
    // Relative to kModels, whose trailing slash lets the two be joined by plain concatenation.
    const char* path;
    size_t vertices;  // after merging; 0 = not checked
    size_t images;
    bool textured;  // some sub-mesh uses an image
};

// The cubes and boxes expect 24 vertices, four for each of six faces: corners at one position with
// different normals must not be merged, while repeated corners within a face must be.
TEST(ModelLoad, LoadsRealModelsOfEveryFormat) {
    SKIP_WITHOUT_TEST_MODELS();
    const RealModel cases[] = {
        {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 24, 1, true},
        {"glTF2/BoxTextured-glTF/BoxTextured.gltf", 24, 1, true},           // external .bin and PNG
        {"glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", 24, 1, true},  // data: URIs
        {"FBX/phong_cube.fbx", 24, 0, false},
        {"FBX/embedded_ascii/box.FBX", 24, 1, true},  // embedded texture, upper-case extension
        {"OBJ/cube_usemtl.obj", 24, 0, false},        // 36 corners, 4 distinct per face
        {"OBJ/spider.obj", 0, 4, true},               // MTL naming textures as ".\name.jpg"; 4 used
    };
    for (const RealModel& c : cases) {
        SCOPED_TRACE(c.path);
        ModelData data;
        std::string error;
        std::vector<float> progress;
        // Collects the reported progress so that it can be checked after the load: at least one
        // report, values that never go down, though they may repeat, and exactly 1 at the end.
        ASSERT_TRUE(LoadModel(kModels + c.path, data, error, [&](float f) { progress.push_back(f); })) << error;
        EXPECT_EQ(error, "");
        ExpectWellFormed(data);
        if (c.vertices) EXPECT_EQ(data.vertices.size(), c.vertices);
        EXPECT_EQ(data.images.size(), c.images);
        const bool textured = std::any_of(data.subMeshes.begin(), data.subMeshes.end(),
                                          [](const SubMesh& s) { return s.textureIndex >= 0; });
        EXPECT_EQ(textured, c.textured);
        for (const std::string& image : data.images) EXPECT_FALSE(image.empty());
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), 1.0f);
    }
}

// The three variants keep the same buffer and picture in different places: inside the GLB, in
// files beside the glTF, and in data URIs. Equal content hashes show that the storage form leaves
// no trace in the loaded data.
TEST(ModelLoad, GltfVariantsOfOneModelGiveTheSameData) {
    SKIP_WITHOUT_TEST_MODELS();
    const char* variants[] = {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
                              "glTF2/BoxTextured-glTF/BoxTextured.gltf",
                              "glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf"};
    std::vector<uint64_t> hashes;
    for (const char* path : variants) {
        ModelData data;
        std::string error;
        ASSERT_TRUE(LoadModel(kModels + path, data, error)) << path << ": " << error;
        hashes.push_back(MakeModelAsset(std::move(data))->hash);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
}

TEST(ModelLoad, ObjMaterialLibraryGivesColours) {
    SKIP_WITHOUT_TEST_MODELS();
    ModelData data;
    std::string error;
    ASSERT_TRUE(LoadModel(kModels + "OBJ/cube_usemtl.obj", data, error)) << error;
    // "mtl" and "mtl2" are white in the library; "mtl3" is not in it and stays the default grey.
    bool white = false, grey = false;
    // Looks for the two colours in any sub-mesh, so the test does not depend on material order.
    // White is compared exactly, while the 0.6 grey gets a small tolerance.
    for (const SubMesh& s : data.subMeshes) {
        white = white || s.baseColour == Rgba{1, 1, 1, 1};
        grey = grey || (std::abs(s.baseColour.r - 0.6f) < 1e-6f && s.baseColour.a == 1);
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(grey);
}

// Anisotropy lines (from the PBR extension of the material format) are passed over: the rest of
// the library still gives the colours, and nothing else in it is touched.
TEST(ModelLoad, ObjMaterialWithAnisotropyLinesLoadsWithTheRestOfItsMaterial) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir / "m.obj",
                                 "mtllib m.MTL\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                 "usemtl red\nf 1 2 3\nusemtl blue\nf 2 4 3\n"));
    ASSERT_TRUE(test::WriteBytes(dir / "m.MTL",
                                 "newmtl red\nKd 1 0 0\n  aniso 0.5\r\nanisor 0.1\nd 0.5\n"
                                 "newmtl blue\nKd 0 0 1\naniso\n"));
    ModelData data;
    std::string error;
    ASSERT_TRUE(LoadModel(dir / "m.obj", data, error)) << error;
    ExpectWellFormed(data);
    bool red = false, blue = false;
    for (const SubMesh& s : data.subMeshes) {
        red = red || s.baseColour == Rgba{1, 0, 0, 0.5f};
        blue = blue || s.baseColour == Rgba{0, 0, 1, 1};
    }
    EXPECT_TRUE(red) << "the red material keeps its colour and the opacity after the aniso lines";
    EXPECT_TRUE(blue);
}

// One damaged file and its expected outcome. The message also selects the branch in the test: a
// text means refusal with exactly that text, nullptr means the loader must repair the file.
struct Refusal {
    const char* path;
    const char* message;  // nullptr: must load, well-formed
};

TEST(ModelLoad, DamagedRealModelsAreRefusedOrRepaired) {
    SKIP_WITHOUT_TEST_MODELS();
    const Refusal cases[] = {
        {"glTF2/MissingBin/BoxTextured.gltf", kMissingGltfBuffersMessage},
        {"glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", kInvalidGltfMessage},
        {"glTF2/IndexOutOfRange/IndexOutOfRange.gltf", nullptr},
        {"glTF2/RecursiveNodes/RecursiveNodes.gltf", kInvalidGltfMessage},
        // Every vertex has an infinite coordinate: no triangle is left.
        {"glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", kNoTriangleMeshesMessage},
        {"OBJ/testline.obj", kNoMeshesMessage},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.path);
        ModelData data;
        std::string error;
        const bool ok = LoadModel(kModels + c.path, data, error);
        if (c.message) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.message);
            // A refused load must leave all four lists empty, so that a caller cannot pick up half
            // a model.
            EXPECT_TRUE(data.vertices.empty() && data.indices.empty() && data.subMeshes.empty() && data.images.empty());
        } else {
            ASSERT_TRUE(ok) << error;
            ExpectWellFormed(data);
        }
    }
}

TEST(ModelLoad, BrokenFbxGivesTheImportersMessage) {
    SKIP_WITHOUT_TEST_MODELS();
    ModelData data;
    std::string error;
    EXPECT_FALSE(LoadModel(kModels + "FBX/transparentTest.fbx", data, error));
    EXPECT_NE(error, "");
    // The error must be more specific than the general unreadable-model text, which shows that the
    // importer's own explanation reaches the caller.
    EXPECT_NE(error, kUnreadableModelMessage);
    EXPECT_TRUE(data.vertices.empty());
}

// An FBX written before FBX 2011, binary or text, says so plainly instead of the importer's words.
TEST(ModelLoad, FbxOlderThanVersionSevenSaysSoPlainly) {
    test::TempDir dir;
    std::string binary = std::string("Kaydara FBX Binary  ") + '\0' + '\x1a' + '\0';
    binary += std::string("\xd4\x17\0\0", 4);  // version 6100
    binary += std::string(64, '\0');
    const std::string text =
        "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 6100\n}\n"
        "Objects:  {\n}\n";
    ASSERT_TRUE(test::WriteBytes(dir / "old-binary.fbx", binary));
    ASSERT_TRUE(test::WriteBytes(dir / "old-text.fbx", text));
    for (const char* name : {"old-binary.fbx", "old-text.fbx"}) {
        SCOPED_TRACE(name);
        ModelData data;
        std::string error;
        EXPECT_FALSE(LoadModel(dir / name, data, error));
        EXPECT_EQ(error, kOldFbxMessage);
    }
    EXPECT_EQ(FbxFileVersion(reinterpret_cast<const uint8_t*>(binary.data()), binary.size()), 6100u);
    EXPECT_EQ(FbxFileVersion(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 6100u);
    EXPECT_EQ(FbxFileVersion(reinterpret_cast<const uint8_t*>("Objects: {}"), 11), 0u);
}

// An FBX whose only geometry is a NURBS surface says what cannot be read instead of "No meshes
// found", which is kept for files that hold no geometry at all.
TEST(ModelLoad, FbxOfNurbsOnlySaysSoPlainly) {
    test::TempDir dir;
    const std::string head =
        "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
        "GlobalSettings:  {\n\tVersion: 1000\n}\n";
    const std::string nurbs =
        head +
        "Objects:  {\n"
        "\tGeometry: 1000, \"Geometry::Surface\", \"NurbsSurface\" {\n\t\tType: \"NurbsSurface\"\n"
        "\t\tNurbsSurfaceOrder: 2,2\n\t\tDimensions: 2,2\n\t\tPoints: *16 {\n"
        "\t\t\ta: 0,0,0,1,1,0,0,1,0,1,0,1,1,1,0,1\n\t\t}\n"
        "\t\tKnotVectorU: *4 {\n\t\t\ta: 0,0,1,1\n\t\t}\n\t\tKnotVectorV: *4 {\n\t\t\ta: 0,0,1,1\n\t\t}\n\t}\n"
        "\tModel: 2000, \"Model::Surface\", \"NurbsSurface\" {\n\t\tVersion: 232\n\t}\n}\n"
        "Connections:  {\n\tC: \"OO\",1000,2000\n\tC: \"OO\",2000,0\n}\n";
    const std::string empty = head +
                              "Objects:  {\n\tModel: 2000, \"Model::Empty\", \"Null\" {\n\t\tVersion: 232\n\t}\n}\n"
                              "Connections:  {\n\tC: \"OO\",2000,0\n}\n";
    ASSERT_TRUE(test::WriteBytes(dir / "nurbs.fbx", nurbs));
    ASSERT_TRUE(test::WriteBytes(dir / "empty.fbx", empty));
    ModelData data;
    std::string error;
    EXPECT_FALSE(LoadModel(dir / "nurbs.fbx", data, error));
    EXPECT_EQ(error, kNurbsFbxMessage);
    EXPECT_FALSE(LoadModel(dir / "empty.fbx", data, error));
    EXPECT_EQ(error, kNoMeshesMessage);

    struct Case {
        std::string bytes;
        bool nurbs;
    } cases[] = {
        {"Geometry: 1, \"Geometry::\", \"NurbsCurve\" {", true},
        {std::string("S\x0c\0\0\0NurbsSurface", 17), true},
        {std::string("S\x05\0\0\0Nurbs", 10), true},
        {"Model: 1, \"Model::Nurbs\", \"Mesh\" {", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FbxNamesNurbs(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.nurbs) << c.bytes;
}

// --- Files that cannot be read ------------------------------------------------------------------

TEST(ModelLoad, FilesThatCannotBeReadGiveTheirMessages) {
    test::TempDir dir;
    ASSERT_EQ(mkdir((dir / "folder.glb").c_str(), 0700), 0);
    // Opening a FIFO for reading normally blocks until a writer appears. No writer ever comes
    // here, so a loader that opened it that way would hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe.obj").c_str(), 0600), 0);
    ASSERT_TRUE(test::WriteBytes(dir / "model.stl", "solid x\nendsolid x\n"));
    ASSERT_TRUE(test::WriteBytes(dir / "empty.gltf", ""));
    // The extension decides first: "no-extension" does not exist on disk, yet the expected message
    // is about the unsupported type and not about reading. The empty glTF can be read, so it is
    // reported as invalid.
    const std::pair<std::string, const char*> cases[] = {
        {dir / "model.stl", kUnsupportedModelMessage}, {dir / "no-extension", kUnsupportedModelMessage},
        {dir / "absent.glb", kCannotReadModelMessage}, {dir / "folder.glb", kCannotReadModelMessage},
        {dir / "pipe.obj", kCannotReadModelMessage},  // must not wait for a writer
        {dir / "empty.gltf", kInvalidGltfMessage},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        ModelData data;
        // Starts with leftover vertices and an old error text, to show that a failed load clears
        // the output and replaces the message even when it stops early.
        data.vertices.resize(3);
        std::string error = "old";
        EXPECT_FALSE(LoadModel(path, data, error));
        EXPECT_EQ(error, message);
        EXPECT_TRUE(data.vertices.empty());
    }
}

TEST(ModelLoad, TruncatedGlbIsInvalidAndMissingBufferIsNamed) {
    SKIP_WITHOUT_TEST_MODELS();
    test::TempDir dir;
    const std::string glb = test::ReadBytes(kModels + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
    const std::string gltf = test::ReadBytes(kModels + "glTF2/BoxTextured-glTF/BoxTextured.gltf");
    // Guards the cuts below: substr(0, 3000) on a shorter file would return the whole file, and
    // the truncation case would then test an intact model.
    ASSERT_GT(glb.size(), 3000u);
    ASSERT_TRUE(test::WriteBytes(dir / "cut.glb", glb.substr(0, 3000)));
    // 20 bytes are the 12-byte GLB header plus the 8-byte header of the first chunk, so the file
    // ends just where the JSON text should begin.
    ASSERT_TRUE(test::WriteBytes(dir / "header.glb", glb.substr(0, 20)));
    // The same glTF beside no buffer, and beside a FIFO or a folder in the buffer's place.
    ASSERT_TRUE(test::WriteBytes(dir / "alone.gltf", gltf));
    ASSERT_EQ(mkdir((dir / "pipe").c_str(), 0700), 0);
    ASSERT_TRUE(test::WriteBytes(dir / "pipe/box.gltf", gltf));
    // The FIFO carries the name of the buffer that the glTF refers to. The loader must report the
    // buffer as missing and not wait for a writer; the folder of that name below must give the
    // same result.
    ASSERT_EQ(mkfifo((dir / "pipe/BoxTextured0.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
    ASSERT_TRUE(test::WriteBytes(dir / "folder/box.gltf", gltf));
    ASSERT_EQ(mkdir((dir / "folder/BoxTextured0.bin").c_str(), 0700), 0);
    const std::pair<std::string, const char*> cases[] = {
        {dir / "cut.glb", kInvalidGltfMessage},
        {dir / "header.glb", kInvalidGltfMessage},
        {dir / "alone.gltf", kMissingGltfBuffersMessage},
        {dir / "pipe/box.gltf", kMissingGltfBuffersMessage},
        {dir / "folder/box.gltf", kMissingGltfBuffersMessage},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        ModelData data;
        std::string error;
        EXPECT_FALSE(LoadModel(path, data, error));
        EXPECT_EQ(error, message);
    }
}

// --- Hand-made OBJ files ------------------------------------------------------------------------

struct ObjCase {
    // Serves as the trace label and, with ".obj" added, as the file name, so names must be unique
    // and valid in a path.
    const char* name;
    const char* text;
    size_t triangles;  // expected when it loads; SIZE_MAX: may be refused, must be safe
};

TEST(ModelLoad, HostileObjDataIsRepairedOrRefused) {
    test::TempDir dir;
    // In "inf", 1e39 is beyond the float range of about 3.4e38 and turns infinite as well, so
    // faces 1 2 3 and 1 4 5 go and only 1 2 4 stays. In "bad-normal" the positions are fine, so
    // the triangle must stay and get a finite unit normal and finite texture coordinates.
    const ObjCase cases[] = {
        {"nan", "v 0 0 0\nv 1 0 0\nv nan 1 0\nv 0 1 0\nf 1 2 3\nf 1 2 4\n", 1},
        {"inf", "v 0 0 0\nv 1 0 0\nv inf 1 0\nv 0 1 0\nv 1e39 0 0\nf 1 2 3\nf 1 2 4\nf 1 4 5\n", 1},
        {"bad-normal", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn nan 0 1\nvt nan inf\nf 1/1/1 2/1/1 3/1/1\n", 1},
        {"index-past-end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\n", SIZE_MAX},
        {"index-zero", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\nf 1 2 3\n", SIZE_MAX},
        {"negative-past-start", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -7\nf 1 2 3\n", SIZE_MAX},
        {"normal-past-end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//5 3//1\n", SIZE_MAX},
        {"only-nan", "v nan nan nan\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", SIZE_MAX},
    };
    for (const ObjCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / (std::string(c.name) + ".obj");
        ASSERT_TRUE(test::WriteBytes(path, c.text));
        ModelData data;
        std::string error;
        const bool ok = LoadModel(path, data, error);
        if (c.triangles != SIZE_MAX) ASSERT_TRUE(ok) << error;
        // Only the SIZE_MAX cases can get here, since the assertion above has stopped the test for
        // the others. A refusal still needs a message and empty vertices.
        if (!ok) {
            EXPECT_NE(error, "");
            EXPECT_TRUE(data.vertices.empty());
            continue;
        }
        ExpectWellFormed(data);
        if (c.triangles != SIZE_MAX) EXPECT_EQ(data.indices.size(), 3 * c.triangles);
    }
}

// The dropped face 1 2 3 holds the vertex with y = 5. The upper y bound must be 3, from the
// remaining face, and the vertex list must hold just that face's three corners.
TEST(ModelLoad, NanTriangleIsDroppedAndBoundsStayOnTheRest) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir / "m.obj", "v 0 0 0\nv 2 0 0\nv nan 5 0\nv 0 3 0\nf 1 2 3\nf 1 2 4\n"));
    ModelData data;
    std::string error;
    ASSERT_TRUE(LoadModel(dir / "m.obj", data, error)) << error;
    EXPECT_EQ(data.vertices.size(), 3u);
    EXPECT_EQ(data.boundsMin[0], 0);
    EXPECT_EQ(data.boundsMax[0], 2);
    EXPECT_EQ(data.boundsMax[1], 3);
    // No normals in the file: one face normal for the triangle.
    for (const ModelVertex& v : data.vertices) EXPECT_EQ(v.nz, 1.0f);
}

TEST(ModelLoad, DuplicatedCornersOfAQuadAreMerged) {
    test::TempDir dir;
    // Two triangles written with six vertices; two corners are the same position, normal and UV.
    ASSERT_TRUE(test::WriteBytes(dir / "quad.obj",
                                 "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 0 0\nv 1 1 0\nv 0 1 0\n"
                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                                 "f 1/1/1 2/2/1 3/3/1\nf 4/1/1 5/3/1 6/4/1\n"));
    ModelData data;
    std::string error;
    ASSERT_TRUE(LoadModel(dir / "quad.obj", data, error)) << error;
    ExpectWellFormed(data);
    ASSERT_EQ(data.vertices.size(), 4u);
    ASSERT_EQ(data.indices.size(), 6u);
    // Both triangles still have their corners: the second starts at the first's first corner and
    // shares its third.
    EXPECT_EQ(data.indices[3], data.indices[0]);
    // The shared corner (1, 1, 0) is written as vertex 3 and again as vertex 5, both with texture
    // coordinate 3, so the two entries must end up as one index.
    EXPECT_EQ(data.indices[4], data.indices[2]);
    // The one corner that only the second triangle has, at (0, 1, 0). Its file coordinate vt 0 1
    // is at the top, so v becomes 1 - 1 = 0.
    const ModelVertex& last = data.vertices[data.indices[5]];
    EXPECT_EQ(last.px, 0);
    EXPECT_EQ(last.py, 1);
    // OBJ texture coordinates count v from the bottom; the model keeps them from the top.
    EXPECT_EQ(last.v, 0.0f);
    EXPECT_EQ(data.vertices[data.indices[0]].v, 1.0f);
}

TEST(ModelLoad, ObjTexturesAreReadOnlyFromRegularFiles) {
    test::TempDir dir;
    // Four faces with four materials give four sub-meshes, which are checked below in file order.
    // Their textures are a PNG, a FIFO, a folder and the same PNG again.
    ASSERT_TRUE(test::WriteBytes(dir / "m.obj",
                                 "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                 "usemtl good\nf 1 2 3\nusemtl pipe\nf 2 4 3\nusemtl folder\nf 1 2 4\n"
                                 "usemtl twice\nf 1 4 3\n"));
    ASSERT_TRUE(test::WriteBytes(dir / "m.mtl",
                                 "newmtl good\nKd 0.5 0.5 0.5\nmap_Kd .\\tex\\a.png\n"
                                 "newmtl pipe\nKd 0.25 0.5 1\nmap_Kd pipe.png\n"
                                 "newmtl folder\nmap_Kd tex\n"
                                 "newmtl twice\nmap_Kd tex/a.png\n"));
    ASSERT_EQ(mkdir((dir / "tex").c_str(), 0700), 0);
    // The expected image is these encoded bytes, not pixels: the loader passes texture files on as
    // they are.
    const std::vector<uint8_t> png = EncodePng(test::SolidImage(2, 2, {10, 20, 30, 255}));
    ASSERT_TRUE(test::WriteBytes(dir / "tex/a.png", AsText(png)));
    ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    ModelData data;
    std::string error;
    ASSERT_TRUE(LoadModel(dir / "m.obj", data, error)) << error;
    ExpectWellFormed(data);
    ASSERT_EQ(data.images.size(), 1u);  // read once for both materials
    EXPECT_EQ(data.images[0], AsText(png));
    ASSERT_EQ(data.subMeshes.size(), 4u);
    EXPECT_EQ(data.subMeshes[0].textureIndex, 0);
    EXPECT_EQ(data.subMeshes[0].baseColour, (Rgba{1, 1, 1, 1}));  // the texture gives the colour
    // The FIFO is skipped without failing the whole load, and the sub-mesh goes untextured.
    EXPECT_EQ(data.subMeshes[1].textureIndex, -1);
    EXPECT_EQ(data.subMeshes[1].baseColour, (Rgba{0.25f, 0.5f, 1, 1}));  // unreadable texture: colour kept
    EXPECT_EQ(data.subMeshes[2].textureIndex, -1);
    // "good" writes the path as .\tex\a.png and "twice" as tex/a.png. Both must lead to image 0,
    // so sharing works on the cleaned-up path and not on the text in the library.
    EXPECT_EQ(data.subMeshes[3].textureIndex, 0);
}

// --- Hand-made glTF files -----------------------------------------------------------------------

using test::Base64;

// Callers name T explicitly, because plain literals such as 1 or 0 would otherwise be taken as int
// and written with the wrong width. Values keep the host's byte order, which matches glTF on a
// little-endian machine.
template <typename T>
void Append(std::vector<uint8_t>& bytes, std::initializer_list<T> values) {
    for (T v : values) {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
}

struct GltfTriangle {
    bool normals = true;
    // The x scale of the node that holds the mesh. A negative value mirrors the triangle; the
    // stored positions and normals stay the same.
    float scaleX = 1;
    std::vector<std::string> imageUris;  // one material and primitive per entry; none: no material
    bool emptyPrimitive = false;         // a second primitive whose positions have no vertices
};

// One triangle in the plane x = 1 facing +x, with texture coordinates (0.25, 0.1), (0.75, 0.1),
// (0.25, 0.9), in a glTF whose buffer is a data: URI.
std::string MakeGltf(const GltfTriangle& t) {
    // Holds positions at byte 0, normals at 36, texture coordinates at 72 and indices at 96, 104
    // bytes in all. The buffer views below repeat these offsets as literal text, so a change here
    // must be made there too.
    std::vector<uint8_t> buffer;
    Append<float>(buffer, {1, 0, 0, 1, 1, 0, 1, 0, 1});
    Append<float>(buffer, {1, 0, 0, 1, 0, 0, 1, 0, 0});
    Append<float>(buffer, {0.25f, 0.1f, 0.75f, 0.1f, 0.25f, 0.9f});
    // Three indices take 6 bytes. The fourth value only pads the buffer to a multiple of 4 and
    // lies outside its 6-byte view.
    Append<uint16_t>(buffer, {0, 1, 2, 0});
    std::string attributes = "\"POSITION\":0,\"TEXCOORD_0\":2";
    // The numbers are positions in the accessor list below. Without normals only this reference
    // goes away; their bytes and accessor stay, so the other offsets and numbers hold.
    if (t.normals) attributes += ",\"NORMAL\":1";
    std::string primitives, materials, textures, images;
    // Runs at least once, so an empty image list still yields one primitive, without a material.
    for (size_t i = 0; i < std::max<size_t>(1, t.imageUris.size()); ++i) {
        const std::string n = std::to_string(i);
        // The comma operators make this one statement, so all four separators depend on the if and
        // are written before the second and later entries only.
        if (i) primitives += ",", materials += ",", textures += ",", images += ",";
        // The primitives share the same attributes and indices, so four image URIs give four
        // sub-meshes that repeat one triangle and differ only in material. Entry i uses material
        // i, which uses texture i, which uses image i.
        primitives += "{\"attributes\":{" + attributes + "},\"indices\":3";
        if (!t.imageUris.empty()) {
            primitives += ",\"material\":" + n;
            materials +=
                "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,0.5,0.25,0.75],\"baseColorTexture\":{\"index\":" +
                n + "}}}";
            textures += "{\"source\":" + n + "}";
            images += "{\"uri\":\"" + t.imageUris[i] + "\"}";
        }
        primitives += "}";
    }
    // Accessor 4 has a count of 0, while index accessor 3 still supplies 0, 1, 2, so these indices
    // point at vertices that do not exist.
    if (t.emptyPrimitive) primitives += ",{\"attributes\":{\"POSITION\":4},\"indices\":3}";
    std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],";
    json += "\"nodes\":[{\"mesh\":0,\"scale\":[" + std::to_string(t.scaleX) + ",1,1]}],";
    json += "\"meshes\":[{\"primitives\":[" + primitives + "]}],";
    // glTF does not allow empty top-level arrays, so the three lists are left out altogether when
    // there are no images.
    if (!t.imageUris.empty()) {
        json += "\"materials\":[" + materials + "],\"textures\":[" + textures + "],\"images\":[" + images + "],";
    }
    json += "\"buffers\":[{\"byteLength\":" + std::to_string(buffer.size()) +
            ",\"uri\":\"data:application/octet-stream;base64," + Base64(buffer) + "\"}],";
    json +=
        "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":36},{\"buffer\":0,\"byteOffset\":36,"
        "\"byteLength\":36},"
        "{\"buffer\":0,\"byteOffset\":72,\"byteLength\":24},{\"buffer\":0,\"byteOffset\":96,\"byteLength\":6}],";
    // Type 5126 is float and 5123 is unsigned short, matching the Append calls above. glTF
    // requires min and max on positions, and they describe the stored values before the node's
    // scale.
    json +=
        "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"min\":[1,0,0],\"max\":"
        "[1,1,1]},"
        "{\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"},"
        "{\"bufferView\":2,\"componentType\":5126,\"count\":3,\"type\":\"VEC2\"},"
        "{\"bufferView\":3,\"componentType\":5123,\"count\":3,\"type\":\"SCALAR\"},"
        "{\"bufferView\":0,\"componentType\":5126,\"count\":0,\"type\":\"VEC3\"}]}";
    return json;
}

TEST(ModelLoad, MirroredGltfNodesKeepOutwardNormals) {
    struct Case {
        bool normals;
        float scaleX;
        float expectedNx;
    };
    // Mirroring turns x = 1 with normal +x into x = -1 with normal -x. Without stored normals, the
    // edges (0, 1, 0) and (0, 0, 1) still have the cross product +x after mirroring, so a loader
    // relying on corner order alone would give the wrong sign. Scales -2 and 3 show that normals
    // stay at unit length.
    const Case cases[] = {{true, 1, 1}, {true, -1, -1}, {false, 1, 1}, {false, -1, -1}, {true, -2, -1}, {false, 3, 1}};
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "normals " << c.normals << " scale " << c.scaleX);
        GltfTriangle t;
        t.normals = c.normals;
        t.scaleX = c.scaleX;
        ASSERT_TRUE(test::WriteBytes(dir / "t.gltf", MakeGltf(t)));
        ModelData data;
        std::string error;
        ASSERT_TRUE(LoadModel(dir / "t.gltf", data, error)) << error;
        ExpectWellFormed(data);
        ASSERT_EQ(data.vertices.size(), 3u);
        for (const ModelVertex& v : data.vertices) {
            EXPECT_FLOAT_EQ(v.px, c.scaleX);
            EXPECT_FLOAT_EQ(v.nx, c.expectedNx);
        }
        // Texture coordinates arrive as written in the file.
        const ModelVertex& first = data.vertices[data.indices[0]];
        EXPECT_FLOAT_EQ(first.u, 0.25f);
        EXPECT_FLOAT_EQ(first.v, 0.1f);
        // This also runs for mirrored nodes, so the first and third corners must keep their places
        // in the index list there too.
        EXPECT_FLOAT_EQ(data.vertices[data.indices[2]].v, 0.9f);
    }
}

TEST(ModelLoad, GltfPrimitiveWithoutVerticesIsRefusedOrSkipped) {
    test::TempDir dir;
    GltfTriangle t;
    t.emptyPrimitive = true;
    ASSERT_TRUE(test::WriteBytes(dir / "t.gltf", MakeGltf(t)));
    ModelData data;
    std::string error;
    // Both outcomes are accepted because the point is that the empty primitive does no harm. If
    // the file loads, three indices mean that only the filled primitive was kept.
    if (LoadModel(dir / "t.gltf", data, error)) {
        ExpectWellFormed(data);
        EXPECT_EQ(data.indices.size(), 3u);
    } else {
        EXPECT_EQ(error, kInvalidGltfMessage);
    }
}

TEST(ModelLoad, GltfTexturesAreUriDecodedSharedAndMayBeMissing) {
    test::TempDir dir;
    const std::vector<uint8_t> png = EncodePng(test::SolidImage(2, 2, {200, 100, 50, 255}));
    ASSERT_TRUE(test::WriteBytes(dir / "tex a.png", AsText(png)));
    ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    GltfTriangle t;
    // "%20" must be decoded to find "tex a.png" on disk. The name appears twice but may add only
    // one image; the absent file and the FIFO give untextured sub-meshes, hence the expected
    // indices 0, -1, 0, -1.
    t.imageUris = {"tex%20a.png", "missing.png", "tex%20a.png", "pipe.png"};
    ASSERT_TRUE(test::WriteBytes(dir / "t.gltf", MakeGltf(t)));
    ModelData data;
    std::string error;
    ASSERT_TRUE(LoadModel(dir / "t.gltf", data, error)) << error;
    ExpectWellFormed(data);
    ASSERT_EQ(data.images.size(), 1u);
    EXPECT_EQ(data.images[0], AsText(png));
    ASSERT_EQ(data.subMeshes.size(), 4u);
    const int32_t expected[] = {0, -1, 0, -1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(data.subMeshes[i].textureIndex, expected[i]);
        // The base colour factor tints the texture and is kept with it.
        EXPECT_EQ(data.subMeshes[i].baseColour, (Rgba{1, 0.5f, 0.25f, 0.75f}));
    }
}

// --- Hand-made FBX files ------------------------------------------------------------------------

std::string MakeFbx(int up, int upSign, int front, int frontSign, int coord, double unit, const char* vertices) {
    std::string s =
        "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n";
    s += "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n";
    // Appends one property line to s; the first letter of the type picks the second type label.
    // UpAxis with value 1 becomes: P: "UpAxis", "int", "Integer", "",1.
    auto prop = [&](const char* name, const char* type, const std::string& value) {
        s += std::string("\t\tP: \"") + name + "\", \"" + type + "\", \"" + (type[0] == 'i' ? "Integer" : "Number") +
             "\", \"\"," + value + "\n";
    };
    // Axes are numbered 0, 1 and 2 for x, y and z, and the signs give their direction.
    prop("UpAxis", "int", std::to_string(up));
    prop("UpAxisSign", "int", std::to_string(upSign));
    prop("FrontAxis", "int", std::to_string(front));
    prop("FrontAxisSign", "int", std::to_string(frontSign));
    prop("CoordAxis", "int", std::to_string(coord));
    prop("CoordAxisSign", "int", "1");
    // The factor is the length of one file unit in centimetres: 100 for metres, 1 for centimetres
    // and 0.1 for millimetres.
    prop("UnitScaleFactor", "double", std::to_string(unit));
    // The array header announces nine numbers, so the vertices text must hold exactly three
    // points.
    s += "\t}\n}\nObjects:  {\n\tGeometry: 1000, \"Geometry::Tri\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: ";
    s += vertices;
    // FBX marks the last corner of a polygon by storing the bitwise complement of its index: ~2 is
    // -3, so 0,1,-3 is the triangle 0, 1, 2.
    s += "\n\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t\tGeometryVersion: 124\n\t}\n";
    s += "\tModel: 2000, \"Model::Tri\", \"Mesh\" {\n\t\tVersion: 232\n\t}\n}\n";
    // Attaches the model 2000 to the scene root 0 and the geometry 1000 to that model. The numbers
    // must match the object ids written above.
    s += "Connections:  {\n\tC: \"OO\",2000,0\n\tC: \"OO\",1000,2000\n}\n";
    return s;
}

TEST(ModelLoad, FbxAxesAndUnitsBecomeYUpMetres) {
    struct Case {
        const char* name;
        std::string fbx;
    };
    // Each file holds the same triangle: corners at the origin, 1 m along +X and 1 m up,
    // facing the viewer.
    const Case cases[] = {
        {"y-up metres", MakeFbx(1, 1, 2, 1, 0, 100, "0,0,0,1,0,0,0,1,0")},
        {"z-up centimetres", MakeFbx(2, 1, 1, -1, 0, 1, "0,0,0,100,0,0,0,0,100")},
        {"y-up millimetres", MakeFbx(1, 1, 2, 1, 0, 0.1, "0,0,0,1000,0,0,0,1000,0")},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::WriteBytes(dir / "t.fbx", c.fbx));
        ModelData data;
        std::string error;
        ASSERT_TRUE(LoadModel(dir / "t.fbx", data, error)) << error;
        ExpectWellFormed(data);
        ASSERT_EQ(data.indices.size(), 3u);
        const float expected[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int k = 0; k < 3; ++k) {
            // Goes through the index list, so the corner order is checked while the vertex list
            // may be in any order.
            const ModelVertex& v = data.vertices[data.indices[k]];
            EXPECT_NEAR(v.px, expected[k][0], 1e-5f);
            EXPECT_NEAR(v.py, expected[k][1], 1e-5f);
            EXPECT_NEAR(v.pz, expected[k][2], 1e-5f);
            EXPECT_NEAR(v.nz, 1, 1e-5f);
        }
    }
}

// --- Merging, bounds and linked files -----------------------------------------------------------

TEST(ModelVertices, MergeKeepsFirstSeenOrderAndNeverReadsPastTheList) {
    ModelData data;
    const ModelVertex a{0, 0, 0, 0, 0, 1, 0, 0}, b{1, 0, 0, 0, 0, 1, 1, 0}, c{1, 1, 0, 0, 0, 1, 1, 1};
    ModelVertex negativeZero = a;
    negativeZero.px = -0.0f;  // a different byte pattern is a different vertex
    data.vertices = {a, b, c, a, c, negativeZero};
    // Merging keeps a, b, c and negativeZero as 0 to 3. Old indices 3 and 4 become 0 and 2, and 5
    // becomes 3. The out-of-range 99 is expected to become 3, which lies inside the new list.
    data.indices = {0, 1, 2, 3, 4, 5, 2, 1, 99};
    MergeIdenticalVertices(data);
    ASSERT_EQ(data.vertices.size(), 4u);
    // Compares bytes because 0.0f == -0.0f is true, so a comparison of values could not tell this
    // vertex from a.
    EXPECT_EQ(std::memcmp(&data.vertices[3], &negativeZero, sizeof(ModelVertex)), 0);
    EXPECT_EQ(data.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 2, 1, 3}));

    ModelData few;
    // The list a, a, b must keep its three vertices despite the duplicate, unlike the longer list
    // above.
    few.vertices = {a, a, b};
    few.indices = {0, 1, 2};
    MergeIdenticalVertices(few);
    EXPECT_EQ(few.vertices.size(), 3u);

    ModelData none;
    // Sets an old bound to show that a model without vertices gets zero bounds, with neither the
    // stale 5 nor the infinities of an empty search left behind.
    none.boundsMax[0] = 5;
    ComputeModelBounds(none);
    EXPECT_EQ(none.boundsMax[0], 0);
}

TEST(ModelLinkedFiles, OnlyRegularFilesWithinTheLimitAreRead) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir / "ten", "0123456789"));
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. An oversized file
    // is refused and not cut short.
    EXPECT_TRUE(ReadLinkedFile(dir / "ten", 10).ok);
    EXPECT_EQ(AsText(ReadLinkedFile(dir / "ten", 10).bytes), "0123456789");
    EXPECT_FALSE(ReadLinkedFile(dir / "ten", 9).ok);
    EXPECT_FALSE(ReadLinkedFile(dir / "pipe", 10).ok);
    EXPECT_FALSE(ReadLinkedFile(dir.path, 10).ok);
    EXPECT_FALSE(ReadLinkedFile(dir / "absent", 10).ok);
    // The backslashes become slashes, the leading "./" goes, the folder's own slash is not doubled
    // and the space is kept.
    EXPECT_EQ(JoinModelPath("/m/", ".\\tex\\a b.png"), "/m/tex/a b.png");
    // Only a percent sign followed by two hex digits is decoded. "%2x" has a bad second digit and
    // "%4" ends too early, so both stay as written.
    EXPECT_EQ(DecodeUriPath("a%20b%2x%4"), "a b%2x%4");
}

// --- Assets -------------------------------------------------------------------------------------

ModelData SmallModel() {
    // The smallest complete model: one triangle, one sub-mesh covering its three indices and one
    // PNG it refers to. Having something in every list lets the hash test change one part at a
    // time.
    ModelData data;
    data.vertices = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
    data.indices = {0, 1, 2};
    data.subMeshes = {SubMesh{0, 3, {1, 1, 1, 1}, 0}};
    data.images = {AsText(EncodePng(test::SolidImage(1, 1, {1, 2, 3, 255})))};
    return data;
}

TEST(ModelAsset, HashIsStableAcrossLoadsAndFollowsEveryPart) {
    SKIP_WITHOUT_TEST_MODELS();
    const std::string path = kModels + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
    ModelData first, second, other;
    std::string error;
    ASSERT_TRUE(LoadModel(path, first, error)) << error;
    ASSERT_TRUE(LoadModel(path, second, error)) << error;
    ASSERT_TRUE(LoadModel(kModels + "FBX/phong_cube.fbx", other, error)) << error;
    EXPECT_EQ(MakeModelAsset(first)->hash, MakeModelAsset(second)->hash);
    EXPECT_NE(MakeModelAsset(first)->hash, MakeModelAsset(other)->hash);

    const uint64_t base = ModelContentHash(SmallModel());
    // Six copies of the same model, each changed in a single place, so a hash equal to the base
    // points to the one part that was left out. The index in the failure message names the copy.
    std::vector<ModelData> changed(6, SmallModel());
    changed[0].vertices[1].u = 0.5f;
    changed[1].indices = {0, 2, 1};
    changed[2].subMeshes[0].baseColour.g = 0.5f;
    changed[3].subMeshes[0].textureIndex = -1;
    // Flips one bit in the last byte and keeps the length, so hashing only the image's size or its
    // beginning would not be enough.
    changed[4].images[0].back() ^= 1;
    // The added sub-mesh draws nothing, yet the list is longer, and that alone must change the
    // hash.
    changed[5].subMeshes.push_back(SubMesh{0, 0, {1, 1, 1, 1}, -1});
    for (size_t i = 0; i < changed.size(); ++i) EXPECT_NE(ModelContentHash(changed[i]), base) << i;
}

TEST(ModelAsset, DecodesImagesAndLeavesBrokenOnesEmpty) {
    ModelData data = SmallModel();
    data.images.push_back("not a picture");
    const std::shared_ptr<ModelAsset> asset = MakeModelAsset(data);
    EXPECT_EQ(asset->hash, ModelContentHash(data));
    EXPECT_EQ(asset->data.images, data.images);
    // A picture that cannot be decoded keeps an empty slot. Dropping it would shift the later
    // entries, and textureIndex values would then point at the wrong pictures.
    ASSERT_EQ(asset->decodedImages.size(), 2u);
    EXPECT_EQ(asset->decodedImages[0].width, 1);
    EXPECT_EQ(asset->decodedImages[0].pixels, (PixelBuffer{1, 2, 3, 255}));
    EXPECT_TRUE(asset->decodedImages[1].Empty());
}

TEST(ModelAsset, LastOwnerHandsTheGpuNamesToTheMainThread) {
    // Taking the list also empties it. This first call discards whatever earlier tests retired, so
    // that the exact comparisons below see only this asset's names.
    TakeRetiredGpuObjects();
    {
        const std::shared_ptr<ModelAsset> asset = MakeModelAsset(SmallModel());
        // The names are made up; the test only follows the numbers and makes no GL calls itself.
        asset->gpu.vertexArray = 7;
        asset->gpu.vertexBuffer = 8;
        asset->gpu.indexBuffer = 9;
        asset->gpu.textures = {GpuTexture{11, 1, 1}, GpuTexture{0, 0, 0}};
        // Nothing may be retired while the asset still has an owner. The shared pointer dies at
        // the end of this block, and that hands over the names.
        EXPECT_TRUE(TakeRetiredGpuObjects().buffers.empty());
    }
    const RetiredGpuObjects retired = TakeRetiredGpuObjects();
    EXPECT_EQ(retired.vertexArrays, (std::vector<unsigned>{7}));
    EXPECT_EQ(retired.buffers, (std::vector<unsigned>{8, 9}));
    // Texture name 0 means no texture in OpenGL, so the second entry must not be handed over for
    // deletion.
    EXPECT_EQ(retired.textures, (std::vector<unsigned>{11}));
}

}  // namespace
}  // namespace pinwall
