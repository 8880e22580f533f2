#include "ui/glyph_coverage.h"

#include <algorithm>

namespace pinwall {
namespace {

constexpr uint16_t kTextRanges[] = {
    0x0020, 0x024F,  // Basic Latin, Latin-1, Latin Extended-A and -B
    0x0400, 0x04FF,  // Cyrillic
    0x2000, 0x206F,  // General Punctuation
    0x20AC, 0x20AC,  // euro sign
    0x2190, 0x21FF,  // Arrows
    0,
};

// The next code point of the text from i on, advancing i; 0xFFFFFFFF for a broken sequence.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    // Needs i < s.size(). The euro sign, E2 82 AC, has two extra bytes: the mask 0x0F leaves 2,
    // then 0x82, then 0x20AC. After a broken sequence i rests on the offending byte, which is read
    // next as a start.
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (extra < 0) return 0xFFFFFFFF;
    uint32_t cp = b & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

const uint16_t* BakedTextRanges() { return kTextRanges; }

bool IsBaked(uint32_t cp) {
    for (const uint16_t* r = kTextRanges; r[0] != 0; r += 2)
        if (cp >= r[0] && cp <= r[1]) return true;
    return false;
}

void WantGlyphs(GlyphWants& wants, std::string_view utf8) {
    bool added = false;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = NextCodePoint(utf8, i);
        if (cp < 0x20 || cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xE000 && cp <= 0xF8FF) || IsBaked(cp))
            continue;
        if (wants.known.size() >= kMaxExtraGlyphs) break;
        if (wants.known.insert(cp).second) {
            wants.fresh.push_back(cp);
            added = true;
        }
    }
    if (added) std::sort(wants.fresh.begin(), wants.fresh.end());
}

bool UsesAnyGlyph(std::string_view utf8, const std::vector<uint32_t>& sorted) {
    if (sorted.empty()) return false;
    for (size_t i = 0; i < utf8.size();)
        if (std::binary_search(sorted.begin(), sorted.end(), NextCodePoint(utf8, i))) return true;
    return false;
}

std::vector<uint16_t> RangesOf(const std::vector<uint32_t>& sorted) {
    std::vector<uint16_t> ranges;
    for (uint32_t cp : sorted) {
        if (cp == 0 || cp > 0xFFFF) continue;
        // Extends the last pair when cp touches it, so the input must ascend: 0x3042, 0x3043,
        // 0x3050 become 0x3042-0x3043 and 0x3050-0x3050.
        if (!ranges.empty() && cp <= static_cast<uint32_t>(ranges.back()) + 1) {
            ranges.back() = static_cast<uint16_t>(std::max<uint32_t>(ranges.back(), cp));
        } else {
            ranges.push_back(static_cast<uint16_t>(cp));
            ranges.push_back(static_cast<uint16_t>(cp));
        }
    }
    ranges.push_back(0);
    return ranges;
}

}  // namespace pinwall
