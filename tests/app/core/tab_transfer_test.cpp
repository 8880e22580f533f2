// The text that hands a tab to another window, and which files its adoption may delete.
#include "app/core/tab_transfer.h"

#include <gtest/gtest.h>

#include <set>

namespace pinwall {
namespace {

// The spaces in the path and title show that values are separated by line breaks alone.
TEST(TabTransfer, TextRoundTripsEveryLine) {
    TabTransfer t{"/tmp/Pinwall-tab-1-1-5.wall",
                  "/tmp/Pinwall-tab-1-1-5.tab",
                  "/boards/a b.wall",
                  "a b.wall",
                  true,
                  "/boards/a b.wall"};
    const std::string text = TabTransferText(t);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // marker line and the board file after it.
    EXPECT_EQ(text.rfind("PWALL-TAB\n/tmp/Pinwall-tab-1-1-5.wall\n", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    const auto back = ParseTabTransfer(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->boardFile, t.boardFile);
    EXPECT_EQ(back->transferFile, t.transferFile);
    EXPECT_EQ(back->path, t.path);
    EXPECT_EQ(back->title, t.title);
    EXPECT_TRUE(back->dirty);
    EXPECT_EQ(back->libraryPath, t.libraryPath);
}

TEST(TabTransfer, ABreakInsideAValueCannotShiftTheLines) {
    // A path with a break is dropped whole, because a changed path would name another file. A
    // title is only shown, so its break becomes a space.
    TabTransfer t{"/tmp/b.wall", "/tmp/b.tab", "/boards/odd\nname.wall", "two\nlines", false, ""};
    const auto back = ParseTabTransfer(TabTransferText(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, "") << "a path that cannot be carried is not carried half";
    EXPECT_EQ(back->title, "two lines");
    EXPECT_FALSE(back->dirty);
}

TEST(TabTransfer, TextsOfTheWrongShapeAreIgnored) {
    // In turn: no text, a text that ends before its last line, another marker, and the marker in
    // small letters.
    for (const char* text :
         {"", "PWALL-TAB\n/a\n/b\n\nt\n1", "PWALL-TAX\n/a\n/b\n\nt\n1\n\n", "pwall-tab\n/a\n/b\n\nt\n1\n\n"})
        EXPECT_FALSE(ParseTabTransfer(text)) << text;
    EXPECT_TRUE(ParseTabTransfer("PWALL-TAB\n/a\n/b\n\nt\n1\n"));  // seven lines, the last empty
    EXPECT_FALSE(ParseTabTransfer(std::string("PWALL-TAB\n/a\0x\n/b\n\nt\n1\n\n", 20))) << "a NUL in a path";
    // The path alone is as long as the limit, so the whole text goes over it.
    EXPECT_FALSE(ParseTabTransfer("PWALL-TAB\n" + std::string(kMaxTabTransferText, 'x') + "\n/b\n\nt\n1\n\n"));
}

TEST(TabTransfer, NamesAreFreshAndRecognised) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const TabTransferFiles f = NewTabTransferFiles("/var/tmp/");
        // The insert reports false for a name already seen, so 100 quick calls must give 100
        // names.
        EXPECT_TRUE(seen.insert(f.board).second);
        EXPECT_TRUE(IsTabTransferFile(f.board, "/var/tmp/")) << f.board;
        EXPECT_TRUE(IsTabTransferFile(f.transfer, "/var/tmp/")) << f.transfer;
        // The two names differ in their endings alone: ".wall" is 5 characters and ".tab" is 4.
        EXPECT_EQ(f.board.substr(0, f.board.size() - 5), f.transfer.substr(0, f.transfer.size() - 4));
    }
}

TEST(TabTransfer, OnlyTheProgramsOwnTemporaryFilesMayBeDeleted) {
    struct Case {
        const char* path;
        bool ours;
    };
    // A name must lie directly in the given folder, begin with the program's prefix, have
    // something after it and end in .wall or .tab. The passwd row has both the prefix and the
    // ending but a slash between them, which would lead out of the folder.
    const Case cases[] = {
        {"/tmp/Pinwall-tab-12-3-1700000000000.wall", true},
        {"/tmp/Pinwall-tab-12-3-1700000000000.tab", true},
        {"/tmp/Pinwall-tab-1700000000001.000000.tab", true},  // the older counter-and-time names
        {"/home/me/boards/important.wall", false},
        {"/tmp/important.wall", false},
        {"/tmp/sub/Pinwall-tab-1-1-1.wall", false},
        {"/tmp/Pinwall-tab-../etc/passwd.tab", false},
        {"/tmp/Pinwall-tab-1-1-1.wall.bak", false},
        {"/tmp/Pinwall-tab-.wall", false},
        {"/tmp/Pinwall-tab-1-1-1.png", false},
        {"/var/tmp/Pinwall-tab-1-1-1.wall", false},  // another folder than this program's
    };
    for (const Case& c : cases) EXPECT_EQ(IsTabTransferFile(c.path, "/tmp/"), c.ours) << c.path;
    // An unknown folder matches no file, so nothing may be deleted then.
    EXPECT_FALSE(IsTabTransferFile("/tmp/Pinwall-tab-1-1-1.wall", ""));
}

}  // namespace
}  // namespace pinwall
