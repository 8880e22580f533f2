// The note editor drawn each frame while a note is edited: an invisible multi-line text field over
// the note for the keyboard, the mouse selection by characters, words and lines, and the caret and
// selection drawn over the board's own text.
#pragma once

#include <functional>

#include "board/board.h"
#include "editing/note_editing.h"
#include "ui/widgets.h"

namespace pinwall {

struct NoteEditorInputs {
    const Item* note = nullptr;
    const Camera* camera = nullptr;
    ImFont* font = nullptr;  // the note's font (NoteFont)
    int frame = 0;           // the interface frame count
    // Puts the buffer into the note (sizing it) when the text changed, before the caret is drawn.
    std::function<void()> applyText;
};

struct NoteEditorResult {
    bool end = false;          // Escape, a click outside, or Enter in a comment
    bool textChanged = false;  // the board should be drawn again
};

NoteEditorResult DrawNoteEditor(const UiContext& ui, NoteEditState& edit, const NoteEditorInputs& in);

// The word around a byte offset: runs of letters, digits, "_" and bytes of multi-byte characters.
// An offset on anything else gives the empty range there.
void NoteWordAt(std::string_view text, int at, int& begin, int& end);
// The line (between line breaks) holding a byte offset.
void NoteHardLineAt(std::string_view text, int at, int& begin, int& end);

}  // namespace pinwall
