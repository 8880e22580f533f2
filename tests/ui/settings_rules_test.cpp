#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/settings_rules.h"

namespace pinwall {
namespace {

TEST(SettingsRules, WindowHeightAndLargestSideRounding) {
    EXPECT_FLOAT_EQ(SettingsWindowHeight(700, 1), 630);
    EXPECT_FLOAT_EQ(SettingsWindowHeight(1000, 1), 860);
    EXPECT_FLOAT_EQ(SettingsWindowHeight(1000, 2), 860);
    // The nearest multiple of 256: 5000 lies 120 below 5120 and 136 above 4864.
    const struct {
        float value;
        int32_t stored;
    } cases[] = {{5000, 5120}, {5100, 5120}, {4990, 4864}, {1024, 1024},
                 {900, 1024},  {9000, 8192}, {1151, 1024}, {1153, 1280}};
    for (const auto& c : cases) EXPECT_EQ(RoundImageSide(c.value), c.stored) << c.value;
    EXPECT_EQ(RoundImageSide(std::numeric_limits<float>::quiet_NaN()), 4096);
}

TEST(SettingsRules, PaletteColumnChoicesAndReset) {
    EXPECT_EQ(ColumnChoiceOf(0), 0);
    EXPECT_STREQ(ColumnChoiceLabel(ColumnChoiceOf(8)), "8");
    EXPECT_STREQ(ColumnChoiceLabel(ColumnChoiceOf(7)), "Auto (wrap)") << "7 has no entry of its own";
    // Here 7 is a position in the list of choices, whereas in the line above it is a number of
    // columns. Mixing the two up would store the wrong count.
    EXPECT_EQ(ColumnChoiceValue(7), 8);

    Settings s;
    s.authorName = "Mia";
    s.associateVela = false;
    s.grid = 4;
    s.noteFont = "";
    s.maxImageSide = 2048;
    s.penSize = 9;
    // Reset keeps the author name and the file association and puts the other values changed here
    // back to their defaults.
    ResetSettings(s);
    EXPECT_EQ(s.authorName, "Mia");
    EXPECT_FALSE(s.associateVela);
    EXPECT_EQ(s.grid, Settings{}.grid);
    EXPECT_EQ(s.noteFont, "JetBrains Mono");
    EXPECT_EQ(s.maxImageSide, 4096);
    EXPECT_EQ(s.penSize, Settings{}.penSize);
}

TEST(SettingsRules, AFontThatIsNotLoadedIsNeverShownAsChosen) {
    const std::vector<std::string> loaded = {"Segoe UI", "JetBrains Mono", "Caveat"};
    const struct {
        std::string stored, shown;
    } cases[] = {
        {"Caveat", "Caveat"},
        {"", "Segoe UI"},
        {"Comic Sans MS", "Segoe UI"},  // named in settings.ini, not installed here
        {"caveat", "Segoe UI"},         // names are compared exactly
    };
    for (const auto& c : cases) EXPECT_EQ(ShownBoardFont(c.stored, loaded), c.shown) << c.stored;
    // The fallback is a fixed name and does not depend on the list, so an empty list still gives
    // an answer.
    EXPECT_EQ(ShownBoardFont("Caveat", {}), "Segoe UI");
}

}  // namespace
}  // namespace pinwall
