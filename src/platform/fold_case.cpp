// Case folding of Latin and Cyrillic capitals for path comparison and search.
#include "platform/files.h"

namespace pinwall {
namespace {

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c <= 0xFFFF) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        // The lenient decoder yields at most 21 bits (3 + 3 * 6), which four bytes always hold.
        out += char(0xF0 | ((c >> 18) & 0x07));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

uint32_t Lower(uint32_t c) {
    if (c >= 0x41 && c <= 0x5A) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    // This block lies 0x50 below its small letters, unlike the main alphabet at 0x20: U+0401
    // becomes U+0451.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x490) return 0x491;
    return c;
}

}  // namespace

uint32_t NextCodePointLenient(std::string_view text, size_t& i) {
    // The caller must ensure i < text.size(); at least one byte is consumed, so loops over the
    // text always advance.
    const uint8_t lead = uint8_t(text[i++]);
    uint32_t c = lead;
    int following = 0;
    if (lead >= 0xF0) {
        c = lead & 0x07;
        following = 3;
    } else if (lead >= 0xE0) {
        c = lead & 0x0F;
        following = 2;
    } else if (lead >= 0xC0) {
        c = lead & 0x1F;
        following = 1;
    }
    // A sequence cut off by the end of the text gives a value from the bytes present. D0 81
    // decodes as (0x10 << 6) | 0x01 = 0x401.
    for (; following > 0 && i < text.size(); --following) c = (c << 6) | (uint8_t(text[i++]) & 0x3F);
    return c;
}

std::string FoldCase(std::string_view text) {
    std::string out;
    // Only a first estimate: a stray byte such as 0x80 is re-encoded as two bytes, so the result
    // can be longer than the input.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) AppendUtf8(out, Lower(NextCodePointLenient(text, i)));
    return out;
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // text[end] is the first byte dropped; if it continues a character, the cut would split it.
    // For 61 C3 A9 cut to 2 bytes, end steps from 2 to 1 and only 61 remains.
    for (int back = 0; back < 3 && end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80; ++back) --end;
    if ((uint8_t(text[end]) & 0xC0) == 0x80) end = maxBytes;
    return text.substr(0, end);
}

}  // namespace pinwall
