// Every test model that loads, put on a board and written out with --export-glb, is valid glTF
// for the Khronos validator and loads again with the same triangles and the same vertices (those
// the triangles use).
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "e2e/e2e_support.h"
#include "media/model/model_asset.h"
#include "media/model/model_load.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

namespace fs = std::filesystem;

// Debian's assimp-testmodels package.
const std::string kModels = "/usr/share/assimp/models";
// Models of one format tried at most, so that the whole run stays short.
constexpr size_t kPerFormat = 100;
// Files named on one command line.
constexpr size_t kPerBoard = 16;

std::string ValidatorScript() { return (fs::path(PINWALL_E2E_SOURCE_DIR) / "validate_gltf.js").string(); }

ProgramResult Validate(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"node", ValidatorScript()};
    args.insert(args.end(), files.begin(), files.end());
    return RunProgram("/usr/bin/env", args, {}, 300);
}

// The vertices the triangles use, with a negative zero read as zero: the loader merges vertices
// byte for byte, and the importer turns some negative zeros into zeros on the way.
size_t UsedVertices(const ModelData& data) {
    std::set<std::array<float, 8>> distinct;
    for (uint32_t i : data.indices) {
        const ModelVertex& v = data.vertices[i];
        distinct.insert(
            {v.px + 0.0f, v.py + 0.0f, v.pz + 0.0f, v.nx + 0.0f, v.ny + 0.0f, v.nz + 0.0f, v.u + 0.0f, v.v + 0.0f});
    }
    return distinct.size();
}

struct Model {
    std::string path;
    size_t vertices = 0, indices = 0;
};

// The models of each format that load, sorted by path, at most kPerFormat of a format. A model
// identical to one taken already (the same mesh stored another way) is left out: the board
// shares one asset for both, and that asset is exported once.
std::vector<Model> LoadingModels() {
    std::set<std::pair<uint64_t, size_t>> seen;
    std::map<std::string, std::vector<std::string>> byFormat;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(kModels, error); !error && it != fs::end(it); it.increment(error)) {
        if (!it->is_regular_file()) continue;
        const std::string ext = FileExtension(it->path().string());
        if (ext == ".glb" || ext == ".gltf" || ext == ".fbx" || ext == ".obj")
            byFormat[ext].push_back(it->path().string());
    }
    std::vector<Model> out;
    for (auto& [ext, paths] : byFormat) {
        std::sort(paths.begin(), paths.end());
        size_t taken = 0;
        for (const std::string& path : paths) {
            if (taken == kPerFormat) break;
            ModelData data;
            std::string message;
            if (!LoadModel(path, data, message)) continue;
            if (!seen.insert({ModelContentHash(data), data.images.size()}).second) continue;
            out.push_back({path, UsedVertices(data), data.indices.size()});
            ++taken;
        }
    }
    return out;
}

// Boards of at most kPerBoard models whose file names differ (case folded, extension off), so
// each exported file is named after exactly one model.
std::vector<std::vector<Model>> Boards(const std::vector<Model>& models) {
    std::vector<std::vector<Model>> boards;
    std::vector<std::set<std::string>> names;
    for (const Model& m : models) {
        const std::string stem = FoldCase(fs::path(m.path).stem().string());
        size_t b = 0;
        while (b < boards.size() && (boards[b].size() == kPerBoard || names[b].count(stem))) ++b;
        if (b == boards.size()) boards.emplace_back(), names.emplace_back();
        boards[b].push_back(m);
        names[b].insert(stem);
    }
    return boards;
}

using GlbExport = E2eRun;

// A box whose material names a texture file: a BMP (written as PNG) or bytes no decoder reads.
std::string TexturedBox(const std::string& folder, const std::string& name, const std::string& texture) {
    fs::create_directories(folder);
    WriteBytes(folder + "/" + name + ".mtl", "newmtl skin\nKd 1 1 1\nmap_Kd " + name + ".tex\n");
    WriteBytes(folder + "/" + name + ".tex", texture);
    WriteBytes(folder + "/" + name + ".obj", "mtllib " + name +
                                                 ".mtl\nusemtl skin\n"
                                                 "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n"
                                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                                 "f 1/1 2/2 3/3 4/4\nf 1/1 2/2 5/3\n");
    return folder + "/" + name + ".obj";
}

// A 2 × 1 BMP, 24 bits a pixel, written byte by byte.
std::string Bmp() {
    std::string b = "BM";
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char(v >> (8 * i));
    };
    const auto u16 = [&](uint16_t v) { b += char(v), b += char(v >> 8); };
    u32(62), u32(0), u32(54), u32(40), u32(2), u32(1), u16(1), u16(24), u32(0), u32(8), u32(2835), u32(2835), u32(0),
        u32(0);
    b += std::string("\x00\x00\xff\x00\xff\x00\x00\x00", 8);
    return b;
}

TEST_F(GlbExport, EveryLoadingTestModelExportsAsValidGlb) {
    struct stat st;
    if (stat(kModels.c_str(), &st) != 0) GTEST_SKIP() << "assimp-testmodels is not installed";
    const ProgramResult probe = Validate({});
    if (probe.exitCode == 127) GTEST_SKIP() << "node is not installed";
    if (probe.exitCode == 3) GTEST_SKIP() << "the gltf-validator package is not installed (scripts/install-deps)";
    ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err;

    std::vector<Model> models = LoadingModels();
    ASSERT_FALSE(models.empty());
    // Two models of our own: one whose texture is a BMP, one whose texture cannot be decoded.
    for (const auto& [name, texture] : {std::pair<std::string, std::string>{"bmpskin", Bmp()},
                                        std::pair<std::string, std::string>{"badskin", "not a picture at all"}}) {
        const std::string path = TexturedBox(home / "own", name, texture);
        ModelData data;
        std::string message;
        ASSERT_TRUE(LoadModel(path, data, message)) << message;
        ASSERT_EQ(data.images.size(), 1u) << path;
        models.push_back({path, UsedVertices(data), data.indices.size()});
    }
    std::set<std::string> formats;
    for (const Model& m : models) formats.insert(FileExtension(m.path));
    EXPECT_EQ(formats.size(), 4u) << "every format has a model that loads";

    std::vector<std::string> written;
    int boardNumber = 0;
    for (const std::vector<Model>& board : Boards(models)) {
        const std::string out = home / ("glb" + std::to_string(++boardNumber));
        std::vector<std::string> args = {"--shot", home / "shot.png", "--export-glb", out};
        for (const Model& m : board) args.push_back(m.path);
        const ProgramResult r = Pinwall(args, 240);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const Model& m : board) {
            const std::string glb = out + "/" + fs::path(m.path).stem().string() + ".glb";
            ModelData back;
            std::string message;
            ASSERT_TRUE(LoadModel(glb, back, message)) << m.path << ": " << message << "\n" << r.out << r.err;
            EXPECT_EQ(UsedVertices(back), m.vertices) << m.path;
            EXPECT_EQ(back.indices.size(), m.indices) << m.path;
            written.push_back(glb);
        }
    }
    const ProgramResult report = Validate(written);
    EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
    std::printf("%zu models exported and validated\n", written.size());
}

}  // namespace
}  // namespace pinwall::test
