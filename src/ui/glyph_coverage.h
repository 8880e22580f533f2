// Which characters the interface and board fonts are baked with, and the characters beyond them
// that texts on the board, in tab titles and in the note editor ask for. Those are baked later
// from whatever installed font has them, so that names and notes in any script read.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace pinwall {

// The ranges every text font is baked with: pairs of first and last code point, ended by 0.
const uint16_t* BakedTextRanges();
bool IsBaked(uint32_t codePoint);

// At most this many characters are baked beyond the ranges (into every interface size and every
// board font at 64 pixels), so that a board of rare text cannot grow the font atlas without end:
// enough for the names and notes of a board in any language.
inline constexpr size_t kMaxExtraGlyphs = 800;

struct GlyphWants {
    std::set<uint32_t> known;     // asked for before (baked since, or found in no font)
    std::vector<uint32_t> fresh;  // asked for since the fonts were last built, ascending
};

// Notes every character of the UTF-8 text that is not baked, not known yet and inside the basic
// plane (the atlas holds 16-bit characters). Control characters and broken bytes are skipped.
void WantGlyphs(GlyphWants& wants, std::string_view utf8);

// Whether the UTF-8 text holds any of the code points of an ascending list.
bool UsesAnyGlyph(std::string_view utf8, const std::vector<uint32_t>& sorted);

// The ranges of a sorted list of code points, merged where they touch, ended by 0.
std::vector<uint16_t> RangesOf(const std::vector<uint32_t>& sorted);

}  // namespace pinwall
