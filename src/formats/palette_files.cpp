#include "formats/palette_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "formats/big_endian.h"
#include "platform/files.h"

namespace pinwall {
namespace {

// Big-endian writing, as both binary palette formats want it.
struct BigEndian : BigWriter {
    // Sends the float's bit pattern through U32, which gives it the same byte order as the
    // integers.
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void Units(const std::u16string& s) {
        for (char16_t c : s) U16(c);
    }
    void Ascii(const char* s) { Bytes(s, std::strlen(s)); }
};

// clamp(c, 0, 1) × scale, rounded half away from zero; not-a-number counts as 0.
uint32_t Scaled(float c, float scale) {
    // Written as a negated comparison because not-a-number fails c > 0 too. For the rest, 0.5 at
    // scale 255 is 127.5 and becomes 128.
    if (!(c > 0)) return 0;
    return static_cast<uint32_t>(std::lround(std::min(c, 1.0f) * scale));
}

std::u16string HexUnits(const Rgba& c) { return Utf16Lenient(ColourHex(c)); }

// Five 16-bit words, 10 bytes, with the channels in the middle three. Both sections of the file
// use it.
void AcoColour(BigEndian& w, const Rgba& c) {
    w.U16(0);
    w.U16(Scaled(c.r, 65535));
    w.U16(Scaled(c.g, 65535));
    w.U16(Scaled(c.b, 65535));
    w.U16(0);
}

}  // namespace

std::u16string Utf16Lenient(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        if (const uint32_t c = NextCodePointLenient(text, i); c <= 0xFFFF) out += char16_t(c);
    return out;
}

std::string ColourHex(const Rgba& c) {
    // Room for '#', six digits and the terminator. Scaled returns at most 255 here, so each
    // channel takes exactly two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", Scaled(c.r, 255), Scaled(c.g, 255), Scaled(c.b, 255));
    return text;
}

std::optional<std::vector<uint8_t>> EncodeAco(const std::vector<Rgba>& colours) {
    if (colours.size() > kMaxAcoColours) return std::nullopt;
    const uint32_t count = static_cast<uint32_t>(colours.size());
    BigEndian w;
    w.U16(1);
    w.U16(count);
    for (const Rgba& c : colours) AcoColour(w, c);
    w.U16(2);
    w.U16(count);
    for (const Rgba& c : colours) {
        AcoColour(w, c);
        const std::u16string name = HexUnits(c);
        // The count includes the closing zero: "#RRGGBB" has 7 units, so 8 is written.
        w.U32(static_cast<uint32_t>(name.size() + 1));
        w.Units(name);
        w.U16(0);
    }
    return std::move(w.out);
}

std::vector<uint8_t> EncodeAse(const std::vector<Rgba>& colours, std::string_view name) {
    std::u16string group = Utf16Lenient(name.empty() ? std::string_view("Pinwall") : name);
    // The name's length is counted in 16 bits, its terminator included.
    if (group.size() > 0xFFFE) group.resize(0xFFFE);
    BigEndian w;
    w.Ascii("ASEF");
    w.U16(1);
    w.U16(0);
    // The blocks that open and close the group are counted along with the colours.
    w.U32(static_cast<uint32_t>(colours.size() + 2));
    w.U16(0xC001);
    // Two bytes per unit, plus the length word and the terminator: 18 for a name of 7 units.
    w.U32(static_cast<uint32_t>(2 * group.size() + 4));
    w.U16(static_cast<uint32_t>(group.size() + 1));
    w.Units(group);
    w.U16(0);
    for (const Rgba& c : colours) {
        const std::u16string hex = HexUnits(c);
        w.U16(0x0001);
        // For the 7 units of a HEX code this is 36: length word 2, units 14, terminator 2, "RGB "
        // 4, three floats 12 and the last word 2.
        w.U32(static_cast<uint32_t>(2 * hex.size() + 22));
        w.U16(static_cast<uint32_t>(hex.size() + 1));
        w.Units(hex);
        w.U16(0);
        w.Ascii("RGB ");
        w.F32(c.r);
        w.F32(c.g);
        w.F32(c.b);
        w.U16(2);
    }
    w.U16(0xC002);
    w.U32(0);
    return std::move(w.out);
}

std::string EncodeGpl(const std::vector<Rgba>& colours, std::string_view name) {
    std::string title(name.empty() ? std::string_view("Pinwall") : name);
    std::replace(title.begin(), title.end(), '\n', ' ');
    std::replace(title.begin(), title.end(), '\r', ' ');
    std::string out = "GIMP Palette\nName: " + title + "\nColumns: 8\n#\n";
    for (const Rgba& c : colours) {
        char line[32];
        std::snprintf(line, sizeof line, "%3u %3u %3u\t", Scaled(c.r, 255), Scaled(c.g, 255), Scaled(c.b, 255));
        out += line;
        out += ColourHex(c);
        out += '\n';
    }
    return out;
}

std::optional<std::vector<uint8_t>> EncodePalette(const std::vector<Rgba>& colours, int format, std::string_view name) {
    switch (format) {
        case 0:
            return EncodeAco(colours);
        case 1:
            return EncodeAse(colours, name);
        case 2: {
            const std::string text = EncodeGpl(colours, name);
            return std::vector<uint8_t>(text.begin(), text.end());
        }
        default:
            return std::nullopt;
    }
}

}  // namespace pinwall
