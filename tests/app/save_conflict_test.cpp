// Saving over a board file that another program changed since it was opened asks first.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/load_results.h"
#include "platform/files.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

struct SaveConflict : ::testing::Test {
    test::TempDir dir;
    App app;
    std::string path;
    void SetUp() override {
        path = dir / "board.wall";
        ASSERT_TRUE(test::WriteBytes(path, "as opened"));
        app.Active().doc.path = path;
        app.Active().doc.title = "board.wall";
        app.Active().doc.diskStamp = StampOf(path);
        app.MarkChanged();
    }
    // Chooses a button of the first dialog, as the dialog does after closing.
    void Choose(int index) {
        ASSERT_FALSE(app.dialogs.queue.empty());
        DialogRequest d = std::move(app.dialogs.queue.front());
        app.dialogs.queue.pop_front();
        d.onChosen(index);
    }
};

TEST_F(SaveConflict, AFileChangedByAnotherProgramIsNotOverwrittenWithoutAsking) {
    // Another program writes the file (the same size, so only its identity and time tell).
    ASSERT_TRUE(WriteFileAtomic(path, std::string_view("elsewhere")));
    int outcome = -1;
    EXPECT_TRUE(app.SaveThen([&](bool ok) { outcome = ok; }));
    ASSERT_EQ(app.dialogs.queue.size(), 1u);
    const DialogRequest& d = app.dialogs.queue.front();
    EXPECT_EQ(d.title, "board.wall was changed by another program");
    EXPECT_EQ(d.buttons, (std::vector<std::string>{"Overwrite", "Save as\xE2\x80\xA6", "Cancel"}));
    EXPECT_FALSE(JobRunning(app.jobs)) << "nothing is written while asking";
    EXPECT_EQ(outcome, -1);

    Choose(2);
    EXPECT_EQ(outcome, 0) << "Cancel reports a save that did not happen";
    EXPECT_FALSE(JobRunning(app.jobs));
    EXPECT_TRUE(app.Active().doc.dirty);
    EXPECT_EQ(test::ReadBytes(path), "elsewhere");

    // Escape (no choice) is Cancel too.
    outcome = -1;
    app.SaveThen([&](bool ok) { outcome = ok; });
    Choose(-1);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(test::ReadBytes(path), "elsewhere");
}

TEST(SaveDamaged, ABoardThatOpenedDamagedAsksBeforeItsFileIsOverwritten) {
    test::TempDir dir;
    const std::string path = dir / "board.wall";
    ASSERT_TRUE(test::WriteBytes(path, "the damaged file"));
    for (const bool damaged : {true, false}) {
        App app;
        app.QueueFiles({path}, {}, false);
        LoadResult r = test::OpenedBoard(test::LastBatch(app), 2, path);
        if (damaged) r.warning = "The board file is damaged; loaded what could be read";
        test::Finish(app, std::move(r));
        ASSERT_EQ(app.Active().doc.path, path);
        EXPECT_EQ(app.Active().doc.openedDamaged, damaged);
        if (!damaged) continue;  // saving it would start the write, which needs a window here
        int outcome = -1;
        app.SaveThen([&](bool ok) { outcome = ok; });
        ASSERT_EQ(app.dialogs.queue.size(), 1u);
        EXPECT_EQ(app.dialogs.queue.front().title, "board.wall was damaged when it was opened");
        EXPECT_EQ(app.dialogs.queue.front().buttons[0], "Overwrite");
        EXPECT_EQ(app.dialogs.queue.front().defaultIndex, 1) << "Enter keeps the damaged file";
        DialogRequest d = std::move(app.dialogs.queue.front());
        app.dialogs.queue.pop_front();
        d.onChosen(2);
        EXPECT_EQ(outcome, 0);
        EXPECT_FALSE(JobRunning(app.jobs));
        EXPECT_EQ(test::ReadBytes(path), "the damaged file");
    }
}

// A save that fails says why. The board is empty, so the save needs no window for its thumbnail.
TEST(SaveFailure, TheMessageGivesTheSystemsReasonAndTheBoardStaysUnsaved) {
    test::TempDir dir;
    const std::string shelf = dir / "shelf";
    std::filesystem::create_directory(shelf);
    ASSERT_TRUE(test::WriteBytes(shelf + "/board.wall", "as it was"));
    if (mount(shelf.c_str(), shelf.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "cannot bind-mount here";
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{shelf};
    if (mount(nullptr, shelf.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "cannot make a folder read-only here";

    App app;
    app.Active().doc.path = shelf + "/board.wall";
    app.Active().doc.title = "board.wall";
    app.MarkChanged();
    int outcome = -1;
    ASSERT_TRUE(app.SaveThen([&](bool ok) { outcome = ok; }));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (JobRunning(app.jobs) && std::chrono::steady_clock::now() < deadline) {
        PollJob(app.jobs, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(JobRunning(app.jobs));
    EXPECT_EQ(outcome, 0);
    ASSERT_FALSE(app.status.empty());
    EXPECT_EQ(app.status.back().text, "Could not save board.wall: read-only file system");
    EXPECT_TRUE(app.status.back().error);
    EXPECT_TRUE(app.Active().doc.dirty);
    EXPECT_EQ(test::ReadBytes(shelf + "/board.wall"), "as it was");
}

}  // namespace
}  // namespace pinwall
