// Opening a board replaces the tab's board: only items dropped while it loaded stay.
#include <gtest/gtest.h>

#include <mutex>

#include "app/app.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

// A finished load of a board file, as the loader hands it over.
LoadResult OpenedBoard(uint64_t batch, int notes) {
    LoadResult r;
    r.kind = LoadKind::Board;
    r.batch = batch;
    r.path = "/boards/opened.wall";
    r.name = "opened.wall";
    r.openAsBoard = true;
    for (int i = 0; i < notes; ++i) {
        Item note = Box(ItemKind::Note, 100.0f * i, 0);
        note.id = 10 + i;
        note.text = "opened " + std::to_string(i);
        r.board.items.push_back(note);
    }
    return r;
}

void Finish(App& app, LoadResult r) {
    {
        std::lock_guard<std::mutex> g(app.load.loader.lock);
        app.load.loader.results.push_back(std::move(r));
        app.load.loader.pending = 0;
    }
    app.AdoptLoadResults();
}

struct OpenBoard : ::testing::Test {
    App app;
    uint64_t Queue() {
        app.QueueFiles({"/boards/opened.wall"}, {}, false);
        return app.load.loader.nextBatch - 1;
    }
};

TEST_F(OpenBoard, TheOpenedBoardReplacesASavedOne) {
    app.tab.board.Add(Box(ItemKind::Note));
    app.tab.board.Add(Box(ItemKind::Note, 50, 0));
    app.tab.doc.path = "/boards/old.wall";
    Finish(app, OpenedBoard(Queue(), 3));
    ASSERT_EQ(app.tab.board.items.size(), 3u) << "the old board's items do not come along";
    for (const auto& item : app.tab.board.items) EXPECT_EQ(item->text.rfind("opened ", 0), 0u);
    EXPECT_FALSE(app.tab.doc.dirty);
    EXPECT_EQ(app.tab.doc.path, "/boards/opened.wall");
    EXPECT_TRUE(app.tab.history.undo.empty());
}

TEST_F(OpenBoard, ItemsDroppedWhileItLoadsStayAndMarkItChanged) {
    app.tab.board.Add(Box(ItemKind::Note));
    const uint64_t batch = Queue();
    Item dropped = Box(ItemKind::Note, 500, 0);
    dropped.text = "dropped meanwhile";
    app.tab.board.Add(dropped);
    Finish(app, OpenedBoard(batch, 2));
    ASSERT_EQ(app.tab.board.items.size(), 3u);
    EXPECT_EQ(app.tab.board.items.back()->text, "dropped meanwhile");
    EXPECT_TRUE(app.tab.doc.dirty);
}

TEST_F(OpenBoard, DontSaveDiscardsTheUnsavedItems) {
    app.tab.board.Add(Box(ItemKind::Note));
    app.MarkChanged();
    Finish(app, OpenedBoard(Queue(), 2));
    ASSERT_EQ(app.dialogs.queue.size(), 1u) << "an unsaved board asks first";
    EXPECT_EQ(app.tab.board.items.size(), 1u) << "nothing changes while it asks";
    app.dialogs.queue.front().onChosen(1);  // "Don't save"
    EXPECT_EQ(app.tab.board.items.size(), 2u);
    EXPECT_FALSE(app.tab.doc.dirty);
}

}  // namespace
}  // namespace pinwall
