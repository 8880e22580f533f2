#include <gtest/gtest.h>

#include "library/library.h"
#include "ui/library_layout.h"

namespace pinwall {
namespace {

TEST(LibraryLayout, CardsFillTheAreaAndListRowsTakeItsWidth) {
    const LibraryGridLayout cards = LayOutLibraryGrid(0, 1000, 230, 1);
    EXPECT_EQ(cards.columns, 4);
    // The 42 is three gaps of 14 between four columns. Four cards of 230 need 920 + 42 = 962 and
    // fit; a fifth would not. The leftover width widens the cards to 239.5.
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

TEST(LibraryLayout, CtrlWheelKeepsThePreviewSizeInRange) {
    EXPECT_NEAR(WheelLibraryThumb(200, 1), 224, 1e-3f);
    // Sizes are held between 120 and 300, even for an absurd number of wheel steps.
    EXPECT_FLOAT_EQ(WheelLibraryThumb(290, 3), 300);
    EXPECT_FLOAT_EQ(WheelLibraryThumb(125, -5), 120);
    EXPECT_FLOAT_EQ(WheelLibraryThumb(200, 1e9f), 300);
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
