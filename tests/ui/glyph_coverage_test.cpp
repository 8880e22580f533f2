#include "ui/glyph_coverage.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(GlyphCoverage, OnlyCharactersBeyondTheBakedRangesAreAskedForOnce) {
    GlyphWants wants;
    WantGlyphs(wants, "Caf\xC3\xA9 \xD0\x96");  // Latin-1 and Cyrillic are baked
    EXPECT_TRUE(wants.fresh.empty());
    WantGlyphs(wants, "\xE6\x97\xA5\xE6\x9C\xAC \xCE\xB1 \xE6\x97\xA5");  // 日本 α 日
    // The list comes out in code point order, not text order: the alpha stands after the first two
    // characters in the text but leads here.
    EXPECT_EQ(wants.fresh, (std::vector<uint32_t>{0x03B1, 0x65E5, 0x672C}));
    wants.fresh.clear();
    WantGlyphs(wants, "\xE6\x97\xA5");
    EXPECT_TRUE(wants.fresh.empty()) << "asked for before";
    // Broken bytes, characters outside the basic plane and private-use ones are passed over.
    WantGlyphs(wants, "\xE6\x97 \xF0\x9F\x98\x80 \xEE\x80\x80 \xC0\xAF \xFF");
    EXPECT_TRUE(wants.fresh.empty());
}

TEST(GlyphCoverage, ATextUsesAGlyphOfTheListOnlyWhenItHoldsThatCharacter) {
    const std::vector<uint32_t> baked{0x4E2D, 0x65E5, 0x672C};  // 中 日 本
    EXPECT_TRUE(UsesAnyGlyph("Notes \xE6\x97\xA5\n", baked));
    EXPECT_TRUE(UsesAnyGlyph("\xE4\xB8\xAD", baked));
    EXPECT_FALSE(UsesAnyGlyph("\xE8\xAA\x9E Caf\xC3\xA9", baked)) << "語 is not in the list";
    EXPECT_FALSE(UsesAnyGlyph("\xE6\x97", baked)) << "a broken sequence is no character";
    EXPECT_FALSE(UsesAnyGlyph("\xE6\x97\xA5", {}));
}

TEST(GlyphCoverage, TheNumberOfExtraCharactersIsBounded) {
    GlyphWants wants;
    std::string text;
    // Each code point is written as three UTF-8 bytes, 0x4E00 becoming E4 B8 80. Fifty more than
    // the limit are offered, so the bound must cut in.
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + kMaxExtraGlyphs + 50; ++cp) {
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    }
    WantGlyphs(wants, text);
    EXPECT_EQ(wants.fresh.size(), kMaxExtraGlyphs);
}

TEST(GlyphCoverage, RangesJoinNeighboursAndEndWithZero) {
    // Ranges are inclusive pairs, so a lone character appears as both ends.
    EXPECT_EQ(RangesOf({0x3041, 0x3042, 0x3043, 0x4E00, 0x4E02}),
              (std::vector<uint16_t>{0x3041, 0x3043, 0x4E00, 0x4E00, 0x4E02, 0x4E02, 0}));
    EXPECT_EQ(RangesOf({}), (std::vector<uint16_t>{0}));
}

}  // namespace
}  // namespace pinwall
