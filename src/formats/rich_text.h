// The rich-text HTML of PureRef notes: reading the plain text, font size and colour out of it,
// and writing a note's text in the same form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/geometry.h"

namespace pinwall {

// The text of the body (from the first "<body" when there is one): paragraph, list-item and
// heading ends and line breaks become line feeds (a paragraph that holds only a line break is one
// empty line), source line breaks are dropped, the common entities are replaced, and leading line
// feeds and trailing line feeds and blanks are stripped.
std::string RichTextToPlain(std::string_view html);

// The font size in pixels named by the first "font-size:" (points turned into pixels), or 22
// when there is none or it is not in 0..2000 exclusive.
double RichTextFontSize(std::string_view html);

// The colour after the first "color:#" (six hexadecimal digits), with alpha 1.
std::optional<Rgba> RichTextInk(std::string_view html);

// The note's text as one paragraph per line, coloured with ink and aligned (0 left, 1 centre,
// 2 right).
std::string PlainToRichText(std::string_view text, const Rgba& ink, uint8_t align);

}  // namespace pinwall
