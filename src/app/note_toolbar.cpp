// The note toolbar's answers applied to the note: each change one undo step, the board marked
// changed.
#include "app/app.h"
#include "app/command_table.h"
#include "editing/note_style.h"
#include "platform/files.h"
#include "ui/note_text.h"
#include "ui/note_toolbar.h"

namespace pinwall {

NoteToolbarView App::NoteToolbarViewFor() const {
    NoteToolbarView view;
    view.boardFontName = fonts.boardFonts.empty() ? "" : fonts.boardFonts.front().name;
    for (const BoardFont& b : fonts.boardFonts)
        if (b.name == settings.noteFont) view.boardFontName = b.name;
    const std::string appData = AppDataFolder();
    view.fontsFolder = appData.empty() ? "the fonts folder" : appData + "fonts/";
    return view;
}

void App::ApplyNoteToolbar(uint64_t noteId, const NoteToolbarAction& act) {
    Board& board = Active().board;
    UndoHistory& history = Active().history;
    auto measure = [&] {
        const Item* note = board.Find(noteId);
        return note ? NoteMeasureFor(*note) : MeasureLine{};
    };
    bool changed = false;
    if (act.setFont) {
        // Measured in the font it is about to have.
        Item probe;
        if (const Item* note = board.Find(noteId)) probe = *note;
        probe.font = act.font;
        changed |= SetNoteFont(board, history, noteId, act.font, NoteMeasureFor(probe));
    }
    if (act.scaleText > 0) changed |= ScaleNoteText(board, history, noteId, act.scaleText, measure());
    if (act.setSize) changed |= SetNoteFontSize(board, history, noteId, act.size, measure(), act.sizeStep);
    if (act.align >= 0) changed |= SetNoteAlign(board, history, noteId, act.align);
    if (act.setInk) changed |= SetNoteInk(board, history, noteId, act.ink, act.inkStep);
    if (act.setFill) changed |= SetNoteFill(board, history, noteId, act.fill, act.fillPreset, act.fillStep);
    if (act.togglePulse) RunCommand(*this, CommandId::Pulse, noteId);
    if (changed) MarkChanged();
}

}  // namespace pinwall
