// Identical pictures and models entering a board through the App hold one asset, and "Export all"
// writes each once.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/core/file_exports.h"
#include "app/item_exports.h"
#include "app/load_results.h"
#include "import/loader.h"
#include "media/media_items.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/png_encode.h"
#include "platform/files.h"
#include "render/offscreen_target.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

namespace fs = std::filesystem;

// Adopting an item uploads its textures: a context must be current (the test binary may have made
// one already).
struct AssetSharing : ::testing::Test {
    static inline GLFWwindow* own = nullptr;
    static void SetUpTestSuite() {
        if (glfwGetCurrentContext() || !glfwInit()) return;
        own = CreateHiddenGlWindow(64, 64, "sharing tests");
    }
    static void TearDownTestSuite() {
        if (own) glfwDestroyWindow(own);
        own = nullptr;
    }

    test::TempDir dir;
    App app;
    std::vector<uint8_t> png;

    void SetUp() override {
        if (!glfwGetCurrentContext()) GTEST_SKIP() << "no OpenGL context (no display)";
        RgbaImage image;
        image.width = 64, image.height = 48;
        for (int i = 0; i < image.width * image.height; ++i) image.pixels.append({uint8_t(i), 40, 40, 255});
        png = EncodePng(image);
        const std::string bytes(png.begin(), png.end());
        ASSERT_TRUE(test::WriteBytes(dir / "picture-red.png", bytes));
        ASSERT_TRUE(test::WriteBytes(dir / "same red.png", bytes));
        const std::string cube =
            "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
            "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";
        ASSERT_TRUE(test::WriteBytes(dir / "BoxTextured.obj", cube));
        ASSERT_TRUE(test::WriteBytes(dir / "box copy.obj", cube));
    }

    // The file loaded as the loader thread does and adopted as a frame does, as a batch of its own.
    const Item& Import(const std::string& name) { return Import(app, name); }
    const Item& Import(App& into, const std::string& name) {
        into.QueueFiles({dir / name}, {}, false);
        LoadJob job;
        job.path = dir / name;
        job.displaySize = 300;
        LoadResult r = ProcessLoadJob(job, 0, [](float) {});
        EXPECT_EQ(r.kind, LoadKind::Item) << r.error;
        r.batch = test::LastBatch(into);
        const size_t before = into.Active().board.items.size();
        test::Finish(into, std::move(r));
        EXPECT_EQ(into.Active().board.items.size(), before + 1);
        return *into.Active().board.items.back();
    }
};

TEST_F(AssetSharing, FilesImportedAgainShareOneAssetAndExportOnce) {
    const Item& first = Import("picture-red.png");
    const Item& again = Import("picture-red.png");
    const Item& renamed = Import("same red.png");
    const Item& box = Import("BoxTextured.obj");
    const Item& boxAgain = Import("box copy.obj");
    ASSERT_TRUE(first.image);
    EXPECT_EQ(again.image.get(), first.image.get());
    EXPECT_EQ(renamed.image.get(), first.image.get());
    ASSERT_TRUE(box.model);
    EXPECT_EQ(boxAgain.model.get(), box.model.get());
    EXPECT_NE(first.image->texture.name, 0u) << "the shared picture is on the GPU";

    // Items pasted from another window arrive as a board; their picture is the one on the board.
    LoadResult pasted;
    pasted.kind = LoadKind::Board;
    std::string error;
    pasted.board.items.push_back(MakePictureItem(MakeImageAsset(std::vector<uint8_t>(png), error), "pasted"));
    pasted.batch = test::LastBatch(app) + 1000;  // a batch of its own
    test::Finish(app, std::move(pasted));
    ASSERT_EQ(app.Active().board.items.size(), 6u);
    EXPECT_EQ(app.Active().board.items.back()->image.get(), first.image.get());

    // "Export all": one file for the picture, one for the model.
    const std::string out = dir / "out/";
    fs::create_directories(out);
    const std::vector<ExportEntry> entries =
        PlanExport(ExportableOf(app.Active().board, UngroupedItems(app.Active().board)), out,
                   [](const std::string& path) { return FileExists(path); });
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(WriteExport(entries, nullptr).Ok());
    std::vector<std::string> written;
    for (const auto& f : fs::directory_iterator(out)) written.push_back(f.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"BoxTextured.glb", "picture-red.png"}));
}

// The copy kept for pasting holds the asset it was copied with; the board may hold the same
// picture anew by then.
TEST_F(AssetSharing, PastedCopiesAndKeptItemsTakeTheBoardsAsset) {
    const uint64_t copied = Import("picture-red.png").id;
    app.Active().selection = {copied};
    ASSERT_TRUE(app.CopySelection());
    app.Active().board.Erase(copied);
    app.Active().selection.clear();
    const Item& again = Import("picture-red.png");
    ASSERT_NE(app.clipboard.items.front().image.get(), again.image.get());
    app.Paste();
    ASSERT_EQ(app.Active().board.items.size(), 2u);
    EXPECT_EQ(app.Active().board.items.back()->image.get(), again.image.get());

    // A board opened into a tab that took a dropped picture while it loaded: the picture kept and
    // the board's own copy of it are one.
    App opening;
    opening.QueueFiles({"/boards/opened.wall"}, {}, false);
    const uint64_t board = test::LastBatch(opening);
    const uint64_t dropped = Import(opening, "same red.png").id;
    LoadResult r = test::OpenedBoard(board, 0);
    std::string error;
    r.board.items.push_back(MakePictureItem(MakeImageAsset(std::vector<uint8_t>(png), error), "on the board"));
    test::Finish(opening, std::move(r));
    ASSERT_EQ(opening.Active().board.items.size(), 2u);
    const Item* kept = nullptr;
    for (const auto& p : opening.Active().board.items)
        if (p->name == "same red.png") kept = p.get();
    ASSERT_TRUE(kept) << dropped;
    EXPECT_EQ(kept->image.get(), opening.Active().board.items.front()->image.get());
}

}  // namespace
}  // namespace pinwall
