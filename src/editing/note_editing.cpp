#include "editing/note_editing.h"

#include <utility>

namespace pinwall {
namespace {

// Records one undo step on behalf of the edit; the first keeps the redo steps the record clears.
void RecordStep(UndoHistory& history, const Board& board, NoteEditState& edit) {
    if (edit.ownSteps == 0) edit.redoBefore = std::move(history.redo);
    PushUndo(history, board);
    edit.ownSteps += 1;
    edit.depthAfter = history.undo.size();
}

// Takes back the newest `count` of the edit's own steps, and only while they are still the newest
// steps of the history (nothing was recorded or undone since). When all of them go, the redo steps
// they cleared come back.
void TakeBackSteps(UndoHistory& history, NoteEditState& edit, size_t count) {
    if (count == 0 || count > edit.ownSteps || history.undo.size() != edit.depthAfter || !history.redo.empty()) return;
    for (size_t i = 0; i < count; ++i) PopUndo(history);
    if (count == edit.ownSteps) history.redo = std::move(edit.redoBefore);
}

// Opens the editor on the note, keeping what the edit recorded so far (a new note's creation).
void OpenEditor(UndoHistory& history, const Board& board, NoteEditState& edit, const Item& note) {
    edit.noteId = note.id;
    edit.startText = note.text;
    edit.buffer = note.text;
    edit.focusRequest = true;
    edit.caret = edit.selectionAnchor = static_cast<int>(note.text.size());
    RecordStep(history, board, edit);
}

}  // namespace

std::string TrimNoteText(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    return std::string(text.substr(0, end));
}

Item* AddNote(Board& board, UndoHistory& history, Selection& selection, NoteEditState& edit, Vec2 centre,
              float fontSize, const MeasureLine& measure) {
    edit = NoteEditState{};
    RecordStep(history, board, edit);
    edit.createdNote = true;
    Item note = MakeNote("", {0, 0}, fontSize);
    ResizeNote(note, measure, NoteAnchor::TopLeft);
    note.x = centre.x - note.w * 0.5f;
    note.y = centre.y - note.h * 0.5f;
    Item* added = board.Add(std::move(note));
    Select(selection, added->id, false);
    OpenEditor(history, board, edit, *added);
    return added;
}

bool BeginNoteEdit(Board& board, UndoHistory& history, NoteEditState& edit, uint64_t noteId) {
    const Item* note = board.Find(noteId);
    if (!note || note->kind != ItemKind::Note) return false;
    edit = NoteEditState{};
    OpenEditor(history, board, edit, *note);
    return true;
}

bool TakeNoteBuffer(Board& board, NoteEditState& edit, const MeasureLine& measure) {
    Item* note = board.Find(edit.noteId);
    if (!note || note->text == edit.buffer) return false;
    note->text = edit.buffer;
    ResizeNote(*note, measure, NoteAnchor::ByAlignment);
    return true;
}

NoteEditEnd EndNoteEdit(Board& board, UndoHistory& history, Selection& selection, NoteEditState& edit,
                        const MeasureLine& measure, bool keepEmpty) {
    NoteEditEnd result;
    NoteEditState done = std::move(edit);
    edit = NoteEditState{};
    Item* note = board.Find(done.noteId);
    if (!note) return result;
    const std::string text = TrimNoteText(done.buffer);
    if (!text.empty() || keepEmpty) {
        note->text = text;
        ResizeNote(*note, measure, NoteAnchor::ByAlignment);
        if (text == done.startText) {
            // Nothing changed: the edit's step goes (and a note made for it stays as it was made).
            TakeBackSteps(history, done, 1);
        } else {
            // A new note is undone in one step, text and all: the step taken when its editor
            // opened would only bring back the empty card.
            if (done.createdNote) TakeBackSteps(history, done, 1);
            result.changed = true;
        }
        return result;
    }
    board.Erase(done.noteId);
    Deselect(selection, done.noteId);
    result.deleted = true;
    if (done.createdNote) {
        // Abandoned before it had any text: no step of it stays behind.
        TakeBackSteps(history, done, done.ownSteps);
    } else if (done.afterCommentStroke && done.startText.empty() && done.ownSteps == 1 &&
               history.undo.size() == done.depthAfter && history.undo.size() >= 2 && history.redo.empty()) {
        // A comment left empty: neither its edit nor the stroke that made it stays behind.
        PopUndo(history);
        PopUndo(history);
    } else {
        // An existing note was deleted: that can be undone.
        result.changed = true;
    }
    return result;
}

}  // namespace pinwall
