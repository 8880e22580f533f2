// Opening a board: into the active tab when that is empty, else into a tab of its own; items
// dropped on the tab while the board loads stay.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/load_results.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::Box;
using test::Finish;
using test::LastBatch;
using test::OpenedBoard;
using test::ScopedCurrentFolder;
using test::ScratchFolder;

// The path the last queued job was given.
std::string LastPath(App& app) {
    std::lock_guard<std::mutex> g(app.load.loader.lock);
    return app.load.loader.queue.empty() ? std::string() : app.load.loader.queue.back().path;
}

// Queue asks the app to open a path and returns the batch number of that load. The tests put the
// number into the result they build with OpenedBoard, so that Finish can match it to the tab
// waiting for it.
struct OpenBoard : ::testing::Test {
    App app;
    uint64_t Queue(const std::string& path = "/boards/opened.wall") {
        app.QueueFiles({path}, {}, false);
        return LastBatch(app);
    }
};

TEST_F(OpenBoard, AnEmptyUntitledTabTakesTheBoard) {
    const uint64_t batch = Queue();
    EXPECT_EQ(app.TabCount(), 1);
    EXPECT_EQ(app.Active().doc.title, "opened.wall") << "the tab is named at once";
    Finish(app, OpenedBoard(batch, 3));
    ASSERT_EQ(app.Active().board.items.size(), 3u);
    EXPECT_FALSE(app.Active().doc.dirty);
    EXPECT_EQ(app.Active().doc.path, "/boards/opened.wall");
    EXPECT_TRUE(app.Active().history.undo.empty());
}

TEST_F(OpenBoard, ABoardInUseKeepsItsTabAndTheOpenedOneGetsANewOne) {
    for (auto setUp : {+[](App& a) { a.Active().board.Add(Box(ItemKind::Note)); },
                       +[](App& a) { a.Active().doc.path = "/boards/old.wall"; }, +[](App& a) { a.MarkChanged(); }}) {
        App fresh;
        setUp(fresh);
        const size_t items = fresh.Active().board.items.size();
        const std::string path = fresh.Active().doc.path;
        const bool dirty = fresh.Active().doc.dirty;
        fresh.QueueFiles({"/boards/opened.wall"}, {}, false);
        ASSERT_EQ(fresh.TabCount(), 2);
        EXPECT_EQ(fresh.currentTab, 1);
        Finish(fresh, OpenedBoard(LastBatch(fresh), 2));
        EXPECT_EQ(fresh.Active().board.items.size(), 2u);
        EXPECT_TRUE(fresh.dialogs.queue.empty()) << "nothing is replaced, so nothing is asked";
        fresh.SwitchTab(0);
        EXPECT_EQ(fresh.Active().board.items.size(), items) << "the first tab keeps what it had";
        EXPECT_EQ(fresh.Active().doc.path, path);
        EXPECT_EQ(fresh.Active().doc.dirty, dirty);
    }
}

TEST_F(OpenBoard, ABoardAlreadyOpenIsSwitchedToUnderAnyOfItsNamesAndOnlyThen) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFileAtomic(scratch / "A.wall", std::string_view("upper")));
    ASSERT_TRUE(WriteFileAtomic(scratch / "a.wall", std::string_view("lower")));
    ASSERT_EQ(symlink((scratch / "A.wall").c_str(), (scratch / "link.wall").c_str()), 0);
    ASSERT_EQ(mkdir((scratch / "sub").c_str(), 0700), 0);
    const std::string upper = AbsolutePath(scratch / "A.wall");
    ScopedCurrentFolder here(scratch / "sub");
    ASSERT_TRUE(here.ok);
    uint64_t batch = Queue("../A.wall");
    Finish(app, OpenedBoard(batch, 1, LastPath(app)));
    EXPECT_EQ(app.Active().doc.path, upper) << "the tab knows the board by its absolute path";
    batch = Queue(scratch / "b.wall");
    Finish(app, OpenedBoard(batch, 2, LastPath(app)));
    ASSERT_EQ(app.TabCount(), 2);
    struct Case {
        std::string path;
        bool sameAsTheFirst;
    };
    const Case cases[] = {
        {upper, true},
        {"./../A.wall", true},
        {scratch.path + "/sub//..//A.wall", true},
        {scratch / "link.wall", true},
        {scratch / "a.wall", false},  // another case: another file
        {"../a.wall", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        app.SwitchTab(1);
        const int tabs = app.TabCount();
        const uint64_t batches = app.load.loader.nextBatch;
        app.QueueFiles({c.path}, {}, false);
        if (c.sameAsTheFirst) {
            EXPECT_EQ(app.load.loader.nextBatch, batches) << "nothing was queued";
            EXPECT_EQ(app.currentTab, 0);
            EXPECT_EQ(app.TabCount(), tabs);
        } else {
            EXPECT_EQ(app.load.loader.nextBatch, batches + 1);
            EXPECT_EQ(app.TabCount(), tabs + 1) << "opened in a tab of its own";
            EXPECT_EQ(app.Active().doc.title, "a.wall");
            app.load.loader.Cancel();
            app.CloseTab(app.currentTab, true);
        }
    }
}

TEST_F(OpenBoard, ABoardStillLoadingIsNotAskedForTwice) {
    app.Active().board.Add(Box(ItemKind::Note));
    const uint64_t batch = Queue("/boards/A.wall");
    ASSERT_EQ(app.TabCount(), 2);
    app.SwitchTab(0);
    const uint64_t batches = app.load.loader.nextBatch;
    app.QueueFiles({"/boards//./A.wall"}, {}, false);
    EXPECT_EQ(app.load.loader.nextBatch, batches) << "nothing more was queued";
    EXPECT_EQ(app.currentTab, 1) << "the tab it is loading into";
    EXPECT_EQ(app.TabCount(), 2);
    Finish(app, OpenedBoard(batch, 1, "/boards/A.wall"));
    EXPECT_EQ(app.Active().board.items.size(), 1u) << "loaded once";
}

TEST_F(OpenBoard, ABoardThatCannotBeOpenedLeavesNoTabButItsMessage) {
    struct Case {
        const char* what;
        void (*setUp)(App&);
        int tabsAfter;
    };
    const Case cases[] = {
        {"the only tab", +[](App&) {}, 1},
        {"a tab of its own", +[](App& a) { a.Active().board.Add(Box(ItemKind::Note)); }, 1},
        {"beside a saved board", +[](App& a) { a.Active().doc.path = "/boards/old.wall"; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App fresh;
        c.setUp(fresh);
        const size_t items = fresh.Active().board.items.size();
        fresh.QueueFiles({"/boards/missing.wall"}, {}, false);
        EXPECT_EQ(fresh.Active().doc.title, "missing.wall");
        LoadResult failed;
        failed.kind = LoadKind::Error;
        failed.batch = LastBatch(fresh);
        failed.path = "/boards/missing.wall";
        failed.error = "Cannot read missing.wall";
        Finish(fresh, failed);
        EXPECT_EQ(fresh.TabCount(), c.tabsAfter);
        EXPECT_EQ(fresh.Active().doc.title, "Untitled");
        EXPECT_EQ(fresh.Active().board.items.size(), items) << "the board that was there is back";
        ASSERT_FALSE(fresh.status.empty());
        EXPECT_EQ(fresh.status.back().text, "Cannot read missing.wall");
        EXPECT_TRUE(fresh.status.back().error);
    }
}

TEST_F(OpenBoard, AFailedBoardsTabStaysWhenItemsWereDroppedOnItMeanwhile) {
    App other;
    other.Active().board.Add(Box(ItemKind::Note));
    other.QueueFiles({"/boards/damaged.pur"}, {}, false);
    ASSERT_EQ(other.TabCount(), 2);
    other.Active().board.Add(Box(ItemKind::Note, 500, 0));
    other.MarkChanged();
    LoadResult failed;
    failed.kind = LoadKind::Error;
    failed.batch = LastBatch(other);
    failed.error = "Cannot open damaged.pur";
    Finish(other, failed);
    EXPECT_EQ(other.TabCount(), 2);
    EXPECT_EQ(other.currentTab, 1);
    EXPECT_EQ(other.Active().board.items.size(), 1u);
    EXPECT_EQ(other.Active().doc.title, "Untitled") << "it is not the board that failed";
}

TEST_F(OpenBoard, ItemsDroppedWhileItLoadsStayAndMarkItChanged) {
    const uint64_t batch = Queue();
    Item dropped = Box(ItemKind::Note, 500, 0);
    dropped.text = "dropped meanwhile";
    app.Active().board.Add(dropped);
    Finish(app, OpenedBoard(batch, 2));
    ASSERT_EQ(app.Active().board.items.size(), 3u);
    EXPECT_EQ(app.Active().board.items.back()->text, "dropped meanwhile");
    EXPECT_TRUE(app.Active().doc.dirty);
}

}  // namespace
}  // namespace pinwall
