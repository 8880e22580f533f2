// The settings window in the frame: opening and closing it (closing saves the settings file), and
// what its controls ask for beyond the settings record: the window's opacity and pinning, the
// picture-file commands, the file association, the reset and notes sized again for a new board font.
#include <imgui.h>

#include <cstdlib>

#include "app/app.h"
#include "app/command_table.h"
#include "app/core/picture_optimisation.h"
#include "formats/settings_file.h"
#include "platform/file_association.h"
#include "platform/files.h"
#include "ui/settings_rules.h"
#include "ui/settings_window.h"
#include "ui/widgets.h"

namespace pinwall {

void App::ToggleSettingsWindow(bool saveOnClose) {
    if (panels.settingsOpen) {
        panels.settingsOpen = false;
        shortcutCapture = -1;
        if (saveOnClose && !ScreenshotMode()) SaveSettings(settings);
    } else {
        panels.settingsOpen = true;
    }
    RequestRedraw();
}

// Goes through the boards of all tabs, not just the active one, since they share the one board
// font in the settings.
void App::SizeBoardFontNotes() {
    for (int i = 0; i < TabCount(); ++i) {
        Board& board = TabAt(i).board;
        for (const auto& p : board.items) {
            Item& note = *p;
            // An empty font means the note follows the board font. A note naming its own font is
            // unaffected by the change and keeps its size.
            if (note.kind != ItemKind::Note || !note.font.empty()) continue;
            ResizeNote(note, NoteMeasureFor(note), NoteAnchor::Centre);
        }
    }
}

void App::ResetSettingsToDefaults() {
    // Copied before the reset overwrites it, so notes are measured again only if the font really
    // differs.
    const std::string font = settings.noteFont;
    ResetSettings(settings);
    ApplyWindowOpacity();
    if (settings.noteFont != font) SizeBoardFontNotes();
}

void App::DrawSettings(const UiContext& ui) {
    if (!panels.settingsOpen) return;
    SettingsWindowInputs in;
    in.settings = &settings;
    in.helpOpen = panels.helpOpen;
    in.aboutOpen = panels.aboutOpen;
    in.pinned = chrome.pinned;
    in.onTop = chrome.onTop;
    in.restorable = static_cast<int>(CountRestorable(Active().board, Active().selection, false));
    in.userName = UserName();
    in.fontsFolder = ShownFolder(AppDataFolder() + "fonts", std::getenv("HOME") ? std::getenv("HOME") : "");
    for (const BoardFont& f : fonts.boardFonts) in.fonts.push_back(f.name);
    in.windowW = static_cast<float>(win.width);
    in.windowH = static_cast<float>(win.height);
    for (const Command& c : CommandTable())
        if (Rebindable(c)) in.shortcuts.push_back({static_cast<int>(c.id), c.label, KeyText(c.id), HasUserKeys(c.id)});
    in.shortcutSearch = &shortcutSearch;
    in.capturing = shortcutCapture;
    const SettingsWindowResult r = DrawSettingsWindow(ui, in);
    if (r.captureStart >= 0) shortcutCapture = r.captureStart;
    if (r.captured && shortcutCapture >= 0) {
        const CommandId id = static_cast<CommandId>(shortcutCapture);
        shortcutCapture = -1;
        if (r.capturedKey != 0) {
            const std::string why = SetUserKeys(settings, id, {r.capturedKey, r.capturedMods});
            if (why.empty())
                ShowStatus(std::string("\"") + CommandById(id).label + "\" now runs with " + KeyText(id));
            else
                ShowStatus(why, true);
        }
    }
    if (r.resetShortcut >= 0) {
        const CommandId id = static_cast<CommandId>(r.resetShortcut);
        ResetUserKeys(settings, id);
        ShowStatus(std::string("\"") + CommandById(id).label + "\" has its standard keys again");
    }
    if (r.resetAllShortcuts) {
        ResetAllUserKeys(settings);
        ShowStatus("Every command has its standard keys again");
    }
    if (r.toggleHelp) panels.helpOpen = !panels.helpOpen;
    if (r.toggleAbout) panels.aboutOpen = !panels.aboutOpen;
    if (r.showHelp) panels.helpOpen = true;
    if (r.showAbout) panels.aboutOpen = true;
    if (r.windowOpacityChanged || r.imageSideChanged) ApplyWindowOpacity();
    if (r.selectLarger) SelectLargerPictures();
    if (r.restore) RestoreOriginals();
    if (r.optimize) AskOptimizeScene();
    if (r.noteFontChanged) SizeBoardFontNotes();
    if (r.associateTurnedOn && !IsFileTypeRegistered()) {
        if (RegisterFileType())
            ShowStatus("Double-clicking a .wall now opens Pinwall");
        else
            ShowStatus("Could not register the .wall file type", true);
    }
    if (r.reset) {
        ShowDialog("Reset settings?", "All settings go back to their defaults (your author name is kept).",
                   {"Reset", "Cancel"}, [this](int choice) {
                       if (choice == 0) ResetSettingsToDefaults();
                   });
    }
    if (r.pinnedChanged) SetPinned(r.pinned);
    if (r.onTopChanged) SetOnTop(r.onTop);
    if (r.close) ToggleSettingsWindow(true);
}

}  // namespace pinwall
