// The board library and similar pictures through the real program: saved boards recorded in a
// library folder of the test's own, the library window's screenshot, and --similar's printout.
#include <filesystem>
#include <sstream>

#include "e2e/e2e_support.h"
#include "library/library.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

struct LibraryScenes : E2eRun {
    std::string Flat(const std::string& name, const char* what) {
        const std::string path = home / name;
        EXPECT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", what, path}).exitCode, 0);
        return path;
    }
    ProgramResult Shot(const std::string& name, std::vector<std::string> args) {
        args.insert(args.begin(), {"--shot", home / name, "--grid", "0"});
        ProgramResult r = Pinwall(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }
};

TEST_F(LibraryScenes, SavedBoardsAreListedWithTheirFilesAndTheWindowShowsThem) {
    const std::string lib = home / "lib";
    const std::string red = Flat("red.png", "xc:#ff0000"), blue = Flat("grad.png", "gradient:blue-yellow");
    Shot("one.png", {"--library-dir", lib, red, blue, "--save", home / "Moodboard one.wall"});
    Shot("two.png", {"--library-dir", lib, red, "--save", home / "Second board.wall"});
    // Without --library-dir a screenshot leaves the library alone.
    Shot("three.png", {red, "--save", home / "Unlisted.wall"});

    Library library;
    library.folderOverride = lib;
    LoadLibrary(library, "");
    ASSERT_EQ(library.entries.size(), 2u);
    const LibraryEntry* one = FindEntry(library, home / "Moodboard one.wall");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->title, "Moodboard one.wall");
    EXPECT_EQ(one->items, 2u);
    EXPECT_GT(one->opened, 0);
    EXPECT_NE(one->text.find("grad.png"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(lib + "/" + one->key + ".feat"), 4 + 2 * 976u) << "one block per picture";
    EXPECT_GT(std::filesystem::file_size(lib + "/" + one->key + ".png"), 100u) << "the thumbnail";
    EXPECT_EQ(Search(library, "second", "", false).size(), 1u);

    // The window, drawn over the board: where the board was bright the panel is dark.
    Shot("board.png", {"--library-dir", lib, red});
    Shot("window.png", {"--library-dir", lib, "--library", red});
    const Picture board = LoadPicture(home / "board.png"), window = LoadPicture(home / "window.png");
    ASSERT_FALSE(board.Empty() || window.Empty());
    const int x = board.width / 2, y = board.height * 3 / 4;
    EXPECT_LT(ChannelDistance(board.At(x, y), 255, 0, 0), 40);
    EXPECT_LT(ChannelDistance(window.At(x, y), 30, 32, 34), 20);
    // The first card's thumbnail of red and of the gradient's yellow shows in the window.
    int yellow = 0;
    for (int py = 0; py < window.height; ++py)
        for (int px = 0; px < window.width; ++px)
            if (ChannelDistance(window.At(px, py), 250, 250, 5) < 40) ++yellow;
    EXPECT_GT(yellow, 500);
}

TEST_F(LibraryScenes, SimilarPrintsTheOtherPicturesBestFirst) {
    const std::string red = Flat("red.png", "xc:#ff0000"), other = Flat("other.png", "xc:#fe0101");
    const std::string rose = home / "rose.png";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"rose:", "-resize", "400x300!", rose}).exitCode, 0);
    const ProgramResult r = Shot("similar.png", {"--similar", red, rose, other});
    std::istringstream lines(r.out);
    std::vector<std::string> similar;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("similar ", 0) == 0) similar.push_back(line);
    ASSERT_EQ(similar.size(), 2u) << r.out;
    EXPECT_EQ(similar[0], "similar red.png -> other.png: 0.65");
    EXPECT_EQ(similar[1].rfind("similar red.png -> rose.png: ", 0), 0u);
    // The n-th picture's search.
    const ProgramResult second = Shot("similar2.png", {"--similar-n", "1", red, rose, other});
    EXPECT_NE(second.out.find("similar rose.png -> "), std::string::npos) << second.out;
}

}  // namespace
}  // namespace pinwall::test
