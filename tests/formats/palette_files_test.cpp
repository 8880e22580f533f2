// Palette files: each format is read back by a small reader of its own, written here from the
// public format descriptions, and must give the colours and names that went in.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "formats/palette_files.h"

namespace pinwall {
namespace {

// A double holds 16-bit counts, 8-bit values and floats exactly, so the tests can compare channels
// with EXPECT_EQ instead of a tolerance.
struct ReadColour {
    double r = 0, g = 0, b = 0;  // as the file holds them: 16-bit, 8-bit or float
    std::string name;
};

// A reader sets ok in its last step, so an early return means failure even when name and colours
// are already partly filled.
struct ReadPalette {
    bool ok = false;
    std::string name;
    std::vector<ReadColour> colours;
};

// Big-endian cursor over a byte vector that records running past the end.
struct Cursor {
    // A reference, not a copy: the bytes must outlive the cursor.
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool ok = true;
    // Puts n bytes together with the first one highest, so 01 02 gives 0x0102; n may be at most 4.
    // Running out returns 0 and clears ok for good, with the position left at the end, so later
    // reads fail too and callers can check ok once per round.
    uint32_t Read(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (at >= bytes.size()) {
                ok = false;
                return 0;
            }
            v = (v << 8) | bytes[at++];
        }
        return v;
    }
    uint32_t U16() { return Read(2); }
    uint32_t U32() { return Read(4); }
    float F32() {
        const uint32_t bits = U32();
        float f;
        // Read has already put the bits in host order, so copying them gives the float on any
        // machine: 0x3F800000 becomes 1.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // UTF-16 code units (ASCII and two-byte UTF-8 only, enough for these tests).
    std::string Utf16(size_t units) {
        std::string s;
        for (size_t i = 0; i < units; ++i) {
            // Each unit is decoded alone, so half of a surrogate pair becomes '?'. For é (0xE9)
            // the two bytes are 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            const uint32_t c = U16();
            if (c < 0x80) {
                s += char(c);
            } else if (c < 0x800) {
                s += char(0xC0 | (c >> 6));
                s += char(0x80 | (c & 0x3F));
            } else {
                s += '?';
            }
        }
        return s;
    }
};

// Reads two sections in turn: version 1 with bare colours, then version 2 with the same colours
// and their names. The result is filled from the second, after each colour has been checked
// against the first.
ReadPalette ReadAco(const std::vector<uint8_t>& bytes) {
    ReadPalette p;
    Cursor c{bytes};
    if (c.U16() != 1) return p;
    const uint32_t n1 = c.U16();
    std::vector<ReadColour> first;
    for (uint32_t i = 0; i < n1 && c.ok; ++i) {
        if (c.U16() != 0) return p;  // RGB space
        // Braces evaluate their values from left to right, so the three reads follow the file's
        // order; function arguments would not promise that.
        ReadColour rc{double(c.U16()), double(c.U16()), double(c.U16()), ""};
        // Every colour has four channel words and RGB uses three; the fourth is read to stay in
        // step.
        c.U16();
        first.push_back(rc);
    }
    // A first section that was cut short also stops here, because reads past the end return 0.
    // From this point first holds n1 entries and first[i] is in range.
    if (c.U16() != 2 || c.U16() != n1) return p;
    for (uint32_t i = 0; i < n1 && c.ok; ++i) {
        if (c.U16() != 0) return p;
        ReadColour rc{double(c.U16()), double(c.U16()), double(c.U16()), ""};
        c.U16();
        // The count includes the closing zero: "#FF0000" is stored as 8 units, of which 7 are the
        // name and the last is checked below.
        const uint32_t units = c.U32();
        if (units == 0) return p;
        rc.name = c.Utf16(units - 1);
        if (c.U16() != 0) return p;
        if (rc.r != first[i].r || rc.g != first[i].g || rc.b != first[i].b) return p;
        p.colours.push_back(rc);
    }
    // Bytes left over after the last colour count as failure too.
    p.ok = c.ok && c.at == bytes.size();
    return p;
}

// Reads a flat list of blocks: group start, colour or group end. The group's name becomes the
// palette's name, and any other block type fails the read.
ReadPalette ReadAse(const std::vector<uint8_t>& bytes) {
    ReadPalette p;
    Cursor c{bytes};
    if (c.Read(4) != 0x41534546 || c.U16() != 1 || c.U16() != 0) return p;
    const uint32_t blocks = c.U32();
    int depth = 0;
    for (uint32_t b = 0; b < blocks && c.ok; ++b) {
        const uint32_t type = c.U16();
        const uint32_t length = c.U32();
        // Taken after the type and length fields, so length covers the body alone. A colour named
        // "#FF0000" has 2 + 16 + 4 + 12 + 2 = 36 bytes.
        const size_t end = c.at + length;
        if (type == 0xC001) {
            const uint32_t units = c.U16();
            p.name = c.Utf16(units - 1);
            if (c.U16() != 0) return p;
            ++depth;
        } else if (type == 0xC002) {
            --depth;
        } else if (type == 0x0001) {
            const uint32_t units = c.U16();
            ReadColour rc;
            rc.name = c.Utf16(units - 1);
            if (c.U16() != 0 || c.Read(4) != 0x52474220) return p;  // "RGB "
            rc.r = c.F32();
            rc.g = c.F32();
            rc.b = c.F32();
            c.U16();  // colour type
            p.colours.push_back(rc);
        } else {
            return p;
        }
        if (c.at != end) return p;  // every block says its own length
    }
    p.ok = c.ok && depth == 0 && c.at == bytes.size();
    return p;
}

ReadPalette ReadGpl(const std::string& text) {
    ReadPalette p;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "GIMP Palette") return p;
    while (std::getline(in, line)) {
        if (line.rfind("Name: ", 0) == 0) {
            p.name = line.substr(6);
            continue;
        }
        if (line.rfind("Columns:", 0) == 0 || line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int r = -1, g = -1, b = -1;
        // A line that is not a header, comment or blank must start with three numbers. A palette
        // name that kept its line break would leave its second half here and fail the read.
        if (!(fields >> r >> g >> b)) return p;
        if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return p;
        ReadColour rc{double(r), double(g), double(b), ""};
        // Skips the tab or spaces before the name, then takes the rest of the line, so a name may
        // contain spaces.
        std::getline(fields >> std::ws, rc.name);
        p.colours.push_back(rc);
    }
    // getline accepts a last line without a line break, so the ending is checked on the text
    // itself.
    p.ok = !text.empty() && text.back() == '\n';
    return p;
}

const std::vector<Rgba> kColours = {
    {1, 0, 0, 1},           // pure red
    {0.2f, 0.4f, 0.6f, 1},  // 51, 102, 153
    {0.5f, 0.5f, 0.5f, 1},  // 127.5 rounds up to 128
    {1.5f, -0.25f, 0, 1},   // out of range: clamped except in .ase
    {0, 0, 0, 0.3f},        // alpha is not written
};
// Matches kColours by index and must stay the same length, since the tests index it up to
// kColours.size(). The encoders also use these codes as colour names.
const char* kHex[] = {"#FF0000", "#336699", "#808080", "#FF0000", "#000000"};

TEST(PaletteFiles, HexCodesClampAndRoundHalfAway) {
    for (size_t i = 0; i < kColours.size(); ++i) EXPECT_EQ(ColourHex(kColours[i]), kHex[i]) << i;
    // NaN becomes 00; 0.998 * 255 = 254.49 rounds down to FE; 0.002 * 255 = 0.51 rounds up to 01.
    EXPECT_EQ(ColourHex({std::nanf(""), 0.998f, 0.002f, 1}), "#00FE01");
}

TEST(PaletteFiles, AcoReadsBackTheColoursAndTheirNames) {
    const auto bytes = EncodeAco(kColours);
    ASSERT_TRUE(bytes);
    const ReadPalette p = ReadAco(*bytes);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.colours.size(), kColours.size());
    const double expected[][3] = {
        {65535, 0, 0}, {13107, 26214, 39321}, {32768, 32768, 32768}, {65535, 0, 0}, {0, 0, 0}};
    for (size_t i = 0; i < kColours.size(); ++i) {
        EXPECT_EQ(p.colours[i].r, expected[i][0]) << i;
        EXPECT_EQ(p.colours[i].g, expected[i][1]) << i;
        EXPECT_EQ(p.colours[i].b, expected[i][2]) << i;
        EXPECT_EQ(p.colours[i].name, kHex[i]) << i;
    }
}

TEST(PaletteFiles, OneRedColourHasTheDocumentedSizes) {
    const std::vector<Rgba> red = {{1, 0, 0, 1}};
    const auto aco = EncodeAco(red);
    ASSERT_TRUE(aco);
    EXPECT_EQ(aco->size(), 48u);
    const std::vector<uint8_t> ase = EncodeAse(red, "x");
    // Signature, version, block count; the group start (6 + 6); the colour block (6 + 36); the end (6).
    EXPECT_EQ(ase.size(), 12u + 12u + 42u + 6u);
    EXPECT_EQ(ase[11], 3);       // three blocks
    EXPECT_EQ(ase[24 + 5], 36);  // the colour block's length
    EXPECT_EQ(EncodeGpl(red, "x").substr(34), "255   0   0\t#FF0000\n");
}

TEST(PaletteFiles, AcoRefusesMoreColoursThanItsCountsHold) {
    const std::vector<Rgba> most(kMaxAcoColours, Rgba{0, 1, 0, 1});
    const auto full = EncodeAco(most);
    ASSERT_TRUE(full);
    EXPECT_EQ(ReadAco(*full).colours.size(), kMaxAcoColours);
    std::vector<Rgba> tooMany = most;
    tooMany.push_back({1, 1, 1, 1});
    EXPECT_FALSE(EncodeAco(tooMany));
    // Format 0 fails on the same list as EncodeAco, while format 2 takes it, so the limit belongs
    // to the format and not to EncodePalette.
    EXPECT_FALSE(EncodePalette(tooMany, 0, "big"));
    EXPECT_TRUE(EncodePalette(tooMany, 2, "big"));
}

TEST(PaletteFiles, AseKeepsUnclampedFloatsAndTheName) {
    const ReadPalette p = ReadAse(EncodeAse(kColours, "Sunset été"));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.name, "Sunset été");
    ASSERT_EQ(p.colours.size(), kColours.size());
    for (size_t i = 0; i < kColours.size(); ++i) {
        EXPECT_EQ(p.colours[i].r, kColours[i].r) << i;
        EXPECT_EQ(p.colours[i].g, kColours[i].g) << i;
        EXPECT_EQ(p.colours[i].b, kColours[i].b) << i;
        EXPECT_EQ(p.colours[i].name, kHex[i]) << i;
    }
    EXPECT_EQ(ReadAse(EncodeAse(kColours, "")).name, "Pinwall");
    // Characters above U+FFFF are dropped from the 16-bit name.
    EXPECT_EQ(ReadAse(EncodeAse({},
                                "a\xF0\x9F\x8E\xA8"
                                "b"))
                  .name,
              "ab");
}

TEST(PaletteFiles, GplReadsBackAndANameWithLineBreaksStaysOnItsLine) {
    const std::string text = EncodeGpl(kColours, "Two\nlines\r\nname");
    const ReadPalette p = ReadGpl(text);
    ASSERT_TRUE(p.ok);
    // Each line break character becomes one space, so \r\n leaves two.
    EXPECT_EQ(p.name, "Two lines  name");
    ASSERT_EQ(p.colours.size(), kColours.size());
    const double expected[][3] = {{255, 0, 0}, {51, 102, 153}, {128, 128, 128}, {255, 0, 0}, {0, 0, 0}};
    for (size_t i = 0; i < kColours.size(); ++i) {
        EXPECT_EQ(p.colours[i].r, expected[i][0]) << i;
        EXPECT_EQ(p.colours[i].g, expected[i][1]) << i;
        EXPECT_EQ(p.colours[i].b, expected[i][2]) << i;
        EXPECT_EQ(p.colours[i].name, kHex[i]) << i;
    }
    EXPECT_EQ(ReadGpl(EncodeGpl({}, "")).name, "Pinwall");
}

TEST(PaletteFiles, LenientUtf16MatchesTheCaseFoldingDecoder) {
    // A stray continuation byte stands for itself; a cut-off sequence keeps the bits it has.
    EXPECT_EQ(Utf16Lenient("a\x80"
                           "b"),
              std::u16string(u"a\u0080b"));
    EXPECT_EQ(Utf16Lenient("\xC3"), std::u16string(u"\u0003"));
    EXPECT_EQ(Utf16Lenient("\xE2\x82\xAC"), std::u16string(u"\u20AC"));
}

}  // namespace
}  // namespace pinwall
