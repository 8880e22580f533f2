// Opening a board: into the active tab when that is empty, else into a tab of its own; items
// dropped on the tab while the board loads stay.
#include <gtest/gtest.h>

#include "app/load_results.h"

namespace pinwall {
namespace {

using test::Box;
using test::Finish;
using test::LastBatch;
using test::OpenedBoard;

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
    EXPECT_EQ(app.tab.doc.title, "opened.wall") << "the tab is named at once";
    Finish(app, OpenedBoard(batch, 3));
    ASSERT_EQ(app.tab.board.items.size(), 3u);
    EXPECT_FALSE(app.tab.doc.dirty);
    EXPECT_EQ(app.tab.doc.path, "/boards/opened.wall");
    EXPECT_TRUE(app.tab.history.undo.empty());
}

TEST_F(OpenBoard, ABoardInUseKeepsItsTabAndTheOpenedOneGetsANewOne) {
    // Each setup makes the tab count as in use for one reason alone: an item, a path or unsaved
    // changes. The unary plus turns each lambda into a plain function pointer, giving the braced
    // list a single element type to loop over.
    for (auto setUp : {+[](App& a) { a.tab.board.Add(Box(ItemKind::Note)); },
                       +[](App& a) { a.tab.doc.path = "/boards/old.wall"; }, +[](App& a) { a.MarkChanged(); }}) {
        // A new App for each round, not the fixture's, so the three reasons are tested one at a
        // time and never add up.
        App fresh;
        setUp(fresh);
        // Taken after the setup and before queueing, to be compared once the first tab is active
        // again.
        const size_t items = fresh.tab.board.items.size();
        const std::string path = fresh.tab.doc.path;
        const bool dirty = fresh.tab.doc.dirty;
        fresh.QueueFiles({"/boards/opened.wall"}, {}, false);
        ASSERT_EQ(fresh.TabCount(), 2);
        EXPECT_EQ(fresh.currentTab, 1);
        Finish(fresh, OpenedBoard(LastBatch(fresh), 2));
        EXPECT_EQ(fresh.tab.board.items.size(), 2u);
        EXPECT_TRUE(fresh.dialogs.queue.empty()) << "nothing is replaced, so nothing is asked";
        fresh.SwitchTab(0);
        EXPECT_EQ(fresh.tab.board.items.size(), items) << "the first tab keeps what it had";
        EXPECT_EQ(fresh.tab.doc.path, path);
        EXPECT_EQ(fresh.tab.doc.dirty, dirty);
    }
}

TEST_F(OpenBoard, ABoardAlreadyOpenIsSwitchedToInsteadOfLoadedTwice) {
    // The first board takes the empty starting tab and the second gets a tab of its own, hence two
    // tabs with the second one active.
    Finish(app, OpenedBoard(Queue("/boards/A.wall"), 1, "/boards/A.wall"));
    Finish(app, OpenedBoard(Queue("/boards/b.wall"), 2, "/boards/b.wall"));
    ASSERT_EQ(app.TabCount(), 2);
    const uint64_t batches = app.load.loader.nextBatch;
    app.QueueFiles({"/boards/a.wall"}, {}, false);  // the same file, named in another case
    EXPECT_EQ(app.load.loader.nextBatch, batches) << "nothing was queued";
    // The second tab was active before the call, so index 0 shows that a switch took place.
    EXPECT_EQ(app.currentTab, 0);
    EXPECT_EQ(app.TabCount(), 2);
}

TEST_F(OpenBoard, ItemsDroppedWhileItLoadsStayAndMarkItChanged) {
    const uint64_t batch = Queue();
    Item dropped = Box(ItemKind::Note, 500, 0);
    dropped.text = "dropped meanwhile";
    // Added straight to the board without MarkChanged, so the unsaved mark checked at the end has
    // to come from finishing the load.
    app.tab.board.Add(dropped);
    Finish(app, OpenedBoard(batch, 2));
    // Two loaded items and the dropped one make three, and the dropped one stays behind the loaded
    // ones in the list.
    ASSERT_EQ(app.tab.board.items.size(), 3u);
    EXPECT_EQ(app.tab.board.items.back()->text, "dropped meanwhile");
    EXPECT_TRUE(app.tab.doc.dirty);
}

}  // namespace
}  // namespace pinwall
