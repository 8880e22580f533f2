// The settings window at the top right: every preference of the settings file, written straight
// into the settings record, plus the picture-file commands, the file association, a reset and
// the ways into the shortcuts and the about window.
#pragma once

#include <string>
#include <vector>

#include "formats/settings.h"

namespace pinwall {

struct UiContext;

struct SettingsWindowInputs {
    Settings* settings = nullptr;
    bool helpOpen = false, aboutOpen = false, pinned = false, onTop = false;
    int restorable = 0;              // optimised pictures whose files can be read again
    std::string userName;            // the hint of the author field
    std::string fontsFolder;         // where the user's own fonts go, as the user would write it
    std::vector<std::string> fonts;  // the loaded fonts, the interface font first
    float windowW = 0, windowH = 0;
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
};

SettingsWindowResult DrawSettingsWindow(const UiContext& ui, const SettingsWindowInputs& in);

}  // namespace pinwall
