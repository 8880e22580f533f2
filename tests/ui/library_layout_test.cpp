#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "library/library.h"
#include "ui/library_layout.h"

namespace pinwall {
namespace {

TEST(LibraryLayout, CardsFillTheAreaAndListRowsTakeItsWidth) {
    const LibraryGridLayout cards = LayOutLibraryGrid(0, 1000, 230, 1);
    EXPECT_EQ(cards.columns, 4);
    EXPECT_FLOAT_EQ(cards.width, (1000 - 42) / 4.0f);
    EXPECT_FLOAT_EQ(cards.pictureHeight, 0.625f * cards.width);
    EXPECT_FLOAT_EQ(cards.height, cards.pictureHeight + 64);
    // Doubled scale: the same board area in window units holds half as many.
    EXPECT_EQ(LayOutLibraryGrid(0, 1000, 230, 2).columns, 2);
    // Narrower than one card: still one column.
    EXPECT_EQ(LayOutLibraryGrid(0, 50, 300, 1).columns, 1);

    const LibraryGridLayout list = LayOutLibraryGrid(1, 800, 230, 1);
    EXPECT_EQ(list.columns, 1);
    EXPECT_FLOAT_EQ(list.width, 800);
    EXPECT_FLOAT_EQ(list.pictureHeight, 60);  // round(230 x 0.26)
    EXPECT_FLOAT_EQ(list.height, 72);
    // Views outside 0..1 are drawn as the nearer one.
    EXPECT_EQ(LayOutLibraryGrid(7, 800, 230, 1).columns, 1);
    EXPECT_EQ(LayOutLibraryGrid(-3, 1000, 230, 1).columns, 4);
}

// Of 200,000 boards only those whose rows meet the visible span are drawn.
TEST(LibraryLayout, OnlyTheEntriesOnScreenAreDrawn) {
    const LibraryGridLayout cards = LayOutLibraryGrid(0, 1000, 230, 1);  // 4 columns
    const float pitch = LibraryRowPitch(cards, 0);
    EXPECT_FLOAT_EQ(pitch, cards.height + 21);
    LibraryVisibleRange r = VisibleLibraryEntries(cards, 0, 200000, 0, 780);
    EXPECT_EQ(r.first, 0u);
    EXPECT_EQ(r.last, 4u * (size_t(780 / pitch) + 1));
    // Scrolled so that the span starts inside row 1000's gap: row 1000 is the first shown.
    r = VisibleLibraryEntries(cards, 0, 200000, pitch * 1000 - 1, pitch * 1000 + 10);
    EXPECT_EQ(r.first, 4000u);
    EXPECT_EQ(r.last, 4004u);
    r = VisibleLibraryEntries(cards, 0, 200000, pitch * 1000 - 22, pitch * 1000 + 10);
    EXPECT_EQ(r.first, 3996u);  // the span still meets the bottom of row 999
    // Past the end, and a partial last row.
    EXPECT_EQ(VisibleLibraryEntries(cards, 0, 10, pitch * 50, pitch * 60).first, 10u);
    EXPECT_EQ(VisibleLibraryEntries(cards, 0, 10, 0, pitch * 60).last, 10u);
    const LibraryGridLayout list = LayOutLibraryGrid(1, 800, 230, 1);
    r = VisibleLibraryEntries(list, 1, 200000, 0, 700);
    EXPECT_EQ(r.last, size_t(700 / LibraryRowPitch(list, 1)) + 1);
    EXPECT_EQ(VisibleLibraryEntries(list, 1, 0, 0, 700).last, 0u);
}

TEST(LibraryLayout, CtrlWheelKeepsThePreviewSizeInRange) {
    EXPECT_NEAR(WheelLibraryThumb(200, 1), 224, 1e-3f);
    EXPECT_FLOAT_EQ(WheelLibraryThumb(290, 3), 300);
    EXPECT_FLOAT_EQ(WheelLibraryThumb(125, -5), 120);
    EXPECT_FLOAT_EQ(WheelLibraryThumb(200, 1e9f), 300);
}

// The rule as stated, one round per byte: the reference the fast shortening must match.
std::string ShortenByRounds(std::string text, float limit, const std::function<float(const std::string&)>& width) {
    while (text.size() > 4 && width(text) > limit) text = text.substr(0, text.size() - 4) + "...";
    return text;
}

TEST(LibraryLayout, ShorteningMatchesTheRoundsForEveryLengthAndLimit) {
    // Glyphs of uneven widths (a wide "W", narrow dots and "i"s).
    const auto width = [](const std::string& t) {
        float w = 0;
        for (char ch : t) w += ch == 'W' ? 17 : ch == '.' || ch == 'i' ? 3 : 8;
        return w;
    };
    std::string text;
    for (int n = 0; n < 300; ++n) {
        text += "Wia b"[n % 5];
        for (float limit : {0.0f, 5.0f, 30.0f, 31.0f, 100.0f, 333.0f, 1000.0f, 5000.0f})
            ASSERT_EQ(ShortenToWidth(text, limit, width), ShortenByRounds(text, limit, width)) << n << " " << limit;
    }
}

// A title of 1 MB (what an index may hold) is shortened by measuring a few prefixes about as long
// as what fits, not the whole title once per byte removed.
TEST(LibraryLayout, ShorteningAHugeTitleMeasuresOnlyAroundWhatFits) {
    size_t calls = 0, measured = 0;
    const auto width = [&](const std::string& t) {
        ++calls;
        measured += t.size();
        return static_cast<float>(t.size()) * 7;
    };
    for (size_t size : {size_t(2000), size_t(1) << 20}) {
        calls = measured = 0;
        const std::string shown = ShortenToWidth(std::string(size, 'x'), 220, width);
        EXPECT_EQ(shown, std::string(28, 'x') + "...") << size;  // 31 x 7 = 217
        EXPECT_LE(calls, 20u) << size;
        EXPECT_LE(measured, 2000u) << size;
    }
}

TEST(LibraryLayout, TextsShortenWithDotsAndDetailsReadAsACard) {
    const auto width = [](const std::string& t) { return static_cast<float>(t.size()) * 10; };
    EXPECT_EQ(ShortenToWidth("Short", 100, width), "Short");
    EXPECT_EQ(ShortenToWidth("Character sheets", 100, width), "Charact...");
    EXPECT_EQ(ShortenToWidth("abcdefgh", 5, width), "a...");
    EXPECT_EQ(ShortenToWidth("Two\nlines", 100, width), "Two lines") << "a card line stays one line";

    LibraryEntry e;
    e.opened = 1000;
    e.items = 1;
    e.author = "Mia";
    EXPECT_EQ(LibraryDetails(e, 1030), "just now   \xC2\xB7   1 item   \xC2\xB7   Mia");
    e.items = 0;
    e.author.clear();
    EXPECT_EQ(LibraryDetails(e, 1000 + 61), "1 min ago");
    e.opened = 0;
    e.items = 12;
    EXPECT_EQ(LibraryDetails(e, 5000), "not opened yet   \xC2\xB7   12 items");
    e.missing = true;
    EXPECT_EQ(LibraryDetails(e, 5000), "File not found");
}

}  // namespace
}  // namespace pinwall
