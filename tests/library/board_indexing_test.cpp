// Boards added from a folder are read in the background: their notes, names and pictures become
// searchable and similar-searchable as if each had been opened once.
#include "library/board_indexing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/board_file.h"
#include "formats/board_file_fixtures.h"
#include "formats/pureref_export.h"
#include "library/similar_search.h"
#include "media/media_items.h"
#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ScratchFolder;
using test::WriteText;

struct Folder {
    ScratchFolder scratch;
    Library library;
    std::string root = scratch / "boards";
    std::shared_ptr<ImageAsset> stripes = test::Picture(EncodePng(test::MakeImage(4, 2,
                                                                                  {{255, 0, 0, 255},
                                                                                   {0, 0, 255, 255},
                                                                                   {255, 0, 0, 255},
                                                                                   {0, 0, 255, 255},
                                                                                   {0, 255, 0, 255},
                                                                                   {0, 255, 0, 255},
                                                                                   {255, 255, 0, 255},
                                                                                   {255, 255, 0, 255}})));
    Folder() {
        library.folderOverride = scratch / "lib";
        LoadLibrary(library, "");
        std::filesystem::create_directories(root + "/sub");
    }
    // A board saved by the program's own writer: a note, the picture twice, a view.
    void WriteZoo(const std::string& path) {
        Item note = MakeNote("Zebra crossing", {0, 0}, 12);
        Item picture = MakePictureItem(stripes, "stripes.png");
        Item copy = picture;
        BoardHeader header;
        header.createdBy = "Ann";
        header.savedBy = "Bob";
        const std::vector<uint8_t> thumbnail = test::SolidPng(8, 5, {9, 9, 9, 255});
        const std::vector<uint8_t> bytes =
            SerializeBoard({&note, &picture, &copy}, std::nullopt, {{"Savanna view", 0, 0, 1}}, thumbnail, header);
        WriteText(path, std::string(bytes.begin(), bytes.end()));
    }
    LibraryEntry& Entry(const std::string& path) {
        LibraryEntry* e = FindEntry(library, path);
        EXPECT_NE(e, nullptr) << path;
        return *e;
    }
    std::vector<std::string> Found(const std::string& query) {
        std::vector<std::string> paths;
        for (const LibraryEntry* e : Search(library, query, "", false)) paths.push_back(e->path);
        return paths;
    }
};

TEST(BoardIndexing, AddedBoardsAreFoundByTheirContentsAndPictures) {
    Folder f;
    const std::string zoo = f.root + "/sub/Zoo.wall", pur = f.root + "/Mood.pur", broken = f.root + "/broken.wall";
    f.WriteZoo(zoo);
    Item note = MakeNote("zebra in purple", {0, 0}, 12);
    const PureRefBuild built = BuildPureRef({&note}, {}, {}, {}, pur);
    ASSERT_TRUE(built.ok) << built.error;
    WriteText(pur, std::string(built.bytes.begin(), built.bytes.end()));
    WriteText(broken, "not a board");

    std::vector<std::string> added;
    ASSERT_EQ(AddFolder(f.library, f.root, &added), 3);
    EXPECT_EQ(added.size(), 3u);
    EXPECT_TRUE(f.Found("zebra").empty()) << "the scan reads only the thumbnail and the header";

    std::vector<float> reports;
    const std::vector<IndexedBoard> boards = IndexBoardFiles(added, nullptr, [&](float p) { reports.push_back(p); });
    ASSERT_EQ(boards.size(), 3u);
    ASSERT_FALSE(reports.empty());
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]) << i;
    EXPECT_EQ(reports.back(), 1.0f);
    EXPECT_EQ(RecordIndexedBoards(f.library, boards), 2) << "the broken file changes nothing";

    EXPECT_EQ(f.Found("zebra"), (std::vector<std::string>{pur, zoo})) << "in list order";
    EXPECT_EQ(f.Found("savanna stripes.png bob"), (std::vector<std::string>{zoo}));
    const LibraryEntry& entry = f.Entry(zoo);
    EXPECT_EQ(entry.items, 3u);
    EXPECT_EQ(entry.author, "Ann");
    EXPECT_EQ(entry.opened, 0) << "still not opened";
    EXPECT_EQ(entry.title, "Zoo.wall");
    EXPECT_EQ(f.Entry(pur).title, "Mood (PureRef)");
    EXPECT_EQ(f.Entry(pur).items, 1u);
    EXPECT_FALSE(FileExists(f.library.folder + f.Entry(broken).key + ".feat"));

    // Similar boards: the picture's features are in the entry's file, once for the shared asset.
    EXPECT_EQ(std::filesystem::file_size(f.library.folder + entry.key + ".feat"), 4 + 976u);
    ScoreEntries(f.library, f.stripes->features);
    EXPECT_FLOAT_EQ(f.Entry(zoo).score, 1.0f);
    EXPECT_EQ(f.Entry(pur).score, 0.0f);

    // The next start reads the same.
    Library again;
    again.folderOverride = f.library.folderOverride;
    LoadLibrary(again, "");
    EXPECT_EQ(SerializeIndex(again.entries), SerializeIndex(f.library.entries));
}

TEST(BoardIndexing, OpenedOrRemovedMeanwhileAndCancelledBoardsAreLeftAlone) {
    Folder f;
    const std::string a = f.root + "/a.wall", b = f.root + "/b.wall", c = f.root + "/c.wall";
    for (const std::string& path : {a, b, c}) f.WriteZoo(path);
    std::vector<std::string> added;
    ASSERT_EQ(AddFolder(f.library, f.root, &added), 3);
    const std::vector<IndexedBoard> boards = IndexBoardFiles(added, nullptr);

    // a was opened while the job ran: what the open recorded is newer. b was removed.
    BoardFacts opened;
    opened.words = {"opened words"};
    RecordBoard(f.library, a, "a.wall", opened, {}, 1000);
    DropEntry(f.library, b);
    EXPECT_EQ(RecordIndexedBoards(f.library, boards), 1);
    EXPECT_EQ(f.Found("zebra"), (std::vector<std::string>{c}));
    EXPECT_EQ(f.Found("opened"), (std::vector<std::string>{a}));
    EXPECT_EQ(FindEntry(f.library, b), nullptr) << "not brought back";

    // Cancelled before the second board: only the first is read.
    std::atomic<bool> cancel{false};
    const std::vector<IndexedBoard> part = IndexBoardFiles(added, &cancel, [&](float p) {
        if (p >= 1.0f / 3) cancel = true;
    });
    ASSERT_EQ(part.size(), 1u);
    EXPECT_TRUE(part[0].read);
    EXPECT_TRUE(IndexBoardFiles(added, &cancel).empty());

    Library off;
    EXPECT_EQ(RecordIndexedBoards(off, boards), 0);
}

}  // namespace
}  // namespace pinwall
