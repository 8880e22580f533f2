#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/big_endian.h"
#include "formats/pureref_values.h"

namespace pinwall {
namespace {

// Writes a type number, a zero byte and the given doubles. The count is not checked, so a case can
// pass eight of the nine matrix entries and get a value that ends early.
std::vector<uint8_t> TransformBytes(std::initializer_list<double> values, uint32_t type = 80) {
    BigWriter w;
    w.U32(type);
    w.U8(0);
    for (double v : values) w.Double(v);
    return w.out;
}

TEST(PureRefValues, TransformDecodingTakesTheSixUsedEntries) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool parses;
        PurTransform expected;
    };
    const Case cases[] = {
        {"full", TransformBytes({2, 3, 0, 4, 5, 0, 6, 7, 1}), true, {2, 3, 4, 5, 6, 7}},
        {"infinity and NaN read as 0",
         TransformBytes({inf, 1, 0, 1, std::nan(""), 0, 8, -inf, 1}),
         true,
         {0, 1, 1, 0, 8, 0}},
        {"ends early", TransformBytes({2, 3, 0, 4, 5, 0, 6, 7}), false, {}},
        {"wrong type", TransformBytes({2, 3, 0, 4, 5, 0, 6, 7, 1}, 22), false, {}},
        {"empty", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PurTransform> t = DecodeTransform(c.bytes);
        ASSERT_EQ(t.has_value(), c.parses);
        if (!t) continue;
        EXPECT_EQ(t->m11, c.expected.m11);
        EXPECT_EQ(t->m12, c.expected.m12);
        EXPECT_EQ(t->m21, c.expected.m21);
        EXPECT_EQ(t->m22, c.expected.m22);
        EXPECT_EQ(t->dx, c.expected.dx);
        EXPECT_EQ(t->dy, c.expected.dy);
    }
}

TEST(PureRefValues, ComposedTransformsApplyTheFirstThenTheSecond) {
    const PurTransform scale{2, 0, 0, 3, 10, 20};
    const PurTransform quarter{0, 1, -1, 0, 5, 0};  // a quarter turn, then moved
    // scale takes (1, 1) to (12, 23), and quarter takes that to (-23 + 5, 12) = (-18, 12). The
    // other order would give (18, 23), so swapped arguments are noticed.
    const PurPoint direct = Map(quarter, Map(scale, {1, 1}));
    const PurPoint composed = Map(Then(scale, quarter), {1, 1});
    EXPECT_DOUBLE_EQ(composed.x, direct.x);
    EXPECT_DOUBLE_EQ(composed.y, direct.y);
    EXPECT_TRUE(Invertible(scale));
    EXPECT_FALSE(Invertible({1, 2, 2, 4, 0, 0}));
    EXPECT_FALSE(Invertible({1e300, 0, 0, 1e300, 0, 0}));  // the determinant overflows
}

TEST(PureRefValues, ValuesSurviveTheirTextForm) {
    const PurTransform t{1.5, -0.25, 0.25, 1.5, -300.125, 12};
    const std::vector<uint8_t> bytes = EncodeTransform(t);
    const std::string text = TextFromBlob(bytes);
    EXPECT_EQ(BlobFromText(text), bytes);
    const std::optional<std::vector<PurPathElement>> path =
        DecodePath(BlobFromText(TextFromBlob(EncodeRectPath(-5, -6, 7, 8))));
    ASSERT_TRUE(path);
    ASSERT_EQ(path->size(), 5u);
    EXPECT_EQ((*path)[2].x, 7);
    EXPECT_EQ((*path)[2].y, 8);
    EXPECT_EQ((*path)[1].type, 1);
    const std::optional<PurPoint> size = DecodeSize(EncodeNoSize());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->x, -1);
}

TEST(PureRefValues, TextBlobsReadTwoByteSequencesAsLatin1) {
    struct Case {
        std::string text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"abc", {'a', 'b', 'c'}},
        {"\xC3\xBF\xC2\x80", {0xFF, 0x80}},
        {"a\xE2\x82\xAC", {'a', 0xE2, 0x82, 0xAC}},  // a three-byte sequence: byte for byte
        {"a\xC3", {'a', 0xC3}},                      // a lead byte at the very end
        {"\xC3"
         "a",
         {0xC3, 'a'}},  // a lead byte without its follower
    };
    for (const Case& c : cases) EXPECT_EQ(BlobFromText(c.text), c.bytes) << c.text;
}

TEST(PureRefValues, StrokeListsReadWhatIsWhole) {
    PurStroke a;
    a.colourModel = 1;
    a.c1 = 65535;
    a.width = 3;
    a.path = {{0, 0, 0}, {1, 10, 0}};
    PurStroke b = a;
    b.path = {{0, 5, 5}, {1, 6, 6}, {1, 7, 7}};
    const std::vector<uint8_t> whole = EncodeStrokeList({a, b});
    std::optional<std::vector<PurStroke>> read = DecodeStrokeList(whole);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[1].path.size(), 3u);
    EXPECT_EQ((*read)[0].width, 3);
    // Cut inside the second stroke: the first one stays.
    read = DecodeStrokeList(std::span(whole).first(whole.size() - 10));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 1u);
    EXPECT_FALSE(DecodeStrokeList(EncodeRectPath(0, 0, 1, 1)));  // another user type
    // A path claiming more elements than its bytes hold.
    std::vector<uint8_t> claim = EncodeRectPath(0, 0, 1, 1);
    // This is the low byte of the big-endian element count, raised from 5 to 255. A path is
    // refused as a whole, while a stroke list keeps the strokes before the damage.
    claim[4 + 1 + 4 + 13 + 3] = 0xFF;
    EXPECT_FALSE(DecodePath(claim));
}

TEST(PureRefValues, Colours) {
    struct Case {
        const char* text;
        std::optional<Rgba> colour;
    };
    const Case cases[] = {
        {"#ff8000", Rgba{1, 128 / 255.0f, 0, 1}},
        {"#80FF0000", Rgba{1, 0, 0, 128 / 255.0f}},
        {"#ff80", std::nullopt},
        {"ff8000", std::nullopt},
        {"#gg8000", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Rgba> parsed = ParseColourText(c.text);
        ASSERT_EQ(parsed.has_value(), c.colour.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *c.colour);
        }
    }
    // Alpha comes first and channels are rounded: 0.25 * 255 = 63.75 becomes 64, hex 40, and 127.5
    // becomes 128, hex 80. Channels outside 0 to 1 are clamped.
    EXPECT_EQ(ColourText({1, 0.5f, 0, 0.25f}), "#40ff8000");
    EXPECT_EQ(ColourText({2, -1, 0, 1}), "#ffff0000");

    PurStroke s;
    s.alpha = 65535;
    s.colourModel = 2;  // HSV: hue 2 sixths (green), full saturation and value
    // The hue is in hundredths of a degree, so 12000 is 120 of 360 degrees.
    s.c1 = 12000;
    s.c2 = 65535;
    s.c3 = 65535;
    EXPECT_EQ(StrokeColour(s), (Rgba{0, 1, 0, 1}));
    s.c1 = 65535;  // no hue: red
    EXPECT_EQ(StrokeColour(s), (Rgba{1, 0, 0, 1}));
    s.colourModel = 9;
    EXPECT_EQ(StrokeColour(s), (Rgba{1, 1, 1, 1}));
}

}  // namespace
}  // namespace pinwall
