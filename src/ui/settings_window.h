// The settings window at the top right: every preference of the settings file, written straight
// into the settings record, plus the picture-file commands, the file association, a reset and
// the ways into the shortcuts and the about window.
#pragma once

#include <string>
#include <vector>

#include "formats/settings.h"

namespace pinwall {

struct UiContext;

// One command in the Shortcuts section.
struct ShortcutRow {
    int command = 0;       // the command's id
    std::string label;     // as menus show it
    std::string keys;      // its keys now, "" for none
    bool changed = false;  // the user's keys, not the table's
};

struct SettingsWindowInputs {
    Settings* settings = nullptr;
    bool helpOpen = false, aboutOpen = false, pinned = false, onTop = false;
    int restorable = 0;              // optimised pictures whose files can be read again
    std::string userName;            // the hint of the author field
    std::string fontsFolder;         // where the user's own fonts go, as the user would write it
    std::vector<std::string> fonts;  // the loaded fonts, the interface font first
    float windowW = 0, windowH = 0;
    std::vector<ShortcutRow> shortcuts;  // every command whose keys can change
    std::string* shortcutSearch = nullptr;
    int capturing = -1;  // the command waiting for its new keys, or -1
};

struct SettingsWindowResult {
    bool close = false;
    bool toggleHelp = false, toggleAbout = false;
    bool showHelp = false, showAbout = false;
    bool pinnedChanged = false;  // the switch now reads `pinned`
    bool pinned = false;
    bool onTopChanged = false;  // the switch now reads `onTop`
    bool onTop = false;
    bool windowOpacityChanged = false;
    bool imageSideChanged = false;  // the largest side or the optimise-on-import switch
    bool selectLarger = false, restore = false, optimize = false;
    bool associateTurnedOn = false;
    bool reset = false;
    bool noteFontChanged = false;
    // The Shortcuts section: a row's keys clicked (wait for new keys), the keys pressed while
    // waiting (key 0: Esc, given up), one row or every row back to the table's keys.
    int captureStart = -1;
    bool captured = false;
    int capturedKey = 0;
    uint8_t capturedMods = 0;
    int resetShortcut = -1;
    bool resetAllShortcuts = false;
};

SettingsWindowResult DrawSettingsWindow(const UiContext& ui, const SettingsWindowInputs& in);

}  // namespace pinwall
