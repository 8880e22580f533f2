// Every command of the program, declared once: its id, label, icon, shortcut, enabled test and
// action. The keys, the context menu, the item toolbars and the help overlay all read this table;
// a new command is a new row here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/core/command_ids.h"

namespace pinwall {

struct App;
struct Settings;

// Modifier keys a chord asks for, all of them and no others.
inline constexpr uint8_t kCtrl = 1, kShift = 2, kAlt = 4;

struct KeyChord {
    int key = 0;  // the window library's key code; 0 for none
    uint8_t mods = 0;
    bool repeat = false;  // held keys repeat the command
};

struct Command {
    CommandId id;
    const char* name;     // stable, for the user's own keys in the settings file
    const char* label;    // as menus show it
    uint16_t icon;        // icon font code point, 0 for none
    const char* keyText;  // the shortcut as menus and help show it, "" for none
    KeyChord keys[2];
    // Whether the command can run now for the target (the item a menu was opened on, or 0).
    bool (*enabled)(const App& app, uint64_t target);
    void (*run)(App& app, uint64_t target);
    // What a key or button that asks for the command says while it cannot run; none stays silent.
    const char* whyNot = nullptr;
    // A control of the item toolbar runs by this instead of run: on the item the toolbar shows,
    // with the control's value. Such a command has no keys of its own.
    void (*runWith)(App& app, uint64_t target, const CommandValue& value) = nullptr;
};

std::span<const Command> CommandTable();
const Command& CommandById(CommandId id);

// Runs the command when it is enabled; true when it ran. A command that cannot run says why, when
// it has something to say. The value is what a toolbar control hands the command (a slider's
// value, a colour); commands without one ignore it.
bool RunCommand(App& app, CommandId id, uint64_t target = 0, const CommandValue& value = {});

// The shortcut of a command as menus, tooltips and help show it ("" for none): the user's own
// keys when set, else the table's.
std::string KeyText(CommandId id);

// The keys a command runs by: the user's own when set, else the table's. Every reader of keys
// (the board's keys, menus, help, tooltips) goes through these two.
std::span<const KeyChord> EffectiveKeys(const Command& c);

// The command with the stable name, or none.
const Command* CommandByName(std::string_view name);

// Whether the user may change the command's keys: it has keys of its own, or no key text at all
// (a key text without keys names a gesture or another command's keys), and is no control of the
// item toolbar.
bool Rebindable(const Command& c);

// Whether the user's keys replace the table's for the command.
bool HasUserKeys(CommandId id);

// The command other than `except` whose keys include the chord (modifiers and key), or none.
const Command* CommandWithChord(const KeyChord& chord, CommandId except);

// Takes the user's keys from the settings' [keys] entries, in order: an unknown command, an
// unreadable chord, a command that cannot be changed or a chord another command has by then is
// left out, and dropped from the settings.
void ApplyUserKeys(Settings& settings);

// Gives the command the chord (no key at all for a chord without key) and records it in the
// settings. Returns "" when done, else the message why not: the chord runs another command, or
// its key is the board's own.
std::string SetUserKeys(Settings& settings, CommandId id, const KeyChord& chord);

// Back to the table's keys: one command, or every command.
void ResetUserKeys(Settings& settings, CommandId id);
void ResetAllUserKeys(Settings& settings);

// The opacity slider's tooltip, naming the keys that set 10 % and 100 %.
std::string OpacityTip();

// The command a chord runs ("held" for a repeat of a held key), or none.
const Command* CommandForChord(int key, uint8_t mods, bool held);

}  // namespace pinwall
