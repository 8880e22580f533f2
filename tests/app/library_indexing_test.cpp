// "Add folder" in the program: the added boards are read by a background job, and once it is
// collected a search finds them by their notes; Escape stops the reading.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/command_table.h"
#include "formats/board_file.h"
#include "formats/board_file_fixtures.h"
#include "library/library.h"
#include "media/media_items.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

struct LibraryIndexing : ::testing::Test {
    test::ScratchFolder scratch;
    App app;
    void SetUp() override {
        app.library.folderOverride = scratch / "lib";
        LoadLibrary(app.library, "");
    }
    void WriteBoard(const std::string& path, const std::string& noteText) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        Item note = MakeNote(noteText, {0, 0}, 12);
        Item picture = MakePictureItem(test::Picture(test::SolidPng(6, 4, {200, 30, 30, 255})), "red.png");
        const std::vector<uint8_t> bytes = SerializeBoard({&note, &picture});
        test::WriteText(path, std::string(bytes.begin(), bytes.end()));
    }
    // Runs the frames' part that collects the reading until none runs or waits.
    bool Collected() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (JobRunning(app.libraryIndexing) || !app.libraryIndexQueue.empty()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            app.PollLibraryIndexing();
        }
        return true;
    }
    size_t Found(const std::string& query) { return Search(app.library, query, "", false).size(); }
    bool Said(const std::string& words) {
        for (const StatusMessage& m : app.status)
            if (m.text == words) return true;
        return false;
    }
};

TEST_F(LibraryIndexing, AddedBoardsAreReadInTheBackgroundAndFoundByTheirNotes) {
    WriteBoard(scratch / "one/zoo.wall", "zebra");
    WriteBoard(scratch / "two/farm.wall", "cow");
    WriteBoard(scratch / "two/barn.wall", "cow and horse");
    app.AddFolderToLibrary(scratch / "one");
    EXPECT_TRUE(Said("Added 1 boards"));
    app.PollLibraryIndexing();  // the next frame
    ASSERT_TRUE(JobRunning(app.libraryIndexing));
    EXPECT_EQ(app.libraryIndexing.display.title, "Indexing");
    EXPECT_EQ(app.libraryIndexing.display.detail, "1 board");
    EXPECT_TRUE(app.Busy()) << "the frames go on while it reads";
    EXPECT_EQ(Found("zebra"), 0u) << "nothing is changed before the job is collected";
    // A second folder while the first is read waits for it; the one job slot stays free for saves.
    app.AddFolderToLibrary(scratch / "two");
    EXPECT_EQ(app.libraryIndexQueue.size(), 2u);
    EXPECT_FALSE(JobRunning(app.jobs));

    ASSERT_TRUE(Collected());
    EXPECT_EQ(Found("zebra"), 1u);
    EXPECT_EQ(Found("cow"), 2u);
    EXPECT_EQ(Found("horse"), 1u);
    for (const LibraryEntry& e : app.library.entries) {
        EXPECT_EQ(e.opened, 0) << e.path;
        EXPECT_EQ(e.items, 2u) << e.path;
        EXPECT_EQ(std::filesystem::file_size(app.library.folder + e.key + ".feat"), 4 + 976u) << e.path;
    }
}

TEST_F(LibraryIndexing, EscapeStopsTheReadingAndDropsWhatWaits) {
    for (int i = 0; i < 3; ++i) WriteBoard(scratch / ("many/b" + std::to_string(i) + ".wall"), "yak");
    WriteBoard(scratch / "more/last.wall", "yak");
    app.AddFolderToLibrary(scratch / "many");
    app.PollLibraryIndexing();
    app.AddFolderToLibrary(scratch / "more");  // waits for the first
    ASSERT_TRUE(JobRunning(app.libraryIndexing));
    EXPECT_TRUE(app.libraryIndexing.display.cancellable);
    ASSERT_TRUE(RunCommand(app, CommandId::Escape));
    EXPECT_TRUE(Said("Indexing cancelled"));
    EXPECT_TRUE(app.libraryIndexQueue.empty()) << "the next folder is not read either";
    ASSERT_TRUE(Collected());
    // The job may have read every board before it saw the request; the waiting folder never is.
    EXPECT_LE(Found("yak"), 3u);
    EXPECT_EQ(Found("last"), 1u) << "still listed by its name";
    EXPECT_EQ(Search(app.library, "last yak", "", false).size(), 0u);
    EXPECT_FALSE(app.CancelLibraryIndexing()) << "nothing left to stop";
}

}  // namespace
}  // namespace pinwall
