// Notes through the application: the commands and menu entries that add and edit them, and a tab
// switch in the middle of an edit.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/command_table.h"
#include "app/context_menu_entries.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

// Scans in order and answers with the row of the first entry carrying the id, or null when the
// menu lacks it. The tests use the null to check that a command is not offered at all.
const MenuEntry* Find(const std::vector<CommandEntry>& entries, CommandId id) {
    for (const CommandEntry& e : entries)
        if (e.id == id) return &e.row;
    return nullptr;
}

TEST(NoteCommands, MenusOfferAddingAndEditingNotes) {
    App app;
    const MenuEntry* add = Find(BoardMenuEntries(app), CommandId::AddNote);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->label, "Add note");
    EXPECT_EQ(add->shortcut, "N");

    const test::MenuBoard b = test::AddMenuBoard(app.Active().board);
    app.Active().board.Find(b.note)->pulse = true;
    app.Active().selection = {b.note};
    const std::vector<CommandEntry> noteMenu = ItemMenuEntries(app, *app.Active().board.Find(b.note));
    ASSERT_TRUE(Find(noteMenu, CommandId::EditText));
    EXPECT_EQ(Find(noteMenu, CommandId::EditText)->label, "Edit text");
    EXPECT_EQ(Find(noteMenu, CommandId::EditText)->shortcut, "Double-click");
    EXPECT_TRUE(Find(noteMenu, CommandId::Pulse)->checked);
    app.Active().selection = {b.model};
    EXPECT_FALSE(Find(ItemMenuEntries(app, *app.Active().board.Find(b.model)), CommandId::EditText));
    EXPECT_FALSE(RunCommand(app, CommandId::EditText, b.model)) << "only notes are edited";
}

TEST(NoteCommands, AddingANoteTakesTheSelectingToolAndOpensTheEditor) {
    App app;
    app.win.width = 800, app.win.height = 600;
    app.Active().board.camera.viewW = 800, app.Active().board.camera.viewH = 600;
    app.tool = Tool::Pen;
    ASSERT_TRUE(RunCommand(app, CommandId::AddNote));
    ASSERT_EQ(app.Active().board.items.size(), 1u);
    const Item& note = *app.Active().board.items.front();
    EXPECT_EQ(note.kind, ItemKind::Note);
    EXPECT_EQ(app.tool, Tool::Select);
    EXPECT_EQ(app.Active().ui.notes.noteId, note.id);
    EXPECT_EQ(app.Active().selection, Selection{note.id});
    EXPECT_TRUE(app.Active().doc.dirty);
    // 30 window units high at the current zoom, centred in the window (the camera's centre).
    EXPECT_FLOAT_EQ(note.fontSize, 30 / app.Active().board.camera.zoom);
    EXPECT_FLOAT_EQ(ItemCentre(note).x, app.Active().board.camera.x);
    EXPECT_FLOAT_EQ(ItemCentre(note).y, app.Active().board.camera.y);

    // Left empty, it goes and takes its undo steps along.
    app.EndNoteEditing();
    EXPECT_TRUE(app.Active().board.items.empty());
    EXPECT_TRUE(app.Active().history.undo.empty());
}

TEST(NoteCommands, SwitchingTabsEndsTheEditWithWhatWasTyped) {
    App app;
    app.AddNoteAt({100, 100});
    const uint64_t id = app.Active().ui.notes.noteId;
    app.Active().ui.notes.buffer = "typed";
    const size_t steps = app.Active().history.undo.size();
    app.NewTab();
    EXPECT_FALSE(EditingNote(app.Active().ui.notes));
    app.SwitchTab(0);
    EXPECT_FALSE(EditingNote(app.Active().ui.notes));
    ASSERT_NE(app.Active().board.Find(id), nullptr) << "a note with text stays";
    EXPECT_EQ(app.Active().board.Find(id)->text, "typed");
    EXPECT_EQ(app.Active().history.undo.size(), steps - 1) << "the new note is undone in one step, text and all";
}

}  // namespace
}  // namespace pinwall
