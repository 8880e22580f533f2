// The library window under real input: two saved boards are listed, a word of a title finds one,
// its star and the tag editor mark it, and a restart finds the tags and the favourite kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/window/x_session.h"
#include "formats/board_file.h"
#include "library/library.h"
#include "media/media_items.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/png_encode.h"

namespace pinwall::test {
namespace {

struct LibraryWindow : WindowRun {
    Library Read(const std::string& folder) const {
        Library library;
        library.folderOverride = folder;
        LoadLibrary(library, "");
        return library;
    }
};

// Where the library window puts things in a 1280 x 800 window: the first card's middle and its
// star, the rows of the card menu below the pointer, and the window's close button.
constexpr int kCardX = 452, kCardY = 210;
constexpr int kStarX = 575, kStarY = 145;
constexpr int kMenuRow = 28, kMenuPad = 5;
constexpr int kCloseFromRight = 138 - 92 - 23;
// The library window's "Add folder" button.
constexpr int kAddFolderX = 987, kAddFolderY = 84;

TEST_F(LibraryWindow, AWordFindsABoardThatIsTaggedAndStarredAndARestartKeepsBoth) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/import"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    const std::string lib = home / "lib";
    const std::string dragon = home / "Dragon sketches.wall", forest = home / "Forest lighting.wall";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", "xc:#c03030", home / "red.png"}).exitCode, 0);
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", "gradient:green-yellow", home / "grad.png"}).exitCode,
              0);
    ASSERT_EQ(Pinwall({"--shot", home / "a.png", home / "red.png", "--save", dragon}).exitCode, 0);
    ASSERT_EQ(Pinwall({"--shot", home / "b.png", home / "grad.png", "--save", forest}).exitCode, 0);

    // Each board opened in the program and saved there, one run after the other.
    for (const std::string& board : {dragon, forest}) {
        BackgroundProgram app(PinwallExe(), {"--library-dir", lib, board}, Env());
        ASSERT_GT(app.pid, 0);
        const std::string window = WindowOf(app.pid);
        ASSERT_FALSE(window.empty());
        const Geometry at = GeometryOf(window);
        const std::string title = std::filesystem::path(board).filename().string() + "  \xE2\x80\x94  Pinwall";
        ASSERT_TRUE(WaitFor([&] { return Title(window) == title; })) << Title(window);
        // The board may be listed from its opening already: the save is seen in the file itself.
        const auto opened = std::filesystem::last_write_time(board);
        Xdotool({"mousemove", std::to_string(at.x + at.w / 2), std::to_string(at.y + at.h / 2), "key", "ctrl+s"});
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::last_write_time(board) != opened; }));
        ASSERT_TRUE(WaitFor([&] { return FindEntry(Read(lib), board) != nullptr; }));
        ASSERT_TRUE(WindowQuiet(window));
        ASSERT_TRUE(SendAndSettle(
            window, {"mousemove", std::to_string(at.x + at.w - kCloseFromRight), std::to_string(at.y + 20)}));
        Xdotool({"click", "1"});
        ASSERT_TRUE(WaitFor([&] { return Ended(app); }));
    }
    ASSERT_EQ(Read(lib).entries.size(), 2u);

    BackgroundProgram app(PinwallExe(), {"--library-dir", lib}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    const Geometry at = GeometryOf(window);
    if (at.w != 1280 || at.h != 800) GTEST_SKIP() << "the positions assume a 1280 x 800 window";
    auto point = [&](int x, int y) {
        return std::vector<std::string>{"mousemove", std::to_string(at.x + x), std::to_string(at.y + y)};
    };
    ASSERT_TRUE(SendAndDraw(window, point(640, 400)));
    ASSERT_TRUE(SendAndSettle(window, {"key", "ctrl+l"}));
    // The search field has the keys: a word of one title.
    ASSERT_TRUE(SendAndSettle(window, {"type", "--delay", "30", "forest"}));

    // Its star, then its menu's "Edit tags...".
    ASSERT_TRUE(SendAndDraw(window, point(kStarX, kStarY)));
    Xdotool({"click", "1"});
    ASSERT_TRUE(WaitFor([&] {
        const LibraryEntry* e = FindEntry(Read(lib), forest);
        return e && e->fav;
    }));
    ASSERT_TRUE(SendAndDraw(window, point(kCardX, kCardY)));
    ASSERT_TRUE(SendAndSettle(window, {"click", "3"}));
    ASSERT_TRUE(SendAndDraw(window, point(kCardX + 40, kCardY + kMenuPad + 2 * kMenuRow + kMenuRow / 2)));
    ASSERT_TRUE(SendAndSettle(window, {"click", "1"}));
    Xdotool({"type", "--delay", "30", "sci-fi, lighting"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitFor([&] {
        const LibraryEntry* e = FindEntry(Read(lib), forest);
        return e && e->tags == std::vector<std::string>{"sci-fi", "lighting"};
    }));
    const Library tagged = Read(lib);
    EXPECT_TRUE(FindEntry(tagged, dragon)->tags.empty()) << "only the board found was tagged";
    EXPECT_FALSE(FindEntry(tagged, dragon)->fav);

    // Closed and started again: the tag finds the board, and its star is lit.
    ASSERT_TRUE(SendAndDraw(window, {"key", "Escape"}));
    ASSERT_TRUE(SendAndDraw(window, point(1280 - kCloseFromRight, 20)));
    Xdotool({"click", "1"});
    ASSERT_TRUE(WaitFor([&] { return Ended(app); }));

    BackgroundProgram again(PinwallExe(), {"--library-dir", lib}, Env());
    ASSERT_GT(again.pid, 0);
    const std::string second = WindowOf(again.pid);
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(SendAndDraw(second, point(640, 400)));
    ASSERT_TRUE(SendAndSettle(second, {"key", "ctrl+l"}));
    ASSERT_TRUE(SendAndSettle(second, {"type", "--delay", "30", "#sci"}));
    const Picture shown = Screen(home / "again.png");
    int star = 0, green = 0;
    for (int y = kStarY - 17; y < kStarY + 17; ++y)
        for (int x = kStarX - 17; x < kStarX + 17; ++x)
            if (ChannelDistance(shown.At(at.x + x, at.y + y), 255, 199, 64) < 50) ++star;
    for (int y = kCardY - 40; y < kCardY + 40; ++y)
        for (int x = kCardX - 100; x < kCardX + 100; ++x)
            if (const uint8_t* c = shown.At(at.x + x, at.y + y); c[1] > 100 && c[2] < 60) ++green;
    EXPECT_GT(star, 20) << "the favourite's star";
    EXPECT_GT(green, 200) << "the found board's thumbnail";
    const Library kept = Read(lib);
    EXPECT_TRUE(FindEntry(kept, forest)->fav);
    EXPECT_EQ(FindEntry(kept, forest)->tags, (std::vector<std::string>{"sci-fi", "lighting"}));
}

// "Add folder" picks a folder (a stand-in folder dialog answers), and the board found there is
// read in the background: its note is soon searchable and its picture has features, though the
// board was never opened.
TEST_F(LibraryWindow, AFolderAddedIsReadInTheBackgroundUntilItsNotesAreSearchable) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    const std::string lib = home / "lib", boards = home / "boards", bin = home / "bin";
    std::filesystem::create_directories(boards + "/sub");
    std::filesystem::create_directories(bin);
    {
        Item note = MakeNote("A zebra at the waterhole", {0, 0}, 12);
        const std::vector<uint8_t> orange(40 * 30 * 4, 160);
        std::string error;
        Item picture = MakePictureItem(MakeImageAsset(EncodePng(orange.data(), 40, 30), error), "savanna.png");
        ASSERT_TRUE(picture.image) << error;
        const std::vector<uint8_t> bytes = SerializeBoard({&note, &picture});
        std::ofstream(boards + "/sub/Safari.wall", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::ofstream(bin + "/zenity") << "#!/bin/sh\necho '" << boards << "'\n";
        chmod((bin + "/zenity").c_str(), 0755);
    }
    auto env = Env();
    env.push_back({"PATH", bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")});
    BackgroundProgram app(PinwallExe(), {"--library-dir", lib}, env);
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    const Geometry at = GeometryOf(window);
    if (at.w != 1280 || at.h != 800) GTEST_SKIP() << "the positions assume a 1280 x 800 window";
    auto point = [&](int x, int y) {
        return std::vector<std::string>{"mousemove", std::to_string(at.x + x), std::to_string(at.y + y)};
    };
    ASSERT_TRUE(SendAndDraw(window, point(640, 400)));
    ASSERT_TRUE(SendAndSettle(window, {"key", "ctrl+l"}));
    ASSERT_TRUE(SendAndDraw(window, point(kAddFolderX, kAddFolderY)));
    Xdotool({"click", "1"});

    const std::string board = boards + "/sub/Safari.wall";
    ASSERT_TRUE(WaitFor([&] {
        Library read = Read(lib);
        return FindEntry(read, board) && !Search(read, "zebra", "", false).empty();
    })) << "the note's word reaches the index";
    const Library read = Read(lib);
    const LibraryEntry* entry = FindEntry(read, board);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->opened, 0) << "never opened";
    EXPECT_EQ(entry->items, 2u);
    EXPECT_NE(entry->text.find("savanna.png"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(lib + "/" + entry->key + ".feat"), 4 + 976u) << "features for Similar";
    Xdotool({"key", "Escape"});
}

}  // namespace
}  // namespace pinwall::test
