// The files of a board written into a folder: which items count, the names they get, and what is
// written.
#include "app/core/file_exports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/glb_writer.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "support/item_fixtures.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Makes an asset whose format shows only in its first bytes; the zeros behind them are filler, not
// a picture that could be decoded. The length is measured up to the first zero byte, so the magic
// must not contain one.
std::shared_ptr<ImageAsset> Picture(const char* magic) {
    auto a = std::make_shared<ImageAsset>();
    a->bytes.assign(magic, magic + std::char_traits<char>::length(magic));
    a->bytes.resize(64, 0);
    a->width = a->height = 4;
    return a;
}
const char* kJpeg = "\xFF\xD8\xFF\xE0";
const char* kPng = "\x89PNG\r\n\x1A\n";

// Passing the same asset twice gives two items that share one picture. Parent 0 leaves the item
// outside any group.
uint64_t AddPicture(Board& board, std::shared_ptr<ImageAsset> asset, const char* name, uint64_t parent = 0) {
    Item it = test::Box(ItemKind::Picture);
    it.image = std::move(asset);
    it.name = name;
    it.parent = parent;
    return board.Add(std::move(it))->id;
}

TEST(FileExports, NamesAreMadeSafeAndShortExtensionsGo) {
    const struct {
        const char* in;
        const char* safe;
        const char* stripped;
    } cases[] = {
        {"a:b?.jpeg", "a_b_.jpeg", "a:b?"},
        {"photo.jpg", "photo.jpg", "photo"},
        {".hidden", ".hidden", ".hidden"},  // a leading dot is no extension
        {"notes.longextension", "notes.longextension", "notes.longextension"},
        {"tab\there|\"x\"*<>\\/", "tab_here__x______", "tab\there|\"x\"*<>\\/"},
        {"trailing. . ", "trailing", "trailing. "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeFileName(c.in), c.safe) << c.in;
        EXPECT_EQ(StripShortExtension(c.in), c.stripped) << c.in;
    }
    EXPECT_EQ(SafeFileName(StripShortExtension("a:b?.jpeg")), "a_b_");
}

TEST(FileExports, GroupsStandForTheirMembersAndOnlyFilesCount) {
    Board board;
    Item group = test::Box(ItemKind::Group);
    const uint64_t g = board.Add(std::move(group))->id;
    const uint64_t inside = AddPicture(board, Picture(kPng), "in.png", g);
    Item note = test::Box(ItemKind::Note);
    note.parent = g;
    board.Add(std::move(note));
    Item emptyVideo = test::Box(ItemKind::Video);
    emptyVideo.video = std::make_shared<VideoAsset>();  // holds no file
    const uint64_t noFile = board.Add(std::move(emptyVideo))->id;
    board.Normalize();

    // The picture is reached twice, through its group and by its own id, but must be listed once.
    const std::vector<const Item*> out = ExportableOf(board, {g, noFile, inside});
    ASSERT_EQ(out.size(), 1u) << "the group's picture, once; not its note, not a video without its file";
    EXPECT_EQ(out[0]->id, inside);
}

TEST(FileExports, FileNamesFollowTheContentAndNeverCollide) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir / "photo.jpg", "already here"));
    Board board;
    // Two items below share this asset. The other pictures have equal bytes but assets of their
    // own, and are still written separately: what counts is the asset, not its content.
    const auto jpeg = Picture(kJpeg);
    std::vector<uint64_t> ids = {
        AddPicture(board, Picture(kJpeg), "photo.jpg"),
        AddPicture(board, Picture(kJpeg), "photo.jpg"),
        AddPicture(board, Picture(kPng), "photo.png"),
        AddPicture(board, Picture(kPng), "Pasted image"),
        AddPicture(board, jpeg, "shared.jpg"),
        AddPicture(board, jpeg, "shared copy.jpg"),  // the same picture: written once
        AddPicture(board, Picture(kPng), "PHOTO.png"),
    };
    Item video = test::Box(ItemKind::Video);
    video.video = std::make_shared<VideoAsset>();
    // These bytes match no known format and the name has no extension, so the video falls back to
    // .mp4.
    video.video->data = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    video.name = "clip";
    ids.push_back(board.Add(std::move(video))->id);

    const std::string folder = dir.path + "/";
    // Here a path counts as taken when reading it gives any bytes, which is so only for photo.jpg.
    const std::vector<ExportEntry> entries =
        PlanExport(ExportableOf(board, ids), folder, [](const std::string& p) { return test::ReadBytes(p) != ""; });
    std::vector<std::string> names;
    for (const ExportEntry& e : entries) names.push_back(Name(e.path));
    // photo.jpg is on disk, so the first picture gets 2. The second gets 3 although nothing is
    // written yet, because the plan also avoids names it has handed out itself. That check ignores
    // case: PHOTO.png meets photo.png and gets 2. Eight items give seven entries, as the shared
    // picture appears once.
    EXPECT_EQ(names, (std::vector<std::string>{"photo (2).jpg", "photo (3).jpg", "photo.png", "Picture 1.png",
                                               "shared.jpg", "PHOTO (2).png", "clip.mp4"}));

    const ExportOutcome out = WriteExport(entries, nullptr);
    EXPECT_EQ(out.written, 7);
    EXPECT_EQ(ExportMessage(out), "7 files");
    // The file that was there before the export must keep its content.
    EXPECT_EQ(test::ReadBytes(dir / "photo.jpg"), "already here");
    EXPECT_EQ(test::ReadBytes(dir / "clip.mp4"), std::string("\x01\x02\x03", 3));
}

TEST(FileExports, LongNamesAreCutToWhatTheFileSystemTakes) {
    test::TempDir dir;
    Board board;
    const std::string longName(300, 'n');
    std::string accents;  // 150 two-byte characters
    for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";
    const std::vector<uint64_t> ids = {
        AddPicture(board, Picture(kPng), (longName + ".png").c_str()),
        AddPicture(board, Picture(kPng), (longName + " another.png").c_str()),  // the same once cut
        AddPicture(board, Picture(kJpeg), (accents + ".jpg").c_str()),
    };
    const std::vector<ExportEntry> entries = PlanExport(ExportableOf(board, ids), dir.path + "/",
                                                        [](const std::string& p) { return test::ReadBytes(p) != ""; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(Name(entries[0].path), std::string(251, 'n') + ".png");
    EXPECT_EQ(Name(entries[1].path), std::string(247, 'n') + " (2).png");
    EXPECT_EQ(Name(entries[2].path), accents.substr(0, 250) + ".jpg") << "cut between two characters";
    const ExportOutcome out = WriteExport(entries, nullptr);
    EXPECT_EQ(out.written, 3);
    EXPECT_EQ(out.failed, 0);
}

TEST(FileExports, ModelsBecomeGlbAndUnwritableFoldersAreReported) {
    test::TempDir dir;
    Board board;
    Item model = test::Box(ItemKind::Model);
    model.model = std::make_shared<ModelAsset>();
    model.model->data.vertices = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
    model.model->data.indices = {0, 1, 2};
    model.name = "chair.fbx";
    const uint64_t id = board.Add(std::move(model))->id;

    std::vector<ExportEntry> entries =
        PlanExport(ExportableOf(board, {id}), dir.path + "/", [](const std::string&) { return false; });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Name(entries[0].path), "chair.glb");
    EXPECT_EQ(WriteExport(entries, nullptr).written, 1);
    const std::vector<uint8_t> glb = WriteGlb(board.Find(id)->model->data, "chair");
    EXPECT_EQ(test::ReadBytes(dir / "chair.glb"), std::string(glb.begin(), glb.end()));

    entries[0].path = dir.path + "/no such folder/chair.glb";
    const ExportOutcome out = WriteExport(entries, nullptr);
    EXPECT_FALSE(out.Ok());
    EXPECT_EQ(ExportMessage(out), "Could not write to that folder: the folder does not exist");
    EXPECT_EQ(ExportMessage({2, 1}), "2 files (1 failed)");
    EXPECT_EQ(ExportMessage({1, 0}), "1 file");
}

}  // namespace
}  // namespace pinwall
