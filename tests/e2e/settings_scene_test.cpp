// The --settings scene: the settings window over the board, at the window's top right.
#include "e2e/e2e_support.h"

namespace pinwall::test {
namespace {

using SettingsScene = E2eRun;

TEST_F(SettingsScene, ShowsTheSettingsWindowAtTheTopRight) {
    const std::string red = home / "red.png";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", "xc:#ff0000", red}).exitCode, 0);
    ASSERT_EQ(Pinwall({"--shot", home / "plain.png", "--grid", "0", red}).exitCode, 0);
    ASSERT_EQ(Pinwall({"--shot", home / "settings.png", "--grid", "0", "--settings", red}).exitCode, 0);
    const Picture plain = LoadPicture(home / "plain.png"), shown = LoadPicture(home / "settings.png");
    ASSERT_FALSE(plain.Empty() || shown.Empty());
    // Right of the middle, where the red picture was, the window's dark panel now lies.
    int red1 = 0, red2 = 0;
    for (int y = 120; y < 700; y += 4)
        for (int x = plain.width - 400; x < plain.width - 30; x += 4) {
            red1 += ChannelDistance(plain.At(x, y), 255, 0, 0) < 40;
            red2 += ChannelDistance(shown.At(x, y), 255, 0, 0) < 40;
        }
    EXPECT_GT(red1, 1000);
    EXPECT_LT(red2, red1 / 10);
}

}  // namespace
}  // namespace pinwall::test
