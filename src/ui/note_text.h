// Note text on the board: which font a note uses, how its text is measured for sizing, how its
// lines are laid out in its on-screen box, and the drawing of every note's text in the overlay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "editing/note_sizing.h"
#include "ui/fonts.h"

struct ImFont;
struct ImDrawList;

namespace pinwall {

// The note's own font when it is loaded, else the board font (the noteFont setting).
ImFont* NoteFont(const FontSet& fonts, const std::string& boardFontName, const Item& note);

// Measures lines in the font at 64 px, wrapping at word boundaries like the board drawing does.
MeasureLine NoteMeasure(ImFont* font);

// One visual line of a laid-out text: its bytes and where it starts in the note's box.
struct NoteLine {
    int begin = 0, end = 0;  // byte offsets in the text; end excludes the line break
    bool hardBreak = false;  // a line break follows (the line does not end by wrapping)
    float x = 0, y = 0;      // left and top, in window units from the box's top-left corner
    float width = 0;
};

// A text laid out in a note's box on screen, unrotated; NoteBoxPoint turns box points into window
// points.
struct NoteLayout {
    ImFont* font = nullptr;
    float size = 0;  // on-screen line height, zoom × fontSize
    float boxW = 0, boxH = 0;
    float padding = 0;
    std::vector<NoteLine> lines;
};

NoteLayout LayoutNoteText(const Item& note, float zoom, ImFont* font, std::string_view text);

// Window point of a point given from the top-left corner of the note's unrotated box, and back.
Vec2 NoteBoxPoint(const Item& note, const Camera& camera, Vec2 boxPoint);
Vec2 NoteBoxLocal(const Item& note, const Camera& camera, Vec2 windowPoint);

// The x of the caret before byte offset `at` on the line (box units).
float NoteCaretX(const NoteLayout& layout, std::string_view text, const NoteLine& line, int at);
// The visual line holding byte offset `at` (a caret at a wrap point belongs to the later line).
int NoteLineOf(const NoteLayout& layout, int at);
// The byte offset nearest to a box point.
int NoteOffsetAt(const NoteLayout& layout, std::string_view text, Vec2 boxPoint);

struct NoteTextInputs {
    const FontSet* fonts = nullptr;
    std::string boardFont;     // the noteFont setting
    uint64_t editingNote = 0;  // shows its placeholder while its text is empty
    float windowW = 0, windowH = 0;
    const Camera* camera = nullptr;  // the view to draw for; the board's own camera when none
};

// The text of every visible note, over the cards the board drawing painted.
void DrawNoteTexts(ImDrawList* drawList, const Board& board, const NoteTextInputs& in);

}  // namespace pinwall
