// The command table and the context menu entries read from it.
#include "app/command_table.h"

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "app/app.h"
#include "app/context_menu_entries.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

TEST(CommandTable, EveryCommandHasOneRowAndEveryChordOneCommand) {
    std::set<CommandId> ids;
    std::set<std::pair<int, uint8_t>> chords;
    for (const Command& c : CommandTable()) {
        EXPECT_TRUE(ids.insert(c.id).second) << c.label << " is declared twice";
        EXPECT_NE(c.label, nullptr);
        EXPECT_TRUE(c.run || c.runWith) << c.label << " does nothing";
        EXPECT_NE(c.enabled, nullptr) << c.label;
        for (const KeyChord& k : c.keys) {
            if (k.key == 0) continue;
            EXPECT_TRUE(chords.insert({k.key, k.mods}).second) << c.label << ": its chord runs another command too";
            EXPECT_STRNE(c.keyText, "") << c.label << " has a key but shows none";
        }
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(CommandId::SaveView9) + 1) << "a command without a row";
}

TEST(CommandTable, ChordsFindTheirCommandsExactly) {
    struct Case {
        int key;
        uint8_t mods;
        bool held;
        const Command* expected;
    } cases[] = {
        {GLFW_KEY_S, kCtrl, false, &CommandById(CommandId::Save)},
        {GLFW_KEY_S, kCtrl | kShift, false, &CommandById(CommandId::SaveAs)},
        {GLFW_KEY_Y, kCtrl, false, &CommandById(CommandId::Redo)},
        {GLFW_KEY_Z, kCtrl, true, &CommandById(CommandId::Undo)},  // undo repeats while held
        {GLFW_KEY_S, kCtrl, true, nullptr},                        // saving does not
        {GLFW_KEY_S, kCtrl | kAlt, false, nullptr},                // extra modifiers match nothing
        {GLFW_KEY_4, kCtrl | kShift, false, &CommandById(CommandId::SaveView4)},
        {GLFW_KEY_K, kShift, false, &CommandById(CommandId::GrabFrame)},
    };
    // Addresses are compared, not contents, so both lookups must return the table's own rows; a
    // copy of the right command would fail.
    for (const Case& c : cases) EXPECT_EQ(CommandForChord(c.key, c.mods, c.held), c.expected) << c.key;
}

// Null when the menu has no such entry. The result points into the list and lives no longer than
// it does, so a list made inside a call may only be read within that same expression.
const MenuEntry* Find(const std::vector<CommandEntry>& entries, CommandId id) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const CommandEntry& e) { return e.id == id; });
    return it == entries.end() ? nullptr : &it->row;
}

// A row of a submenu that runs the command.
const MenuEntry* FindInSubmenus(const std::vector<CommandEntry>& entries, CommandId id) {
    for (const CommandEntry& e : entries)
        for (const MenuEntry& child : e.row.children)
            if (child.command == static_cast<int>(id)) return &child;
    return nullptr;
}

struct ContextMenu : ::testing::Test {
    App app;
    uint64_t note = 0, model = 0, drawing = 0, other = 0;
    void SetUp() override {
        const test::MenuBoard b = test::AddMenuBoard(app.Active().board);
        note = b.note, model = b.model, drawing = b.drawing, other = b.other;
    }
    std::vector<CommandEntry> ItemMenu(Selection selection, uint64_t target) {
        app.Active().selection = std::move(selection);
        return ItemMenuEntries(app, *app.Active().board.Find(target));
    }
};

TEST_F(ContextMenu, EntriesFollowTheTargetAndTheSelection) {
    const std::vector<CommandEntry> modelMenu = ItemMenu({model}, model);
    // The shadings share a submenu that names the current one and checks it.
    const MenuEntry* shading = Find(modelMenu, CommandId::Clay);
    ASSERT_TRUE(shading);
    EXPECT_EQ(shading->label, "Shading");
    EXPECT_EQ(shading->shortcut, "Clay");
    ASSERT_EQ(shading->children.size(), 3u);
    EXPECT_TRUE(shading->children[1].checked) << "the current shading is checked";
    EXPECT_FALSE(shading->children[0].checked);
    EXPECT_EQ(shading->children[0].shortcut, "1");
    EXPECT_EQ(Find(modelMenu, CommandId::Pin)->label, "Unpin");
    EXPECT_TRUE(Find(modelMenu, CommandId::LockView));
    EXPECT_EQ(modelMenu.back().row.label, "Delete");
    EXPECT_EQ(modelMenu.back().row.shortcut, "Del");
    EXPECT_EQ(Find(modelMenu, CommandId::RotateRightQuarter)->shortcut, "Shift+]") << "shortcuts come from the table";
    std::set<uint16_t> clipboardIcons;
    for (CommandId id : {CommandId::Copy, CommandId::Cut, CommandId::Paste, CommandId::Duplicate})
        clipboardIcons.insert(Find(modelMenu, id)->icon);
    EXPECT_EQ(clipboardIcons.size(), 4u) << "copy, cut, paste and duplicate each show their own icon";

    const std::vector<CommandEntry> drawingMenu = ItemMenu({drawing}, drawing);
    EXPECT_FALSE(Find(drawingMenu, CommandId::Pin)) << "drawings are not pinned";
    EXPECT_FALSE(Find(drawingMenu, CommandId::Lit));
    const std::vector<CommandEntry> several = ItemMenu({note, drawing}, note);
    EXPECT_EQ(several.back().row.label, "Delete selected");
    EXPECT_EQ(Find(several, CommandId::Pin)->label, "Pin in place");
    EXPECT_TRUE(IsDangerLabel(several.back().row.label));
    EXPECT_FALSE(IsDangerLabel("Duplicate"));

    App fresh;
    fresh.Active().history.redo.emplace_back();
    const std::vector<CommandEntry> freshMenu = BoardMenuEntries(fresh);
    EXPECT_FALSE(Find(freshMenu, CommandId::Undo)->enabled) << "no undo history";
    EXPECT_TRUE(Find(freshMenu, CommandId::Redo)->enabled);
    EXPECT_FALSE(Find(freshMenu, CommandId::FitAll)->enabled) << "nothing to fit on an empty board";
    EXPECT_TRUE(Find(BoardMenuEntries(app), CommandId::SelectAll)->enabled);
    ASSERT_TRUE(FindInSubmenus(freshMenu, CommandId::ExportPureRef)) << "in the board's Export";
    EXPECT_FALSE(FindInSubmenus(freshMenu, CommandId::ExportPureRef)->enabled) << "nothing to export on an empty board";
    EXPECT_TRUE(FindInSubmenus(BoardMenuEntries(app), CommandId::ExportPureRef)->enabled);
    EXPECT_TRUE(FindInSubmenus(BoardMenuEntries(app), CommandId::ExportBoardPicture)->enabled);
}

// Undo and redo with nothing to step through say so instead of staying silent; other commands that
// cannot run say nothing.
TEST(CommandTable, UndoAndRedoWithNothingToStepSaySo) {
    App app;
    EXPECT_FALSE(RunCommand(app, CommandId::Undo));
    EXPECT_FALSE(RunCommand(app, CommandId::Redo));
    EXPECT_FALSE(RunCommand(app, CommandId::FitAll));
    std::vector<std::string> said;
    for (const StatusMessage& m : app.status) said.push_back(m.text);
    EXPECT_EQ(said, (std::vector<std::string>{"Nothing to undo", "Nothing to redo"}));
}

// A group selected alone stands for its members: two pictures in it can be normalized from its menu.
TEST(GroupMenu, ASelectedGroupOfPicturesCanBeNormalized) {
    App app;
    Board& board = app.Active().board;
    const uint64_t group = board.Add(Box(ItemKind::Group, 0, 0, 400, 300))->id;
    const uint64_t small = board.Add(Box(ItemKind::Picture, 10, 10, 40, 30, group))->id;
    board.Add(Box(ItemKind::Picture, 100, 10, 80, 60, group));
    board.Add(Box(ItemKind::Picture, 200, 10, 120, 90, group));
    app.Active().selection = {group};
    const std::vector<CommandEntry> menu = ItemMenuEntries(app, *board.Find(group));
    ASSERT_TRUE(Find(menu, CommandId::NormalizeHeight)) << "offered for the group's pictures";
    EXPECT_TRUE(Find(menu, CommandId::NormalizeHeight)->enabled);
    ASSERT_TRUE(RunCommand(app, CommandId::NormalizeHeight));
    EXPECT_NEAR(std::fabs(board.Find(small)->h), 60, 0.01) << "the median height";
}

TEST_F(ContextMenu, ChosenEntriesRunTheirCommands) {
    app.Active().selection = {note, drawing};
    ASSERT_TRUE(RunCommand(app, CommandId::Duplicate));
    EXPECT_EQ(app.Active().board.items.size(), 6u);
    EXPECT_EQ(app.Active().history.undo.size(), 1u);
    EXPECT_TRUE(app.Active().doc.dirty);
    ASSERT_TRUE(RunCommand(app, CommandId::Undo));
    EXPECT_EQ(app.Active().board.items.size(), 4u);
    app.Active().selection = {model};
    ASSERT_TRUE(RunCommand(app, CommandId::Pin, model));
    EXPECT_FALSE(app.Active().board.Find(model)->pinned) << "a pinned target is unpinned";
    app.Active().selection.clear();
    EXPECT_FALSE(RunCommand(app, CommandId::FlipHorizontal)) << "nothing selected: not enabled";
}

}  // namespace
}  // namespace pinwall
