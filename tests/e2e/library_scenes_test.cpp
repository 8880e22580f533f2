// The board library and similar pictures through the real program: saved boards recorded in a
// library folder of the test's own, the library window's screenshot, and --similar's printout.
#include <filesystem>
#include <sstream>

#include "e2e/e2e_support.h"
#include "library/library.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

// Runs the real program to build board libraries in a test folder, then reads the results back
// from two sides. The tests load the library in their own process with the library code, and they
// inspect the screenshots and printed lines the program leaves behind. Pictures made by
// ImageMagick are the input, and their flat colours let a pixel be traced back to its source. A
// program run has to finish before its library is loaded, since the files in that folder are all
// the two processes share.
struct LibraryScenes : E2eRun {
    std::string Flat(const std::string& name, const char* what) {
        const std::string path = home / name;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper has to
        // return a path. A failed conversion is recorded and the test goes on with a path that may
        // not exist.
        EXPECT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", what, path}).exitCode, 0);
        return path;
    }
    ProgramResult Shot(const std::string& name, std::vector<std::string> args) {
        // The list is taken by value, so putting the common options in front leaves the caller's
        // arguments alone.
        args.insert(args.begin(), {"--shot", home / name, "--grid", "0"});
        ProgramResult r = Pinwall(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }
};

TEST_F(LibraryScenes, SavedBoardsAreListedWithTheirFilesAndTheWindowShowsThem) {
    const std::string lib = home / "lib";
    const std::string red = Flat("red.png", "xc:#ff0000"), blue = Flat("grad.png", "gradient:blue-yellow");
    // The first board holds two pictures and the second one, so the item count and feature file
    // size checked below belong to the first board alone.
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
    // For two pictures that is 4 + 1952 = 1956 bytes; a file with one block would have 980.
    EXPECT_EQ(std::filesystem::file_size(lib + "/" + one->key + ".feat"), 4 + 2 * 976u) << "one block per picture";
    EXPECT_GT(std::filesystem::file_size(lib + "/" + one->key + ".png"), 100u) << "the thumbnail";
    // The query is in lower case and the board's name has a capital S, so finding it also shows
    // that the search ignores case.
    EXPECT_EQ(Search(library, "second", "", false).size(), 1u);

    // The window, drawn over the board: where the board was bright the panel is dark.
    Shot("board.png", {"--library-dir", lib, red});
    // Same arguments as the shot before plus --library, so a difference at the sampled point comes
    // from the window.
    Shot("window.png", {"--library-dir", lib, "--library", red});
    const Picture board = LoadPicture(home / "board.png"), window = LoadPicture(home / "window.png");
    ASSERT_FALSE(board.Empty() || window.Empty());
    // Halfway across and three quarters down: in a 1280 by 800 shot this is the point (640, 600).
    const int x = board.width / 2, y = board.height * 3 / 4;
    EXPECT_LT(ChannelDistance(board.At(x, y), 255, 0, 0), 40);
    EXPECT_LT(ChannelDistance(window.At(x, y), 30, 32, 34), 20);
    // The first card's thumbnail of red and of the gradient's yellow shows in the window.
    int yellow = 0;
    // Pure red and the dark panel are both far from this yellow in the green channel, so neither
    // adds to the count. Asking for more than 500 pixels rules out a few stray ones.
    for (int py = 0; py < window.height; ++py)
        for (int px = 0; px < window.width; ++px)
            if (ChannelDistance(window.At(px, py), 250, 250, 5) < 40) ++yellow;
    EXPECT_GT(yellow, 500);
}

TEST_F(LibraryScenes, SimilarPutsAChangedCopyFirst) {
    // A picture, a copy of it scaled down and saved as JPEG by another program, and unrelated ones.
    const std::string rose = home / "rose.png", copy = home / "copy.jpg";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"rose:", "-resize", "400x300!", rose}).exitCode, 0);
    ASSERT_EQ(RunProgram("/usr/bin/convert", {rose, "-resize", "70%", "-quality", "80", copy}).exitCode, 0);
    const std::string red = Flat("red.png", "xc:#ff0000"), sky = Flat("sky.png", "gradient:skyblue-navy");
    const std::string noise = home / "noise.png";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", "plasma:fractal", "-seed", "3", noise}).exitCode, 0);
    const ProgramResult r = Shot("similar.png", {"--similar", rose, red, sky, copy, noise});
    std::istringstream lines(r.out);
    std::vector<std::string> similar;
    // rfind with position 0 can match at the start of the line alone, so this is a prefix test
    // that skips whatever else the program prints.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("similar ", 0) == 0) similar.push_back(line);
    // Five pictures went in, and the one searched for is not listed among its own matches, which
    // leaves four.
    ASSERT_EQ(similar.size(), 4u) << r.out;
    EXPECT_EQ(similar[0].rfind("similar rose.png -> copy.jpg: ", 0), 0u) << r.out;
    // The score is the text after the last space: a line ending in "copy.jpg: 0.93" gives 0.93.
    const float best = std::stof(similar[0].substr(similar[0].rfind(' ') + 1));
    const float next = std::stof(similar[1].substr(similar[1].rfind(' ') + 1));
    EXPECT_GT(best, 0.8f);
    // The copy must win clearly: with a best score of 0.95 the runner-up has to stay under 0.75.
    EXPECT_GT(best, next + 0.2f) << r.out;

    // The n-th picture's search.
    const ProgramResult second = Shot("similar2.png", {"--similar-n", "1", rose, red, sky});
    // The index counts from zero, so 1 picks red.png, the second picture given.
    EXPECT_NE(second.out.find("similar red.png -> rose.png: "), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("similar red.png -> sky.png: "), std::string::npos) << second.out;
}

TEST_F(LibraryScenes, ADamagedIndexKeepsWhatCanBeReadThroughTheNextSave) {
    const std::string lib = home / "lib";
    std::filesystem::create_directories(lib);
    const std::string kept = home / "Kept.wall";
    // Saved without --library-dir, so the library's record of this board is the one written by
    // hand below.
    ASSERT_EQ(Pinwall({"--shot", home / "k.png", Flat("k.png", "xc:#2040e0"), "--save", kept}).exitCode, 0);
    // This record can be read but holds a repeated tag and a key that does not belong to its path;
    // the checks below expect the tag once and the key worked out anew.
    std::string index = "# Pinwall board library\n[board]\npath=" + kept +
                        "\ntitle=Kept board\ntags=ideas,ideas,refs\nfav=1\nopened=12\nkey=../../../etc/x\n";
    index += "[board]\ntitle=no path, dropped\n";
    index += "[board]\npath=" + std::string(10 * 1024 * 1024, 'a') + "\n";  // a 10 MB line
    // The length is passed because the literal starts with a zero byte, where the constructor for
    // plain C strings would stop and give an empty string.
    index += std::string("\x00\xff\xfe[board\x01]\npath", 15) + "\n";       // binary
    index += "[board]\npath=/cut/short.wall\ntitle=Cut";                    // cut off mid-record
    ASSERT_TRUE(WriteBytes(lib + "/index.txt", index));

    // Saving a new board makes the program read the damaged index and write it again, so the load
    // below sees what came through both steps.
    Shot("new.png", {"--library-dir", lib, Flat("n.png", "xc:#e0a020"), "--save", home / "New.wall"});
    Library library;
    library.folderOverride = lib;
    LoadLibrary(library, "");
    const LibraryEntry* old = FindEntry(library, kept);
    ASSERT_NE(old, nullptr) << "the readable record survives the save";
    EXPECT_EQ(old->title, "Kept board");
    EXPECT_TRUE(old->fav);
    EXPECT_EQ(old->tags, (std::vector<std::string>{"ideas", "refs"}));
    EXPECT_EQ(old->key, EntryKey(kept)) << "the key comes from the path, never from the file";
    EXPECT_NE(FindEntry(library, "/cut/short.wall"), nullptr);
    EXPECT_NE(FindEntry(library, home / "New.wall"), nullptr);
    // Keys name the .feat and .png files inside the library folder, so the rule is checked on
    // whatever entries came through, not just on the ones looked up above.
    for (const LibraryEntry& e : library.entries) EXPECT_TRUE(IsEntryKey(e.key)) << e.key;
    EXPECT_FALSE(std::filesystem::exists(home / "x"));
}

}  // namespace
}  // namespace pinwall::test
