// Optimising a board from the board menu and restoring the originals: the saved board gets
// lighter, every picture keeps its shape and look, and the restore brings the files back byte for
// byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_decode.h"

namespace pinwall::test {
namespace {

using Optimising = WindowRun;

// The mean colour of a picture's pixels.
std::vector<double> Mean(const std::vector<uint8_t>& bytes) {
    std::vector<double> sum(3, 0);
    const std::optional<RgbaImage> img = DecodePicture(bytes);
    if (!img || img->Empty()) return sum;
    const size_t n = static_cast<size_t>(img->width) * img->height;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += img->pixels.data()[i * 4 + c];
    for (double& v : sum) v /= static_cast<double>(n);
    return sum;
}

TEST_F(Optimising, TheBoardMenuOptimisesAfterAskingAndRestoresTheFilesByteForByte) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    std::filesystem::create_directories(home / "config/Pinwall");
    ASSERT_TRUE(WriteBytes(home / "config/Pinwall/settings.ini", "# Pinwall settings\nmaxImageSide = 1024\n"));
    const std::string a = home / "a.png", b = home / "b.png";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "1800x1200", "plasma:red-blue", a}).exitCode, 0);
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "1200x1600", "plasma:green-yellow", b}).exitCode, 0);
    const std::string board = home / "board.wall";
    // The board is made from the pictures' folder, naming them relatively, and opened and restored
    // by a program started elsewhere: the originals are found wherever it runs.
    const ProgramResult made = RunProgram(
        "/usr/bin/env",
        {"-C", home.path, PinwallExe(), "--shot", "made.png", "a.png", "./b.png", "--save", "board.wall"}, Env());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_NE(std::filesystem::current_path(), std::filesystem::path(home.path));
    const auto before = std::filesystem::file_size(board);

    BackgroundProgram app(PinwallExe(), {board}, Env());
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    const Geometry at = GeometryOf(window);
    const std::string saved = "board.wall  \xE2\x80\x94  Pinwall";
    ASSERT_TRUE(WaitFor([&] { return Title(window) == saved; })) << Title(window);
    auto save = [&] {
        Xdotool({"key", "ctrl+s"});
        EXPECT_TRUE(WaitFor([&] { return Title(window) == saved; })) << Title(window);
        return SavedBoard(board);
    };
    // The board menu, opened on empty board just under the top bar so that it fits below the
    // pointer: 5 padding, the 44 header and a 9 separator, then rows of 28 with 9 per separator.
    // Rows: Paste, Add files, Add note, Draw, Table | Undo, Redo | Save this view, Board library, New board,
    // Open, Save, Save as, Export (a submenu), Optimize scene, (Restore original sources).
    auto chooseBoardRow = [&](int row) {
        const int x = at.x + at.w / 2, y = at.y + 50;
        ASSERT_TRUE(SendAndSettle(window, {"mousemove", std::to_string(x), std::to_string(y), "click", "3"}));
        ASSERT_TRUE(
            SendAndDraw(window, {"mousemove", std::to_string(x + 60), std::to_string(y + 58 + row * 28 + 2 * 9 + 14)}));
        Xdotool({"click", "1"});
        // Whatever the row opens (a question, a job) has been drawn before the next key.
        ASSERT_TRUE(WaitUntilQuiet(app.pid));
    };

    chooseBoardRow(14);
    Xdotool({"key", "Return"});  // "Yes" in "Optimize the scene?"
    ASSERT_TRUE(WaitFor([&] { return Title(window) != saved; }, 60)) << "the optimise job changed the board";
    const BoardLoad light = save();
    EXPECT_LT(std::filesystem::file_size(board), before) << "the saved board is lighter";
    const std::vector<uint8_t> original[2] = {ReadWholeFile(a).bytes, ReadWholeFile(b).bytes};
    int seen = 0;
    for (const Item& it : light.items) {
        if (it.kind != ItemKind::Picture || !it.image) continue;
        const int i = it.image->sourcePath == a ? 0 : it.image->sourcePath == b ? 1 : -1;
        ASSERT_GE(i, 0) << it.image->sourcePath;
        ++seen;
        EXPECT_TRUE(it.image->optimised);
        EXPECT_EQ(std::max(it.image->width, it.image->height), 1024);
        const double aspect = i == 0 ? 1800.0 / 1200 : 1200.0 / 1600;
        EXPECT_NEAR(static_cast<double>(it.image->width) / it.image->height, aspect, 0.01);
        const std::vector<double> was = Mean(original[i]), now = Mean(it.image->bytes);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(now[c], was[c], 3.0) << "channel " << c << " of picture " << i;
    }
    EXPECT_EQ(seen, 2);

    chooseBoardRow(15);
    ASSERT_TRUE(WaitFor([&] { return Title(window) != saved; }, 60)) << "the restore job changed the board";
    const BoardLoad restored = save();
    seen = 0;
    for (const Item& it : restored.items) {
        if (it.kind != ItemKind::Picture || !it.image) continue;
        const int i = it.image->sourcePath == a ? 0 : 1;
        EXPECT_FALSE(it.image->optimised);
        EXPECT_TRUE(it.image->bytes == original[i]) << "picture " << i << " has its file's bytes again";
        ++seen;
    }
    EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace pinwall::test
