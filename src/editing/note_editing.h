// Editing a note's text in place: adding a note, opening the editor on one, taking the live text,
// and ending the edit, which keeps the text, drops the note or leaves no trace at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/undo.h"
#include "editing/note_sizing.h"
#include "editing/selection.h"

namespace pinwall {

struct NoteEditState {
    uint64_t noteId = 0;  // the note being edited; 0 when idle
    std::string buffer;
    std::string startText;      // the note's text when editing began
    bool focusRequest = false;  // the text field takes the keyboard on its next frame
    int wordAnchor = -1;        // mouse selection anchor (byte offset), -1 when none
    int wordAnchorEnd = -1;     // end of the word a double-click selected
    bool wordMode = false;      // a double-click selection grows by whole words
    bool mouseSelecting = false;
    int selectionAnchor = 0, caret = 0;  // byte offsets as the text field last reported them
    bool caretToEnd = true;              // the caret goes behind the text once the field runs
    double caretSince = 0;               // when the caret last moved (its blink starts there)
    int openedFrame = -1;                // the frame the editor opened in: a click then does not end it

    // What this edit recorded on the undo history, so that an edit that leaves no trace takes back
    // exactly those steps and nothing older.
    size_t ownSteps = 0;  // steps recorded: the creation of the note (when it is new) and the edit
    bool createdNote = false;
    size_t depthAfter = 0;  // undo depth right after those steps
    // The comment was opened right after the stroke that made or grew it, whose undo step is the
    // one before the edit's own: an abandoned empty comment takes that step back too.
    bool afterCommentStroke = false;
    std::vector<Snapshot> redoBefore;  // the redo steps they cleared
};

inline bool EditingNote(const NoteEditState& e) { return e.noteId != 0; }

// Removes trailing spaces and line breaks.
std::string TrimNoteText(std::string_view text);

// Adds an empty note of the given size centred on the board point, on top, selected alone, and
// opens the editor on it. Records one undo step for the note and one for the edit.
Item* AddNote(Board& board, UndoHistory& history, Selection& selection, NoteEditState& edit, Vec2 centre,
              float fontSize, const MeasureLine& measure);

// Opens the editor on a note: remembers its text and records an undo step. False when the id is
// not a note. An edit already open must be ended first.
bool BeginNoteEdit(Board& board, UndoHistory& history, NoteEditState& edit, uint64_t noteId);

// Puts the live buffer into the note when it differs, sizing the note and keeping it in place
// by its alignment. True when the text changed.
bool TakeNoteBuffer(Board& board, NoteEditState& edit, const MeasureLine& measure);

struct NoteEditEnd {
    bool changed = false;  // the board's saved data changed
    bool deleted = false;  // the note went
};

// Ends the edit: the trimmed buffer becomes the note's text, or an empty one deletes the note.
// keepEmpty keeps an empty note (a comment whose model is being drawn on). An edit that changed
// nothing takes back its undo step; a new note abandoned empty takes back its creation as well, so
// the history is as it was before the note was added. The state is idle afterwards.
NoteEditEnd EndNoteEdit(Board& board, UndoHistory& history, Selection& selection, NoteEditState& edit,
                        const MeasureLine& measure, bool keepEmpty = false);

}  // namespace pinwall
