// A board's palettes and models written into a folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/board_exports.h"
#include "formats/glb_writer.h"
#include "formats/palette_files.h"
#include "media/model/model_asset.h"
#include "support/item_fixtures.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(BoardExports, PalettesAreNamedAfterTheirPictureAndNeverReplaceAFile) {
    test::TempDir dir;
    // This name is what a picture name cut at its first dot would run into. Only the last
    // extension may go: Sunset.final.jpg becomes Sunset.final.
    ASSERT_TRUE(test::WriteBytes(dir / "Sunset.gpl", "keep me"));
    Board board;
    Item picture = test::Box(ItemKind::Picture);
    picture.name = "Sunset.final.jpg";
    const uint64_t pictureId = board.Add(std::move(picture))->id;
    const std::vector<Rgba> colours = {{1, 0, 0, 1}, {0, 0.5f, 1, 1}};
    board.Add(MakePalette(pictureId, colours));
    board.Add(MakePalette(0, {{0, 1, 0, 1}}));
    board.Add(MakePalette(0, {}));  // nothing to write

    const FolderExport out = ExportPalettesToFolder(board, dir.path);
    EXPECT_TRUE(out.failed.empty());
    // Two palettes with colours in three formats make six files. The empty palette counts neither
    // as written nor as failed.
    ASSERT_EQ(out.written.size(), 6u);
    const char* names[6] = {"Sunset.final.aco",    "Sunset.final.ase",    "Sunset.final.gpl",
                            "Pinwall palette.aco", "Pinwall palette.ase", "Pinwall palette.gpl"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Name(out.written[i]), names[i]);
    EXPECT_EQ(test::ReadBytes(dir / "Sunset.final.gpl"), EncodeGpl(colours, "Sunset.final"));
    EXPECT_EQ(test::ReadBytes(dir / "Sunset.gpl"), "keep me");

    // A second export finds every name taken.
    const FolderExport again = ExportPalettesToFolder(board, dir.path);
    // Files are listed palette by palette in the order aco, ase, gpl, so index 2 is the first
    // palette's gpl.
    ASSERT_EQ(again.written.size(), 6u);
    EXPECT_EQ(Name(again.written[2]), "Sunset.final (2).gpl");
}

// Both items hold the same asset, so one file is written under the first item's name. That name
// loses its extension and leading dots, and its slash becomes an underscore: ../chair.fbx gives
// _chair.
TEST(BoardExports, EachSharedModelIsWrittenOnce) {
    test::TempDir dir;
    ModelData data;
    data.vertices = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
    data.indices = {0, 1, 2};
    data.subMeshes = {{0, 3, {1, 1, 1, 1}, -1}};
    const std::shared_ptr<ModelAsset> asset = MakeModelAsset(data);
    Board board;
    for (const char* name : {"../chair.fbx", "chair copy.fbx"}) {
        Item model = test::Box(ItemKind::Model);
        model.name = name;
        model.model = asset;
        board.Add(std::move(model));
    }
    // An item without a loaded model is passed over and is not reported as a failure.
    Item unloaded = test::Box(ItemKind::Model);
    unloaded.name = "missing.obj";
    board.Add(std::move(unloaded));

    const FolderExport out = ExportModelsToFolder(board, dir.path);
    EXPECT_TRUE(out.failed.empty());
    ASSERT_EQ(out.written.size(), 1u);
    EXPECT_EQ(Name(out.written[0]), "_chair.glb");
    // The expected bytes are encoded under the same base name as the file, since the writer is
    // given that name too.
    const std::vector<uint8_t> expected = WriteGlb(data, "_chair");
    EXPECT_EQ(test::ReadBytes(out.written[0]), std::string(expected.begin(), expected.end()));
}

}  // namespace
}  // namespace pinwall
