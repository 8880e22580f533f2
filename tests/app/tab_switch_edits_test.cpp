// Edits in progress when the active tab changes: they end on the board they began on, never on
// the board of the tab that takes its place, whose items may carry the same ids.
#include <gtest/gtest.h>

#include "app/load_results.h"
#include "editing/grouping.h"

namespace pinwall {
namespace {

using test::Box;

// The same board on every tab: a note (id 1), a picture (id 2) and a group (id 3) around the
// picture, named after the tab.
struct Ids {
    uint64_t note = 0, picture = 0, group = 0;
};

Ids AddBoard(App& app, const std::string& name) {
    Ids ids;
    Item note = MakeNote(name + " note", {0, 0}, 20);
    ids.note = app.Active().board.Add(note)->id;
    ids.picture = app.Active().board.Add(Box(ItemKind::Picture, 300, 0, 100, 50))->id;
    app.Active().selection = {ids.picture};
    ids.group = GroupSelection(app.Active().board, app.Active().history, app.Active().selection, app.groupColours);
    app.Active().board.Find(ids.group)->name = name;
    app.Active().history = UndoHistory{};
    app.Active().selection.clear();
    return ids;
}

// Two tabs holding boards with the same ids; the first one is active.
struct TwoTabs : ::testing::Test {
    App app;
    Ids first, second;
    void SetUp() override {
        first = AddBoard(app, "first");
        app.NewTab();
        second = AddBoard(app, "second");
        app.SwitchTab(0);
        ASSERT_EQ(first.note, second.note);
        ASSERT_EQ(first.group, second.group);
    }
    Item& OnFirst(uint64_t id) { return *app.TabAt(0).board.Find(id); }
    Item& OnSecond(uint64_t id) { return *app.TabAt(1).board.Find(id); }
};

TEST_F(TwoTabs, ARenameInProgressIsCommittedOnTheTabItBeganOn) {
    app.StartGroupRename(first.group);
    app.Active().ui.rename.renameBuffer = "Moodboard";
    app.SwitchTab(1);
    EXPECT_EQ(app.Active().ui.rename.renaming, 0u) << "the field does not stay open over the other board";
    EXPECT_EQ(app.TabAt(0).ui.rename.renaming, 0u) << "nor waits on the board it began on";
    // Enter in a field that stayed open would now rename the second tab's group.
    app.EndGroupRename(true);
    EXPECT_EQ(OnSecond(second.group).name, "second");
    EXPECT_TRUE(app.Active().history.undo.empty());
    EXPECT_FALSE(app.Active().doc.dirty);
    EXPECT_EQ(OnFirst(first.group).name, "Moodboard");
    EXPECT_EQ(app.TabAt(0).history.undo.size(), 1u) << "the rename can be undone on its own tab";
    EXPECT_TRUE(app.TabAt(0).doc.dirty);
}

TEST_F(TwoTabs, ANoteEditInProgressEndsWithItsTextOnTheTabItBeganOn) {
    app.EditNote(first.note);
    app.Active().ui.notes.buffer = "typed on the first tab \n\n";
    app.SwitchTab(1);
    EXPECT_FALSE(EditingNote(app.Active().ui.notes));
    EXPECT_EQ(OnSecond(second.note).text, "second note");
    EXPECT_FALSE(app.Active().doc.dirty);
    // The edit ended as leaving the editor ends it: the text is trimmed and can be undone.
    EXPECT_EQ(OnFirst(first.note).text, "typed on the first tab");
    EXPECT_EQ(app.TabAt(0).history.undo.size(), 1u);
    EXPECT_TRUE(app.TabAt(0).doc.dirty);

    // A new note left empty goes, and leaves the history as it was.
    app.AddNoteAt({100, 100});
    const uint64_t added = app.Active().ui.notes.noteId;
    app.SwitchTab(0);
    EXPECT_FALSE(EditingNote(app.Active().ui.notes));
    EXPECT_EQ(app.TabAt(1).board.Find(added), nullptr);
    EXPECT_TRUE(app.TabAt(1).history.undo.empty());
}

TEST_F(TwoTabs, CropsDragsAndPendingInputEndOnTheTabTheyBeganOn) {
    // A crop of the right half, being edited.
    app.StartCropping(first.picture);
    ASSERT_TRUE(Cropping(app.Active().ui.crop));
    app.Active().ui.crop.rect = {0.5f, 0, 1, 1};
    // A move of the note by 40 units, the button still down.
    Item& note = OnFirst(first.note);
    const float noteX = note.x;
    app.Active().selection = {first.note};
    BeginMove(app.Active().board, app.Active().history, app.Active().selection, app.Active().drag, {0, 0});
    note.x += 40;
    app.Active().drag.moved = true;
    app.Active().board.heldTables = DraggedIds(app.Active().drag);
    const size_t steps = app.Active().history.undo.size();
    // Input waiting for the next frame.
    app.Active().ui.pendingPick = Vec2{10, 10};
    app.Active().ui.pendingPickTarget = first.note;
    app.Active().ui.tablePress = Vec2{5, 5};
    app.Active().ui.swatchPress.paletteId = first.picture;

    app.NextTab(1);
    ASSERT_EQ(app.currentTab, 1);
    EXPECT_FALSE(Cropping(app.Active().ui.crop));
    EXPECT_EQ(app.Active().drag.kind, DragKind::None);
    EXPECT_FALSE(app.Active().ui.pendingPick);
    EXPECT_EQ(app.Active().ui.pendingPickTarget, 0u);
    EXPECT_FALSE(app.Active().ui.tablePress);
    EXPECT_EQ(app.Active().ui.swatchPress.paletteId, 0u);
    EXPECT_TRUE(OnSecond(second.picture).uv == UvRect{}) << "the other tab's picture is not cropped";

    const BoardTab& left = app.TabAt(0);
    EXPECT_TRUE(OnFirst(first.picture).uv == (UvRect{0.5f, 0, 1, 1})) << "the crop was applied";
    EXPECT_NEAR(OnFirst(first.note).x, noteX + 40, 1e-4f) << "the move stays";
    EXPECT_TRUE(left.board.heldTables.empty()) << "nothing is held back from the table layout";
    EXPECT_EQ(left.history.undo.size(), steps + 1) << "the move and the crop each left one step";
    EXPECT_TRUE(left.doc.dirty);
}

TEST_F(TwoTabs, ResultsForAnotherTabLeaveTheEditsOnTheActiveBoardAlone) {
    // The second tab waits for a picture dropped on it, a third one for a board file.
    app.SwitchTab(1);
    app.QueueFiles({"/pictures/a.png"}, {}, false);
    const uint64_t dropped = test::LastBatch(app);
    const size_t onSecond = app.Active().board.items.size();
    app.OpenBoard("/boards/opened.wall");
    ASSERT_EQ(app.currentTab, 2);
    const uint64_t opened = test::LastBatch(app);
    app.SwitchTab(0);
    // A note being typed on the first tab, with the context menu open on its picture.
    app.EditNote(first.note);
    app.Active().ui.notes.buffer = "typed on the first tab";
    app.Active().ui.menu.open = true;
    app.Active().ui.menu.target = first.picture;

    LoadResult r;
    r.kind = LoadKind::Item;
    r.batch = dropped;
    r.item = Box(ItemKind::Note, 0, 0);
    r.item.text = "arrived";
    test::Finish(app, std::move(r), 1);
    test::Finish(app, test::OpenedBoard(opened, 2));
    ASSERT_EQ(app.currentTab, 0);
    const BoardUiState& ui = app.Active().ui;
    EXPECT_EQ(ui.notes.noteId, first.note) << "the edit on the active board goes on";
    EXPECT_EQ(ui.notes.buffer, "typed on the first tab");
    EXPECT_TRUE(ui.menu.open);
    EXPECT_EQ(ui.menu.target, first.picture);
    EXPECT_EQ(OnFirst(first.note).text, "first note") << "nothing typed is taken before the edit ends";
    EXPECT_EQ(app.TabAt(1).board.items.size(), onSecond + 1) << "the picture landed on the tab it was dropped on";
    EXPECT_FALSE(EditingNote(app.TabAt(1).ui.notes));
    EXPECT_EQ(OnSecond(second.note).text, "second note");
    EXPECT_EQ(app.TabAt(2).board.items.size(), 2u) << "the board opened in its own tab";

    // Leaving the tab ends the edit on its own board.
    app.SwitchTab(1);
    EXPECT_EQ(OnFirst(first.note).text, "typed on the first tab");
    EXPECT_EQ(OnSecond(second.note).text, "second note");
    EXPECT_FALSE(EditingNote(app.TabAt(0).ui.notes));
    EXPECT_FALSE(app.TabAt(0).ui.menu.open);
}

TEST_F(TwoTabs, ABoardLoadedIntoTheActiveTabEndsTheEditsOnTheBoardItReplaces) {
    app.OpenBoard("/boards/opened.wall");  // the first tab is in use: the board gets a tab of its own
    ASSERT_EQ(app.currentTab, 2);
    const uint64_t batch = test::LastBatch(app);
    app.AddNoteAt({100, 100});  // typed on while the board loads
    app.Active().ui.notes.buffer = "kept";
    test::Finish(app, test::OpenedBoard(batch, 1));
    EXPECT_FALSE(EditingNote(app.Active().ui.notes)) << "the note's id now names one of the opened items";
    bool kept = false;
    for (const auto& it : app.Active().board.items) kept = kept || it->text == "kept";
    EXPECT_TRUE(kept) << "what was typed stays, after the opened items";
}

}  // namespace
}  // namespace pinwall
