// Tabs: each keeps its own board, history, selection and name; closing and quitting ask once for
// each unsaved tab; loads land in the tab they were meant for; moved-in tabs keep their state.
#include <gtest/gtest.h>

#include "app/load_results.h"
#include "formats/board_file.h"
#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::Box;
using test::Finish;
using test::LastBatch;
using test::OpenedBoard;
using test::ScopedEnv;
using test::ScratchFolder;

void AddNotes(App& app, int n) {
    for (int i = 0; i < n; ++i) app.Active().board.Add(Box(ItemKind::Note, 20.0f * i, 0));
}

TEST(Tabs, EachTabKeepsItsOwnBoardHistoryAndSelection) {
    App app;
    AddNotes(app, 1);
    app.Active().selection = {app.Active().board.items[0]->id};
    app.MarkChanged();
    app.NewTab();
    ASSERT_EQ(app.TabCount(), 2);
    EXPECT_EQ(app.currentTab, 1);
    EXPECT_EQ(app.Active().id, 2u);
    EXPECT_TRUE(app.Active().board.items.empty()) << "a new tab starts empty";
    EXPECT_TRUE(app.Active().selection.empty());
    EXPECT_FALSE(app.Active().doc.dirty);
    AddNotes(app, 2);
    app.NewTab();
    EXPECT_EQ(app.Active().id, 3u);

    app.SwitchTab(0);
    EXPECT_EQ(app.Active().id, 1u);
    EXPECT_EQ(app.Active().board.items.size(), 1u);
    EXPECT_EQ(app.Active().selection.size(), 1u);
    EXPECT_TRUE(app.Active().doc.dirty);
    app.SwitchTab(1);
    EXPECT_EQ(app.Active().board.items.size(), 2u);
    EXPECT_EQ(&app.Active(), &app.tabs[1]) << "the active tab is its own record in the strip";
}

TEST(Tabs, NextTabWrapsBothWaysAndClosingReturnsToANeighbour) {
    App app;
    app.NextTab(1);
    EXPECT_EQ(app.currentTab, 0) << "one tab: nothing to step to";
    app.NewTab();
    app.NewTab();
    app.NextTab(1);
    EXPECT_EQ(app.currentTab, 0);
    app.NextTab(-1);
    EXPECT_EQ(app.currentTab, 2);

    app.SwitchTab(1);
    AddNotes(app, 4);
    app.SwitchTab(2);
    app.CloseTab(2, false);  // the last of the strip, active: the previous one takes over
    ASSERT_EQ(app.TabCount(), 2);
    EXPECT_EQ(app.currentTab, 1);
    EXPECT_EQ(app.Active().board.items.size(), 4u);
    app.CloseTab(0, false);  // not the active one
    ASSERT_EQ(app.TabCount(), 1);
    EXPECT_EQ(app.currentTab, 0);
    EXPECT_EQ(app.Active().board.items.size(), 4u);

    app.CloseTab(0, false);  // the only tab: an empty one takes its place
    ASSERT_EQ(app.TabCount(), 1);
    EXPECT_TRUE(app.Active().board.items.empty());
    EXPECT_EQ(app.Active().doc.title, "Untitled");
    EXPECT_GT(app.Active().id, 3u) << "the new tab has a key of its own";
}

TEST(Tabs, ClosingAnUnsavedTabAsksAndCancelKeepsIt) {
    App app;
    AddNotes(app, 1);
    app.MarkChanged();
    app.NewTab();
    app.CloseTab(0, false);
    ASSERT_EQ(app.dialogs.queue.size(), 1u);
    EXPECT_EQ(app.currentTab, 0) << "the tab asked about is shown";
    EXPECT_EQ(app.dialogs.queue.front().title, "Save changes to \"Untitled\"?");
    app.dialogs.queue.front().onChosen(2);  // Cancel
    app.dialogs.queue.clear();
    EXPECT_EQ(app.TabCount(), 2);
    app.CloseTab(0, false);
    app.dialogs.queue.front().onChosen(1);  // Don't save
    app.dialogs.queue.clear();
    ASSERT_EQ(app.TabCount(), 1);
    EXPECT_TRUE(app.Active().board.items.empty());
}

TEST(Tabs, QuittingAsksOncePerUnsavedTabAndCancelKeepsEveryTab) {
    App app;
    AddNotes(app, 1);
    app.MarkChanged();  // tab 1: unsaved
    app.NewTab();       // tab 2: clean
    app.NewTab();
    AddNotes(app, 1);
    app.MarkChanged();  // tab 3: unsaved

    app.RequestQuit();
    ASSERT_EQ(app.dialogs.queue.size(), 1u);
    EXPECT_EQ(app.currentTab, 0);
    app.RequestQuit();  // the window's close button again while it asks
    EXPECT_EQ(app.dialogs.queue.size(), 1u) << "the same tab is never asked about twice";
    auto first = app.dialogs.queue.front().onChosen;
    app.dialogs.queue.pop_front();
    first(1);  // Don't save: the next unsaved tab is asked about
    ASSERT_EQ(app.dialogs.queue.size(), 1u);
    EXPECT_EQ(app.currentTab, 2);
    EXPECT_FALSE(app.loop.quitConfirmed);
    auto second = app.dialogs.queue.front().onChosen;
    app.dialogs.queue.pop_front();
    second(2);  // Cancel
    EXPECT_FALSE(app.loop.quitConfirmed);
    EXPECT_EQ(app.TabCount(), 3);
    EXPECT_TRUE(app.Active().doc.dirty) << "the cancelled tab keeps its unsaved mark";

    app.RequestQuit();
    ASSERT_EQ(app.dialogs.queue.size(), 1u);
    EXPECT_EQ(app.currentTab, 2) << "the first tab was let go: only the third still asks";
    auto third = app.dialogs.queue.front().onChosen;
    app.dialogs.queue.pop_front();
    third(1);
    EXPECT_TRUE(app.loop.quitConfirmed);
}

TEST(Tabs, FilesLandInTheTabTheyWereDroppedOn) {
    App app;
    app.QueueFiles({"/pictures/a.png", "/pictures/b.png"}, {}, false);
    const uint64_t batch = LastBatch(app);
    app.NewTab();
    LoadResult r;
    r.kind = LoadKind::Item;
    r.batch = batch;
    r.item = Box(ItemKind::Note, 0, 0);
    Finish(app, std::move(r), 1);
    EXPECT_EQ(app.currentTab, 1) << "the active tab stays active";
    EXPECT_TRUE(app.Active().board.items.empty());
    EXPECT_EQ(app.tabs[0].board.items.size(), 1u);
    EXPECT_TRUE(app.tabs[0].doc.dirty);
    EXPECT_EQ(app.tabs[0].history.undo.size(), 1u);

    app.CloseTab(0, true);
    LoadResult late;
    late.kind = LoadKind::Item;
    late.batch = batch;
    late.item = Box(ItemKind::Note, 0, 0);
    Finish(app, std::move(late));
    EXPECT_TRUE(app.Active().board.items.empty()) << "a result for a closed tab goes nowhere";
}

// The order of the members matters: the scratch folder must exist before TMPDIR is pointed at it,
// and both come before the App, so that the app runs with the redirected folder from its start.
struct MovedTab : ::testing::Test {
    ScratchFolder temp;
    ScopedEnv tmpdir{"TMPDIR", temp.path.c_str()};
    App app;

    // The board file and transfer text another window leaves in the temporary folder.
    std::string Written(const TabTransferFiles& files, const TabTransfer& t) {
        Item note = Box(ItemKind::Note);
        std::vector<const Item*> refs = {&note};
        const std::vector<uint8_t> bytes = SerializeBoard(refs, Camera{}, {}, {}, BoardHeader{}, {});
        EXPECT_TRUE(WriteFileAtomic(files.board, bytes));
        // The same text is written to the transfer file and returned, because AdoptTab takes the
        // text itself and not the name of a file.
        const std::string text = TabTransferText(t);
        EXPECT_TRUE(WriteFileAtomic(files.transfer, text));
        return text;
    }
};

TEST_F(MovedTab, ArrivesWithItsTitlePathAndUnsavedMarkAndLeavesNoTemporaryFile) {
    AddNotes(app, 1);  // the window's own board stays where it is
    const TabTransferFiles files = NewTabTransferFiles(TempFolder());
    const TabTransfer t{files.board, files.transfer, "/boards/moved.wall", "moved.wall", true, "/boards/moved.wall"};
    app.AdoptTab(Written(files, t));
    ASSERT_EQ(app.TabCount(), 2);
    EXPECT_EQ(app.Active().doc.title, "moved.wall");
    LoadResult r = OpenedBoard(LastBatch(app), 1, files.board);
    Finish(app, std::move(r));
    EXPECT_EQ(app.Active().board.items.size(), 1u);
    EXPECT_EQ(app.Active().doc.path, "/boards/moved.wall");
    EXPECT_EQ(app.Active().doc.title, "moved.wall");
    EXPECT_EQ(app.Active().doc.libraryPath, "/boards/moved.wall");
    EXPECT_TRUE(app.Active().doc.dirty);
    EXPECT_FALSE(FileExists(files.board));
    EXPECT_FALSE(FileExists(files.transfer));
}

TEST_F(MovedTab, ANeverSavedCleanBoardArrivesUntitledAndClean) {
    const TabTransferFiles files = NewTabTransferFiles(TempFolder());
    app.AdoptTab(Written(files, {files.board, files.transfer, "", "", false, ""}));
    EXPECT_EQ(app.TabCount(), 1) << "the empty first tab takes it";
    Finish(app, OpenedBoard(LastBatch(app), 1, files.board));
    EXPECT_EQ(app.Active().doc.path, "");
    EXPECT_EQ(app.Active().doc.title, "Untitled");
    EXPECT_FALSE(app.Active().doc.dirty);
}

TEST_F(MovedTab, ATextNamingOtherFilesDeletesNothing) {
    // The board file named is a real board of the user's, not one the program made.
    const std::string precious = temp / "precious.wall";
    const std::string notes = temp / "notes.txt";
    // The text is well formed and both files exist, but their names do not come from
    // NewTabTransferFiles. The board is still loaded, and only the clean-up afterwards must leave
    // the files alone.
    const std::string text = Written({precious, notes}, {precious, notes, "/boards/x.wall", "x.wall", false, ""});
    app.AdoptTab(text);
    Finish(app, OpenedBoard(LastBatch(app), 1, precious));
    EXPECT_TRUE(FileExists(precious));
    EXPECT_TRUE(FileExists(notes));
}

TEST_F(MovedTab, BrokenTextsAndMissingBoardsChangeNothing) {
    const uint64_t batches = app.load.loader.nextBatch;
    app.AdoptTab("PWALL-TAB\nonly\nthree");
    // The text above stops after three lines. This one has the later fields too, but names a board
    // file that was never written.
    app.AdoptTab("PWALL-TAB\n" + (temp / "missing.wall") + "\n/t\n\nt\n0\n\n");
    // An unchanged batch counter shows that both texts were turned down before a load was queued.
    EXPECT_EQ(app.load.loader.nextBatch, batches);
    EXPECT_EQ(app.TabCount(), 1);
}

}  // namespace
}  // namespace pinwall
