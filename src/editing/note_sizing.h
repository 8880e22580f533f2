// A note's size follows its text: the lines measured in the note's font at 64 pixels, with padding
// and a minimum width that depend on the kind of note. Measuring is handed in, so the board code
// stays free of any font library.
#pragma once

#include <functional>
#include <string_view>

#include "board/item.h"

namespace pinwall {

// Lines are measured at this pixel size; a note's size scales the measure by fontSize / 64.
inline constexpr float kNoteMeasurePx = 64.0f;
// Comments wrap at this width of the 64-pixel measure (20 × fontSize on the board).
inline constexpr float kCommentWrapPx = 1280.0f;

struct LineMeasure {
    float width = 0;  // the widest (wrapped) part, in pixels at 64 px
    int lines = 1;    // visual lines the text takes (1 without wrapping)
};

// Measures one line of text (it holds no line break) at 64 px, wrapping at wrapWidth when that is
// above 0.
using MeasureLine = std::function<LineMeasure(std::string_view line, float wrapWidth)>;

// Padding and minimum width as multiples of fontSize: notes 0.6 and 6, comments 0.4 and 3.5,
// compact notes 0.13351314 and none.
float NotePaddingFactor(const Item& note);
float NoteMinWidthFactor(const Item& note);

// The text measured in place of an empty one: "Note", or "Type a comment" for comments.
std::string_view NoteMeasuredPlaceholder(const Item& note);

// Width and height the note's text asks for.
Vec2 NoteSizeFor(const Item& note, const MeasureLine& measure);

// Which point of the note stays where it is when its size changes.
enum class NoteAnchor {
    TopLeft,
    Centre,
    ByAlignment,  // after typing: left keeps left and top, centred keeps the centre, right keeps right and top
};

// Sets the note's size from its text, keeping the anchor point in place (also when rotated).
void ResizeNote(Item& note, const MeasureLine& measure, NoteAnchor anchor);

// Sizes a note that arrives with an opened board or a batch of items. A note without a size (as
// PureRef boards give them) stands at its centre point and grows from there; one with a size keeps
// its top-left corner.
void SizeArrivedNote(Item& note, const MeasureLine& measure);

}  // namespace pinwall
