// The user's own keys: chords as text, the [keys] entries taken in with what is wrong left out,
// conflicts refused, and every reader of keys seeing the change.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <set>
#include <string>

#include "app/command_table.h"
#include "app/context_menu_entries.h"
#include "app/help_sections.h"
#include "app/key_chords.h"
#include "formats/settings.h"
#include "formats/settings_file.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

// The user's keys live with the table for the whole run: every test leaves them as it found them.
struct UserKeys : ::testing::Test {
    Settings settings;
    void TearDown() override { ResetAllUserKeys(settings); }
};

TEST_F(UserKeys, ChordsReadAndWriteAsText) {
    struct Case {
        const char* text;
        int key;
        uint8_t mods;
        const char* written;  // nullptr: refused
    };
    const Case cases[] = {
        {"Ctrl+Shift+K", GLFW_KEY_K, kCtrl | kShift, "Ctrl+Shift+K"},
        {"alt+ctrl+1", GLFW_KEY_1, kCtrl | kAlt, "Ctrl+Alt+1"},
        {"F12", GLFW_KEY_F12, 0, "F12"},
        {"Ctrl+,", GLFW_KEY_COMMA, kCtrl, "Ctrl+,"},
        {"Num+", GLFW_KEY_KP_ADD, 0, "Num+"},
        {"Shift+Num+", GLFW_KEY_KP_ADD, kShift, "Shift+Num+"},
        {"del", GLFW_KEY_DELETE, 0, "Del"},
        {"k", GLFW_KEY_K, 0, "K"},
        {"", 0, 0, nullptr},
        {"Ctrl+", 0, 0, nullptr},
        {"Ctrl+Ctrl+K", 0, 0, nullptr},
        {"Hyper+K", 0, 0, nullptr},
        {"F26", 0, 0, nullptr},
        {"F0", 0, 0, nullptr},
        {"KK", 0, 0, nullptr},
        {"Ctrl++", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<KeyChord> chord = ParseChord(c.text);
        ASSERT_EQ(chord.has_value(), c.written != nullptr);
        if (!chord) continue;
        EXPECT_EQ(chord->key, c.key);
        EXPECT_EQ(chord->mods, c.mods);
        EXPECT_EQ(ChordText(*chord), c.written);
    }
}

TEST_F(UserKeys, EveryCommandHasItsOwnStableName) {
    std::set<std::string> names;
    for (const Command& c : CommandTable()) {
        ASSERT_NE(c.name, nullptr);
        EXPECT_TRUE(names.insert(c.name).second) << c.name << " twice";
        EXPECT_EQ(CommandByName(c.name), &c);
    }
    EXPECT_EQ(CommandByName("add-note")->id, CommandId::AddNote);
    EXPECT_EQ(CommandByName("click-through")->id, CommandId::TogglePin);
}

TEST_F(UserKeys, TheKeysSectionKeepsWhatReadsAndLeavesOutTheRest) {
    ParseSettings(
        "# Pinwall settings\n"
        "snap = 0\n"
        "[keys]\n"
        "add-note = Ctrl+J\n"
        "save = Ctrl+J\n"             // taken by then: left out
        "no-such-command = Ctrl+K\n"  // unknown command
        "copy = Hyper+C\n"            // unreadable chord
        "cut = Ctrl+S\n"              // Save's own
        "edit-text = E\n"             // a gesture, not keys of its own
        "fit-everything =\n"          // no key at all
        "undo = Ctrl+Alt+Z\n"
        "undo = Ctrl+U\n"  // a later line wins
        "snap = 1\n",      // not a setting in this section
        settings);
    EXPECT_FALSE(settings.snap);
    ApplyUserKeys(settings);
    const std::vector<KeyBinding> kept = {{"add-note", "Ctrl+J"}, {"fit-everything", ""}, {"undo", "Ctrl+U"}};
    EXPECT_EQ(settings.keys, kept);

    EXPECT_EQ(KeyText(CommandId::AddNote), "Ctrl+J");
    EXPECT_EQ(KeyText(CommandId::Save), "Ctrl+S");
    EXPECT_EQ(KeyText(CommandId::Cut), "Ctrl+X");
    EXPECT_EQ(KeyText(CommandId::FitEverything), "");
    EXPECT_EQ(CommandForChord(GLFW_KEY_J, kCtrl, false)->id, CommandId::AddNote);
    EXPECT_EQ(CommandForChord(GLFW_KEY_N, 0, false), nullptr) << "the old key runs nothing";
    EXPECT_EQ(CommandForChord(GLFW_KEY_HOME, 0, false), nullptr);
    const Command* undo = CommandForChord(GLFW_KEY_U, kCtrl, true);
    ASSERT_NE(undo, nullptr) << "a held Ctrl+U repeats as Ctrl+Z did";
    EXPECT_EQ(undo->id, CommandId::Undo);

    // What is written reads back the same.
    Settings again;
    ParseSettings(SerializeSettings(settings), again);
    EXPECT_EQ(again.keys, kept);
}

TEST_F(UserKeys, HostileKeySectionsAreReadWithoutTrouble) {
    std::string text = "[keys]\n";
    for (int i = 0; i < 2000; ++i) text += "c" + std::to_string(i) + " = Ctrl+" + std::to_string(i % 10) + "\n";
    text += std::string(100, 'a') + " = Ctrl+K\n";  // a name too long
    text += "Add-Note = Ctrl+K\n";                  // not a table name
    text += "add note = Ctrl+K\n";
    text += "add-note = Ctrl+\x01K\n";                     // a control character
    text += "add-note = " + std::string(300, 'K') + "\n";  // a chord too long
    text += "[keys\nadd-note Ctrl+K\n=\n[]\n[other]\ngrid = 5\n";
    ParseSettings(text, settings);
    EXPECT_EQ(settings.grid, Settings{}.grid) << "the other section's lines are no settings";
    EXPECT_EQ(settings.keys.size(), kMaxKeyBindings);
    for (const KeyBinding& b : settings.keys) EXPECT_NE(b.command, "add-note");
    ApplyUserKeys(settings);
    EXPECT_TRUE(settings.keys.empty()) << "no command by those names";
    EXPECT_EQ(KeyText(CommandId::AddNote), "N");
}

TEST_F(UserKeys, AConflictIsRefusedWithAMessageAndResetBringsTheKeysBack) {
    const std::string why = SetUserKeys(settings, CommandId::AddNote, {GLFW_KEY_S, kCtrl});
    EXPECT_EQ(why, "Ctrl+S already runs \"Save\": choose another, or change that one first");
    EXPECT_EQ(KeyText(CommandId::AddNote), "N");
    EXPECT_FALSE(SetUserKeys(settings, CommandId::AddNote, {GLFW_KEY_SPACE, 0}).empty()) << "Space pans";
    EXPECT_FALSE(SetUserKeys(settings, CommandId::EditText, {GLFW_KEY_J, kCtrl}).empty());
    EXPECT_TRUE(settings.keys.empty());

    ASSERT_EQ(SetUserKeys(settings, CommandId::AddNote, {GLFW_KEY_J, kCtrl}), "");
    // N is free now: another command may take it, and resetting "Add note" then takes it back
    // from that one, which is left without keys rather than sharing them.
    ASSERT_EQ(SetUserKeys(settings, CommandId::SelectAll, {GLFW_KEY_N, 0}), "");
    const std::vector<KeyBinding> both = {{"add-note", "Ctrl+J"}, {"select-all", "N"}};
    EXPECT_EQ(settings.keys, both);
    ResetUserKeys(settings, CommandId::AddNote);
    EXPECT_EQ(KeyText(CommandId::AddNote), "N");
    EXPECT_EQ(KeyText(CommandId::SelectAll), "");
    EXPECT_EQ(CommandForChord(GLFW_KEY_N, 0, false)->id, CommandId::AddNote);
    ResetAllUserKeys(settings);
    EXPECT_EQ(KeyText(CommandId::SelectAll), "Ctrl+A");
    EXPECT_TRUE(settings.keys.empty());
}

TEST_F(UserKeys, HelpAndTooltipsShowTheUsersKeys) {
    ASSERT_EQ(SetUserKeys(settings, CommandId::ToggleGreyscale, {GLFW_KEY_G, kCtrl | kAlt}), "");
    ASSERT_EQ(SetUserKeys(settings, CommandId::Opacity10, {GLFW_KEY_F5, 0}), "");
    // Rows that name several commands' keys in their own words follow them too.
    ASSERT_EQ(SetUserKeys(settings, CommandId::Arrange, {GLFW_KEY_J, kCtrl}), "");
    ASSERT_EQ(SetUserKeys(settings, CommandId::EraserTool, {GLFW_KEY_X, 0}), "");
    std::string help;
    for (const HelpSection& section : HelpSections())
        for (const auto& row : section.rows) help += row.keys + " | " + row.meaning + "\n";
    EXPECT_NE(help.find("Ctrl+Alt+G | Greyscale"), std::string::npos) << help;
    EXPECT_EQ(help.find("\nAlt+G | "), std::string::npos) << "the old key is not shown";
    EXPECT_NE(help.find("\nCtrl+J | Arrange as tidy rows"), std::string::npos) << help;
    EXPECT_NE(help.find("\nD  L  A  X | Pen, line, arrow, eraser"), std::string::npos) << help;
    EXPECT_NE(OpacityTip().find("F5"), std::string::npos);

    // Tooltips name commands; a command without keys loses its parenthesis.
    SetTooltipKeys([](std::string_view name) {
        const Command* c = CommandByName(name);
        return c ? KeyText(c->id) : std::string();
    });
    EXPECT_EQ(ExpandTooltipKeys("Greyscale  ({greyscale-board})"), "Greyscale  (Ctrl+Alt+G)");
    EXPECT_EQ(ExpandTooltipKeys("Wireframe  ({wireframe})"), "Wireframe  (W)");
    ASSERT_EQ(SetUserKeys(settings, CommandId::Wireframe, KeyChord{}), "");
    EXPECT_EQ(ExpandTooltipKeys("Wireframe  ({wireframe})"), "Wireframe");
    EXPECT_EQ(ExpandTooltipKeys("Save  ({save})\nSave as  ({save-as})"), "Save  (Ctrl+S)\nSave as  (Ctrl+Shift+S)");
    EXPECT_EQ(ExpandTooltipKeys("odd {unclosed"), "odd {unclosed");
    SetTooltipKeys(nullptr);
}

// The overlay's rows that name several commands in short read their keys from the table too: a
// rebound key shows in them and the old one is gone.
TEST_F(UserKeys, HelpRowsInShortShowTheUsersKeys) {
    struct Case {
        CommandId id;
        KeyChord chord;
        const char* row;  // the row's keys as the overlay writes them
    };
    const Case cases[] = {
        {CommandId::Cut, {GLFW_KEY_K, kCtrl}, "Ctrl+C  K  V  D | Copy, cut, paste, duplicate"},
        {CommandId::LineTool, {GLFW_KEY_F6, 0}, "D  F6  A  E | Pen, line, arrow, eraser"},
        {CommandId::Arrange, {GLFW_KEY_F7, kShift}, "Shift+F7 | Arrange"},
        {CommandId::AddNote, {GLFW_KEY_J, kCtrl}, "Ctrl+J  /  double-click | New note"},
        {CommandId::PreviousComment, {GLFW_KEY_F8, 0}, "Tab / F8 | Next / previous comment"},
        {CommandId::GoToView9, {GLFW_KEY_F9, kCtrl}, "Ctrl+1..F9 | Jump to a saved view"},
        {CommandId::Ungroup, {GLFW_KEY_U, kCtrl | kShift}, "Ctrl+G  /  Ctrl+Shift+U | Group"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetUserKeys(settings, c.id, c.chord), "") << c.row;
        std::string help;
        for (const HelpSection& section : HelpSections())
            for (const auto& row : section.rows) help += "\n" + row.keys + " | " + row.meaning;
        EXPECT_NE(help.find("\n" + std::string(c.row)), std::string::npos) << c.row << help;
        ResetAllUserKeys(settings);
    }
}

}  // namespace
}  // namespace pinwall
