// Resetting the settings applies them at once: notes written in the board font are sized again
// when the reset changes that font.
#include <gtest/gtest.h>

#include "app/app.h"
#include "board/item.h"

namespace pinwall {
namespace {

TEST(SettingsReset, NotesInTheBoardFontAreSizedAgainAroundTheirCentre) {
    App app;
    app.settings.noteFont = "Caveat";
    app.settings.authorName = "Mia";
    Item inBoardFont = MakeNote("a note", {100, 50}, 18);
    inBoardFont.w = 999;  // sized for the old font
    inBoardFont.h = 333;
    Item ownFont = MakeNote("its own", {-300, 0}, 18);
    ownFont.font = "Caveat";
    ownFont.w = 777;
    const float cx = inBoardFont.x + 999 / 2.0f, cy = inBoardFont.y + 333 / 2.0f;
    const uint64_t a = app.Active().board.Add(inBoardFont)->id;
    const uint64_t b = app.Active().board.Add(ownFont)->id;

    app.ResetSettingsToDefaults();
    EXPECT_EQ(app.settings.noteFont, Settings{}.noteFont);
    EXPECT_EQ(app.settings.authorName, "Mia");
    const Item& resized = *app.Active().board.Find(a);
    EXPECT_NE(resized.w, 999);
    EXPECT_NEAR(resized.x + resized.w / 2, cx, 0.01) << "the centre stays";
    EXPECT_NEAR(resized.y + resized.h / 2, cy, 0.01);
    EXPECT_EQ(app.Active().board.Find(b)->w, 777) << "a note with a font of its own keeps its size";

    // A reset that leaves the board font as it is leaves every note alone.
    app.Active().board.Find(a)->w = 555;
    app.ResetSettingsToDefaults();
    EXPECT_EQ(app.Active().board.Find(a)->w, 555);
}

}  // namespace
}  // namespace pinwall
