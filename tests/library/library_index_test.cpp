#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "library/library.h"
#include "platform/file_limits.h"
#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ScratchFolder;
using test::WriteText;

TEST(LibraryKey, HashesTheExactBytesOfThePath) {
    // The keys are pinned as literals because they name each entry's files in the library folder.
    // A changed hash would leave the files of existing entries unfound.
    EXPECT_EQ(EntryKey(""), "14650fb0739d0383");
    EXPECT_EQ(EntryKey("/r/a.wall"), "d3df69de628ed5b0");
    // Distinct files on Linux: letter case and backslashes are not folded.
    EXPECT_EQ(EntryKey("/r/A.wall"), "bc483cf23cca3b90");
    EXPECT_NE(EntryKey("/r/a\\b.wall"), EntryKey("/r/a/b.wall"));
    // Only the form counts: exactly sixteen lower-case hex digits. The rejected keys are empty, a
    // relative path, upper case, fifteen digits, seventeen digits and one with a "g".
    for (const char* key : {"d3df69de628ed5b0", "0000000000000000"}) EXPECT_TRUE(IsEntryKey(key)) << key;
    for (const char* key : {"", "../x", "D3DF69DE628ED5B0", "d3df69de628ed5b", "d3df69de628ed5b00", "g3df69de628ed5b0"})
        EXPECT_FALSE(IsEntryKey(key)) << key;
}

TEST(LibraryFolder, OverrideAppDataOrOff) {
    ScratchFolder scratch;
    // With neither an override nor an app folder the result is empty, which turns the library off.
    EXPECT_EQ(LibraryFolder("", ""), "");
    // The override wins over the app folder. The result ends in exactly one slash, since file
    // names are appended to it directly.
    EXPECT_EQ(LibraryFolder(scratch / "over", "/nowhere/"), scratch / "over/");
    EXPECT_EQ(LibraryFolder(scratch / "slash/", ""), scratch / "slash/");
    EXPECT_EQ(LibraryFolder("", scratch / "app/"), scratch / "app/library/");
    EXPECT_EQ(LibraryFolder("", scratch / "app2"), scratch / "app2/library/");
    // Asking for the folder also creates it, including parents such as app2.
    for (const char* made : {"over", "slash", "app/library", "app2/library"})
        EXPECT_TRUE(std::filesystem::is_directory(scratch / made)) << made;
}

LibraryEntry Entry(const std::string& path, const std::string& title) {
    LibraryEntry e;
    e.path = path;
    e.title = title;
    e.key = EntryKey(path);
    return e;
}

TEST(LibraryIndex, RoundTripsEveryFieldAndFlattensLineBreaks) {
    // The index holds one field per line, so a line break inside a value would split it. Each
    // break character becomes a space, which is why "\r\n" leaves two.
    LibraryEntry a = Entry("/refs/Board.wall", "Two\nlines\r\nhere");
    a.tags = {"Sci-Fi", "light\ning"};
    a.fav = true;
    a.opened = -5;
    a.items = 4294967295u;
    a.author = "Ann\nB";
    a.text = "some words\r";
    a.missing = true;
    LibraryEntry b = Entry("/refs/board.wall", "Ямы");  // differs from a only in case
    b.opened = 9223372036854775807;

    const std::string text = SerializeIndex({a, b});
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("# Pinwall board library\n[board]\npath=/refs/Board.wall\ntitle=Two lines  here\n"
                         "tags=Sci-Fi,light ing\nfav=1\nopened=-5\nitems=4294967295\nkey=",
                         0),
              0u)
        << text;

    const std::vector<LibraryEntry> read = ParseIndex(text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].path, "/refs/Board.wall");
    EXPECT_EQ(read[0].title, "Two lines  here");
    EXPECT_EQ(read[0].tags, (std::vector<std::string>{"Sci-Fi", "light ing"}));
    EXPECT_TRUE(read[0].fav);
    EXPECT_EQ(read[0].opened, -5);
    EXPECT_EQ(read[0].items, 4294967295u);
    EXPECT_EQ(read[0].author, "Ann B");
    EXPECT_EQ(read[0].text, "some words");  // trailing space trimmed like every line
    EXPECT_EQ(read[0].key, a.key);
    // The flag was set on the entry but is not stored; LoadLibrary works it out from the disk.
    EXPECT_FALSE(read[0].missing);
    EXPECT_EQ(read[1].title, "Ямы");
    EXPECT_EQ(read[1].opened, b.opened);
    EXPECT_NE(read[0].key, read[1].key);
    // Compared from the first parse on, because parsing trims the trailing space of the text field
    // and so the first output is not reproduced exactly.
    EXPECT_EQ(SerializeIndex(read), SerializeIndex(ParseIndex(SerializeIndex(read))));
}

TEST(LibraryIndex, HostileTextNeverGivesForeignKeysOrLostRecords) {
    const std::string hugeTitle(3'000'000, 'x');
    const std::string text =
        "path=/before/any/record.wall\n"
        "no equals sign\n"
        "[board]\r\n"
        "  path=/a.wall  \r\n"
        "key=../x\n"
        "opened=99999999999999999999999\n"
        "items=12abc\n"
        "fav=true\n"
        "tags= one ,,two, one ,\n"
        "tags=three\n"
        "Title=ignored, names are case-sensitive\n"
        "[board]\n"
        "title=no path: dropped\n"
        "key=0123456789abcdef\n"
        "[board]\n"
        "path=/b.wall\n"
        "key=0123456789ABCDEF\n"
        "opened=-99999999999999999999999\n"
        "items=-3\n"
        "title=" +
        hugeTitle +
        "\n"
        "[board]\n"
        "path=/a.wall\n"
        "title=second record of a known path: dropped\n"
        "[board]\n"
        "path=/c.wall\n"
        "key=" +
        EntryKey("/a.wall") +
        "\n"
        "path=/d.wall\n";
    const std::vector<LibraryEntry> read = ParseIndex(text);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].path, "/a.wall");
    EXPECT_EQ(read[0].key, EntryKey("/a.wall"));
    EXPECT_EQ(read[0].opened, INT64_MAX);
    EXPECT_EQ(read[0].items, 12u);
    EXPECT_FALSE(read[0].fav);
    EXPECT_EQ(read[0].tags, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(read[0].title, "");
    EXPECT_EQ(read[1].path, "/b.wall");
    EXPECT_EQ(read[1].key, EntryKey("/b.wall"));
    EXPECT_EQ(read[1].opened, INT64_MIN);
    EXPECT_EQ(read[1].items, 0u);
    EXPECT_EQ(read[1].title, hugeTitle.substr(0, kMaxSearchTextBytes));  // cut on reading
    // A later path line overwrites; a key copied from another entry is replaced.
    EXPECT_EQ(read[2].path, "/d.wall");
    EXPECT_EQ(read[2].key, EntryKey("/d.wall"));
    for (const LibraryEntry& e : read) EXPECT_TRUE(IsEntryKey(e.key)) << e.path;

    EXPECT_TRUE(ParseIndex("").empty());
    EXPECT_TRUE(ParseIndex(std::string("[board]\npath=\n\0\xff\n", 17)).empty());
}

// NUL bytes left in the index by damage on disk: every "[board]" line still opens its own
// record, and a damaged line never lets the fields after it merge into the record before it.
TEST(LibraryIndex, NulBytesNeverMergeTwoRecords) {
    using namespace std::string_literals;
    const std::string a = "[board]\npath=/a.wall\ntitle=A\nitems=1\n"s;
    const std::string b = "path=/b.wall\ntitle=B\nitems=2\n"s;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> paths;  // read, in order
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"NULs before the second [board]", a + "\0\0\0[board]\n"s + b, {"/a.wall", "/b.wall"}, {"A", "B"}},
        {"NULs after it", a + "[board]\0\0\n"s + b, {"/a.wall", "/b.wall"}, {"A", "B"}},
        {"NULs on both sides, with a carriage return",
         a + "\0[board]\r\0\r\n"s + b,
         {"/a.wall", "/b.wall"},
         {"A", "B"}},
        {"a line of NULs where [board] was", a + "\0\0\0\0\0\0\0\n"s + b, {"/a.wall"}, {"A"}},
        {"NULs cutting the line before [board]",
         a + "author=Ann\0\0[board]\n"s + b,
         {"/a.wall", "/b.wall"},
         {"A", "B"}},
        {"NULs inside a field of the first record",
         "[board]\npath=/a.wall\nitems=1\nti\0\0le=X\ntitle=A\n[board]\n"s + b,
         {"/a.wall", "/b.wall"},
         {"", "B"}},
        {"a zeroed block ending inside the second record",
         a + "[board]\npa\0\0\0\0\ntitle=B\n[board]\n"s + b,
         {"/a.wall", "/b.wall"},
         {"A", "B"}},
        {"NULs at the end of the file",
         a + "[board]\n" + b + std::string(64, '\0'),
         {"/a.wall", "/b.wall"},
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        const std::vector<LibraryEntry> read = ParseIndex(c.text);
        std::vector<std::string> paths, titles;
        for (const LibraryEntry& e : read) {
            paths.push_back(e.path);
            titles.push_back(e.title);
        }
        EXPECT_EQ(paths, c.paths) << c.name;
        EXPECT_EQ(titles, c.titles) << c.name;
        if (read.size() == 2) EXPECT_EQ(read[1].items, 2u) << c.name;
        if (!read.empty()) EXPECT_EQ(read[0].items, 1u) << c.name;
    }

    // A NUL inside a field is written as a space, so it never damages the next read.
    LibraryEntry odd = Entry("/odd.wall", "odd"s + '\0' + "[board]");
    odd.text = "x"s + '\0' + "path=/elsewhere.wall";
    const std::vector<LibraryEntry> back = ParseIndex(SerializeIndex({odd, Entry("/next.wall", "Next")}));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].path, "/odd.wall");
    EXPECT_EQ(back[0].title, "odd [board]");
    EXPECT_EQ(back[0].text, "x path=/elsewhere.wall");
    EXPECT_EQ(back[1].title, "Next");
}

// Every field is cut to the search text's 20,000 bytes on reading, on a character boundary, and
// the tags of an entry hold no more than that together, however many tags lines it has.
TEST(LibraryIndex, EveryFieldIsCutToTheSearchTextLimitOnReading) {
    std::string tags;
    for (int i = 0; i < 200000; ++i) tags += "tag" + std::to_string(i) + ",";
    const std::string letters(1'000'000, 'a');
    const std::string twoByte = std::string(kMaxSearchTextBytes - 1, 'b') + "\xC3\xA9" + "tail";
    std::string text =
        "[board]\npath=/p" + letters + "\ntitle=" + twoByte + "\nauthor=" + letters + "\ntext=" + letters + "\n";
    for (int i = 0; i < 5; ++i) text += "tags=" + tags + "\n";
    const std::vector<LibraryEntry> read = ParseIndex(text);
    ASSERT_EQ(read.size(), 1u);
    const LibraryEntry& e = read[0];
    EXPECT_EQ(e.path.size(), kMaxSearchTextBytes);
    EXPECT_EQ(e.title, std::string(kMaxSearchTextBytes - 1, 'b'));  // the split letter goes whole
    EXPECT_EQ(e.author.size(), kMaxSearchTextBytes);
    EXPECT_EQ(e.text.size(), kMaxSearchTextBytes);
    size_t tagBytes = 0;
    for (const std::string& t : e.tags) tagBytes += t.size() + 1;
    EXPECT_GT(tagBytes, kMaxSearchTextBytes / 2);
    EXPECT_LE(tagBytes, kMaxSearchTextBytes + 32);
    EXPECT_EQ(e.tags.front(), "tag0");
}

TEST(LibraryIndex, LoadSetsMissingAndSaveWritesTheFile) {
    ScratchFolder scratch;
    WriteText(scratch / "here.wall", "x");
    Library library;
    library.folderOverride = scratch / "lib";
    LoadLibrary(library, "");
    EXPECT_EQ(library.folder, scratch / "lib/");
    EXPECT_TRUE(library.entries.empty());  // no index yet

    // Only here.wall was written to disk, so the reload must mark the second entry as missing.
    library.entries = {Entry(scratch / "here.wall", "Here"), Entry(scratch / "gone.wall", "Gone")};
    ASSERT_TRUE(SaveIndex(library));
    Library again;
    again.folderOverride = scratch / "lib";
    LoadLibrary(again, "/ignored/");
    ASSERT_EQ(again.entries.size(), 2u);
    EXPECT_FALSE(again.entries[0].missing);
    EXPECT_TRUE(again.entries[1].missing);
    EXPECT_EQ(test::ReadText(scratch / "lib/index.txt"), SerializeIndex(library.entries));

    Library off;
    // Without a folder there is nowhere to write, so saving reports failure.
    LoadLibrary(off, "");
    EXPECT_EQ(off.folder, "");
    EXPECT_FALSE(SaveIndex(off));
}

// An index.txt grown past its limit (sparse) is read only up to the index limit: the entry at its start
// is kept, one written past the limit is not, and the read takes no more than the limit.
TEST(LibraryIndex, AnIndexPastItsLimitIsReadOnlyUpToTheLimit) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "lib");
    const std::string index = scratch / "lib/index.txt";
    const std::string head = "# Pinwall board library\n[board]\npath=/near.wall\ntitle=Near\n";
    const std::string far = "\n[board]\npath=/far.wall\n";
    int fd = open(index.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    bool written = write(fd, head.data(), head.size()) == ssize_t(head.size()) &&
                   pwrite(fd, far.data(), far.size(), off_t(kMaxLibraryIndexBytes + 4096)) == ssize_t(far.size()) &&
                   ftruncate(fd, off_t(kMaxLibraryIndexBytes + (1 << 20))) == 0;  // sparse
    close(fd);
    if (!written) GTEST_SKIP() << "no large sparse files here";

    Library library;
    library.folderOverride = scratch / "lib";
    LoadLibrary(library, "");
    ASSERT_EQ(library.entries.size(), 1u);
    EXPECT_EQ(library.entries[0].path, "/near.wall");
    EXPECT_EQ(library.entries[0].title, "Near");
}

TEST(LibraryText, CutsOnCharacterBoundaries) {
    const std::string text = "ab\xd0\xb6\xe2\x82\xac";  // a b zhe euro
    struct Case {
        size_t max;
        std::string_view want;
    };
    for (const Case& c : {Case{8, text}, Case{7, "ab\xd0\xb6\xe2\x82\xac"}, Case{6, "ab\xd0\xb6"},
                          Case{5, "ab\xd0\xb6"}, Case{4, "ab\xd0\xb6"}, Case{3, "ab"}, Case{2, "ab"}, Case{0, ""}})
        EXPECT_EQ(CutUtf8(text, c.max), c.want) << c.max;
    // Stray continuation bytes are not characters: cut where asked.
    EXPECT_EQ(CutUtf8("\x80\x80\x80\x80\x80", 4).size(), 4u);
}

}  // namespace
}  // namespace pinwall
