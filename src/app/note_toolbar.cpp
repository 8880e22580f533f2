// What the note's controls on the item toolbar show: the board font and the user's fonts folder.
#include "ui/note_toolbar.h"
#include "app/app.h"
#include "platform/files.h"

namespace pinwall {

// Tells the note toolbar which fonts it can name and applies the toolbar's answers to one note.
// The view comes from the loaded fonts and the settings. Each requested change then goes through
// its own edit with the board and its undo history, and the board is marked changed once if one of
// them reports a change.
NoteToolbarView App::NoteToolbarViewFor() const {
    NoteToolbarView view;
    view.boardFontName = fonts.boardFonts.empty() ? "" : fonts.boardFonts.front().name;
    // The font in the settings wins only if it is loaded; otherwise the first loaded font's name
    // stays.
    for (const BoardFont& b : fonts.boardFonts)
        if (b.name == settings.noteFont) view.boardFontName = b.name;
    const std::string appData = AppDataFolder();
    view.fontsFolder = appData.empty() ? "the fonts folder" : appData + "fonts/";
    return view;
}

}  // namespace pinwall
