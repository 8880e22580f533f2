#include "library/library.h"

#include <gtest/gtest.h>
#include <time.h>

#include <filesystem>
#include <map>

#include "board/board.h"
#include "formats/board_file.h"
#include "media/picture/image_asset.h"
#include "platform/files.h"
#include "platform/scratch_folder.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::ScratchFolder;
using test::WriteText;

// Edge data is the same in each set built here, so the colour value alone tells two sets apart.
PictureFeatures Features(float colour) {
    PictureFeatures f;
    f.valid = true;
    f.colours[0] = colour;
    f.edges[0] = 1;
    return f;
}

// Gives a test an empty library in a folder of its own, with helpers that reach its entries and
// files.
struct Fixture {
    ScratchFolder scratch;
    Library library;
    Fixture() {
        library.folderOverride = scratch / "lib";
        LoadLibrary(library, "");
    }
    // No separator is added, since the library folder already ends in a slash.
    std::string File(const LibraryEntry& e, const char* extension) const { return library.folder + e.key + extension; }
    // The returned pointer leads into library.entries, so recording another new board may move the
    // entry. Look it up again with FindEntry after that.
    LibraryEntry* Record(const std::string& path, const std::string& title, int64_t now, BoardFacts facts = {},
                         std::vector<uint8_t> png = {}) {
        return RecordBoard(library, path, title, facts, png, now);
    }
    std::vector<std::string> Titles(const std::vector<LibraryEntry*>& entries) const {
        std::vector<std::string> titles;
        for (const LibraryEntry* e : entries) titles.push_back(e->title);
        return titles;
    }
    // The library as the next start reads it.
    Library Reloaded() const {
        // Starts from a fresh Library and shares only the folder, so a change that stayed in
        // memory does not show up here.
        Library again;
        again.folderOverride = library.folderOverride;
        LoadLibrary(again, "");
        return again;
    }
};

TEST(LibraryRecord, SavingTwiceKeepsOneEntryAndMovesItToTheFront) {
    Fixture f;
    f.Record("/refs/one.wall", "One", 100);
    f.Record("/refs/two.wall", "Two", 200);
    SetTags(f.library, f.library.entries[0], "kept");
    // Recording a known path updates its entry in place: the title and time change, the tags stay.
    LibraryEntry* again = f.Record("/refs/one.wall", "One renamed", 300, {}, {1, 2, 3});
    ASSERT_EQ(f.library.entries.size(), 2u);
    ASSERT_EQ(again, &f.library.entries[0]);  // list order never changes
    EXPECT_EQ(again->opened, 300);
    EXPECT_EQ(again->tags, (std::vector<std::string>{"kept"}));
    // Search sorts by the time of opening, newest first, so 300 puts the renamed board ahead of
    // 200 although the list itself kept its order.
    EXPECT_EQ(f.Titles(Search(f.library, "", "", false)), (std::vector<std::string>{"One renamed", "Two"}));
    EXPECT_EQ(test::ReadText(f.File(*again, ".png")), "\x01\x02\x03");
    EXPECT_FALSE(FileExists(f.File(f.library.entries[1], ".png")));  // no thumbnail given
    // A feature file is written even when the board has no features: just its four leading bytes,
    // all zero.
    EXPECT_EQ(test::ReadText(f.File(f.library.entries[1], ".feat")), std::string(4, '\0'));

    const Library reloaded = f.Reloaded();
    EXPECT_EQ(SerializeIndex(reloaded.entries), SerializeIndex(f.library.entries));
    EXPECT_TRUE(reloaded.entries[0].missing);  // the board files do not exist here

    Library off;
    // A library without a folder and a board without a path both give null and add nothing, so
    // callers have to check the result.
    EXPECT_EQ(RecordBoard(off, "/refs/one.wall", "One", {}, {}, 1), nullptr);
    EXPECT_EQ(f.Record("", "No path", 1), nullptr);
    EXPECT_EQ(f.library.entries.size(), 2u);
}

TEST(LibraryRecord, ABoardNamedRelativelyIsRecordedUnderItsAbsolutePath) {
    Fixture f;
    const std::string here = std::filesystem::current_path().string();
    LibraryEntry* typed = f.Record("./boards//old/../Trip.wall", "Trip", 10);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->path, here + "/boards/Trip.wall");
    EXPECT_EQ(typed->key, EntryKey(here + "/boards/Trip.wall"));
    EXPECT_EQ(f.Record(here + "/boards/Trip.wall", "Trip again", 20), typed) << "one board, one entry";
    EXPECT_EQ(FindEntry(f.library, "boards/Trip.wall"), typed);
    ASSERT_EQ(f.library.entries.size(), 1u);
    EXPECT_EQ(f.Reloaded().entries.at(0).path, here + "/boards/Trip.wall");

    // An entry an older index kept as it was typed is still found, and dropped, by that name.
    f.library.entries.push_back(f.library.entries[0]);
    f.library.entries.back().path = "typed.wall";
    f.library.entries.back().key = EntryKey("typed.wall");
    EXPECT_EQ(FindEntry(f.library, "typed.wall"), &f.library.entries.back());
    DropEntry(f.library, "typed.wall");
    EXPECT_EQ(f.library.entries.size(), 1u);
}

TEST(LibraryRecord, PathsDifferingInCaseAreTwoBoardsWithTheirOwnFiles) {
    Fixture f;
    LibraryEntry* upper = f.Record("/r/A.wall", "Upper", 10, {.features = {Features(0.25f)}}, {7});
    LibraryEntry* lower = f.Record("/r/a.wall", "Lower", 20, {.features = {Features(0.5f), Features(1)}}, {8});
    ASSERT_EQ(f.library.entries.size(), 2u);
    // Looked up again because adding the second board may have moved the first entry and left its
    // pointer dangling.
    upper = FindEntry(f.library, "/r/A.wall");
    lower = FindEntry(f.library, "/r/a.wall");
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper->title, "Upper");
    // Lookup compares the exact bytes of the path, in the folder part as well as in the name.
    EXPECT_EQ(FindEntry(f.library, "/R/a.wall"), nullptr);
    EXPECT_EQ(test::ReadText(f.File(*upper, ".png")), "\x07");
    EXPECT_EQ(test::ReadText(f.File(*lower, ".png")), "\x08");
    // Four leading bytes and then 976 for each feature set: two sets make 1956.
    EXPECT_EQ(std::filesystem::file_size(f.File(*lower, ".feat")), 4 + 2 * 976u);

    DropEntry(f.library, "/r/a.wall");
    ASSERT_EQ(f.library.entries.size(), 1u);
    EXPECT_EQ(f.library.entries[0].title, "Upper");
    EXPECT_TRUE(FileExists(f.library.folder + EntryKey("/r/a.wall") + ".feat")) << "its files stay on disk";
    EXPECT_TRUE(FileExists(f.File(f.library.entries[0], ".feat")));
    DropEntry(f.library, "/not/listed.wall");  // nothing matched: the index is still written
    EXPECT_EQ(f.Reloaded().entries.size(), 1u);
}

TEST(LibraryRecord, RemovedBoardComesBackWithoutItsTags) {
    Fixture f;
    f.Record("/b.wall", "B", 5);
    SetTags(f.library, f.library.entries[0], "x");
    ToggleFavourite(f.library, f.library.entries[0]);
    // Tags and the favourite mark are kept in the entry alone, so dropping it loses them, unlike
    // the files that stay in the folder.
    DropEntry(f.library, "/b.wall");
    LibraryEntry* back = f.Record("/b.wall", "B", 9);
    EXPECT_TRUE(back->tags.empty());
    EXPECT_FALSE(back->fav);
    EXPECT_EQ(back->opened, 9);
}

TEST(LibraryRecord, ThumbnailIsReadOnceUntilReplacedOrReleased) {
    Fixture f;
    LibraryEntry* e = f.Record("/t.wall", "T", 1, {}, {1});
    const std::string png = f.File(*e, ".png");
    EXPECT_EQ(ThumbnailToLoad(f.library, *e), png);
    EXPECT_EQ(ThumbnailToLoad(f.library, *e), "");  // tried: not read again
    e->thumbnail = 41;                              // the windowed layer's texture
    f.Record("/t.wall", "T", 2);                    // no new picture: the texture stays
    EXPECT_EQ(e->thumbnail, 41u);
    EXPECT_TRUE(f.library.releasedThumbnails.empty());
    f.Record("/t.wall", "T", 3, {}, {2});
    EXPECT_EQ(e->thumbnail, 0u);
    EXPECT_EQ(f.library.releasedThumbnails, (std::vector<uint64_t>{41}));
    EXPECT_EQ(ThumbnailToLoad(f.library, *e), png);

    e->thumbnail = 42;
    f.Record("/u.wall", "U", 4)->thumbnail = 43;
    f.library.entries[0].thumbnailTried = true;
    ReleaseThumbnails(f.library);
    EXPECT_EQ(f.library.releasedThumbnails, (std::vector<uint64_t>{41, 42, 43}));
    for (const LibraryEntry& entry : f.library.entries) EXPECT_FALSE(entry.thumbnailTried || entry.thumbnail);
    f.library.entries[1].thumbnail = 44;
    DropEntry(f.library, "/u.wall");
    EXPECT_EQ(f.library.releasedThumbnails.back(), 44u);

    Library off;
    LibraryEntry loose;
    EXPECT_EQ(ThumbnailToLoad(off, loose), "");
}

TEST(LibraryRecord, FactsOfABoard) {
    Board board;
    board.header.createdBy = "Ann";
    board.header.savedBy = "Bob";
    auto shared = std::make_shared<ImageAsset>();
    auto without = std::make_shared<ImageAsset>();
    const std::map<const ImageAsset*, PictureFeatures> features = {{shared.get(), Features(0.5f)}};
    Item picture = test::Box(ItemKind::Picture);
    picture.image = shared;
    picture.name = "tree.png";
    board.Add(picture);
    board.Add(picture);  // a copy sharing the asset
    Item bare = test::Box(ItemKind::Picture);
    bare.image = without;
    board.Add(bare);
    Item note = test::Box(ItemKind::Note);
    note.text = "Buy\nmilk";
    board.Add(note);
    for (uint8_t kind : {ItemKind::Drawing, ItemKind::Group, ItemKind::Table, ItemKind::Model})
        board.Add(test::Box(kind));
    board.views.push_back({.name = "Close-up"});

    const BoardFacts facts = FactsOfBoard(board, [&](const ImageAsset& asset) -> const PictureFeatures* {
        const auto it = features.find(&asset);
        return it == features.end() ? nullptr : &it->second;
    });
    EXPECT_EQ(facts.items, 5u);  // three pictures, the note and the model
    EXPECT_EQ(facts.words, (std::vector<std::string>{"tree.png", "tree.png", "Buy\nmilk", "Close-up"}));
    ASSERT_EQ(facts.features.size(), 1u);  // once per asset; the asset without features gives none
    EXPECT_EQ(facts.createdBy, "Ann");

    const std::string text = BoardSearchText("/refs/Trees.wall", "Forest", facts);
    EXPECT_EQ(text, "forest trees.wall ann bob tree.png tree.png buy milk close-up");
    EXPECT_EQ(FactsOfBoard(board, {}).features.size(), 0u);
}

TEST(LibraryRecord, SearchTextIsCutAtTwentyThousandBytesOnACharacter) {
    BoardFacts facts;
    // "Ж" (two bytes) repeated, after an odd-length prefix, puts byte 20000 inside a character.
    std::string note;
    // 15000 letters of two bytes make 30000 bytes, so the note alone passes the limit and the word
    // after it cannot fit.
    for (int i = 0; i < 15000; ++i) note += "Ж";
    facts.words = {note, "tail-word"};
    const std::string text = BoardSearchText("/x.wall", "T", facts);
    EXPECT_LE(text.size(), kMaxSearchTextBytes);
    // Stepping back to a whole two-byte letter costs one byte at most, so the text ends at 19999
    // or 20000.
    EXPECT_GE(text.size(), kMaxSearchTextBytes - 1);
    EXPECT_EQ(text.find("tail-word"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "ж");  // folded and whole
    // Folding text that is already folded must change nothing, which shows the whole text was
    // folded.
    EXPECT_EQ(FoldCase(text), text);
}

// Builds a board file with no items, just a creator and a thumbnail. Four bytes are enough for the
// thumbnail because the scan stores it as it is, without decoding it.
std::vector<uint8_t> BoardFile(const std::string& createdBy) {
    BoardHeader header;
    header.createdBy = createdBy;
    const std::vector<uint8_t> thumbnail = {0x89, 'P', 'N', 'G'};
    return SerializeBoard({}, std::nullopt, {}, thumbnail, header);
}

TEST(LibraryScan, AddsNewBoardsOnceWithTitlesAndThumbnails) {
    Fixture f;
    const std::string root = f.scratch / "boards";
    std::filesystem::create_directories(root + "/sub");
    const auto good = BoardFile("Карина");
    WriteText(root + "/sub/Good.wall", std::string(good.begin(), good.end()));
    WriteText(root + "/broken.wall", "not a board");
    WriteText(root + "/moodboard.old.pur", "x");
    WriteText(root + "/notes.txt", "x");
    // Recorded before the scan, so the file written next is already known and must be neither
    // counted nor added twice.
    f.Record(root + "/known.wall", "Known", 50);
    WriteText(root + "/known.wall", "x");

    // Counts Good.wall from the subfolder, broken.wall and the .pur file. The known board and the
    // .txt file are passed over.
    EXPECT_EQ(AddFolder(f.library, root), 3);
    ASSERT_EQ(f.library.entries.size(), 4u);
    const LibraryEntry* broken = FindEntry(f.library, root + "/broken.wall");
    const LibraryEntry* pur = FindEntry(f.library, root + "/moodboard.old.pur");
    const LibraryEntry* scanned = FindEntry(f.library, root + "/sub/Good.wall");
    ASSERT_TRUE(broken && pur && scanned);
    // Only the last extension is removed, so "moodboard.old" stays whole, while a .wall board
    // keeps its full file name as the title.
    EXPECT_EQ(pur->title, "moodboard.old (PureRef)");
    EXPECT_EQ(pur->text, "moodboard.old (pureref)");
    EXPECT_EQ(scanned->title, "Good.wall");
    EXPECT_EQ(scanned->author, "Карина");
    EXPECT_EQ(scanned->text, "good.wall карина");
    // A time of 0 marks a board that was found but not opened yet.
    EXPECT_EQ(scanned->opened, 0);
    EXPECT_EQ(test::ReadText(f.File(*scanned, ".png")), "\x89PNG");
    EXPECT_FALSE(FileExists(f.File(*scanned, ".feat")));
    // A file that cannot be read as a board is still listed, but without a thumbnail or an author.
    EXPECT_FALSE(FileExists(f.File(*broken, ".png")));
    EXPECT_EQ(broken->author, "");
    EXPECT_EQ(f.Reloaded().entries.size(), 4u);

    // A second scan finds nothing new, and a folder that does not exist counts as an empty one.
    EXPECT_EQ(AddFolder(f.library, root), 0);
    EXPECT_EQ(AddFolder(f.library, f.scratch / "no-such-folder"), 0);
    EXPECT_EQ(f.library.entries.size(), 4u);
}

TEST(LibraryTags, SetTagsTrimsDropsEmptiesAndDuplicates) {
    Fixture f;
    // The reference stays valid because this test adds no further entry.
    LibraryEntry& e = *f.Record("/t.wall", "T", 1);
    struct Case {
        const char* text;
        std::vector<std::string> tags;
    };
    // Text is split at commas and each part trimmed, then loses one leading "#", so "##x" gives
    // "#x" and a lone "#" gives nothing. Empty parts and exact repeats are dropped.
    const Case cases[] = {
        {"  #Sci-Fi , lighting,, lighting", {"Sci-Fi", "lighting"}},
        {"a,A,a", {"a", "A"}},  // exact duplicates only
        {"#, ##x, \t\r\n", {"#x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // Each call replaces the whole list, so nothing carries over from the case before, and an
        // empty text clears the tags.
        SetTags(f.library, e, c.text);
        EXPECT_EQ(e.tags, c.tags) << c.text;
    }
    SetTags(f.library, e, "kept");
    EXPECT_EQ(f.Reloaded().entries[0].tags, (std::vector<std::string>{"kept"}));
}

TEST(LibrarySearch, WordsTagsAndFavourites) {
    Fixture f;
    f.Record("/refs/space.wall", "Ships", 30, {.words = {"a Nebula painting"}});
    f.Record("/refs/Sci/rooms.wall", "Rooms", 20);
    f.Record("/refs/plain.wall", "Plain", 10);
    f.library.entries.push_back(
        {.path = "/refs/scanned.wall", .title = "Scanned", .key = EntryKey("/refs/scanned.wall")});
    SetTags(f.library, f.library.entries[0], "Sci-Fi, Lighting");
    SetTags(f.library, f.library.entries[2], "lighting");
    ToggleFavourite(f.library, f.library.entries[2]);
    ToggleFavourite(f.library, f.library.entries[3]);

    using Titles = std::vector<std::string>;
    struct Case {
        const char* query;
        const char* tag;
        bool favourites;
        Titles want;
    };
    const Case cases[] = {
        {"", "", false, {"Ships", "Rooms", "Plain", "Scanned"}},  // newest first; the scan last
        {"#sci", "", false, {"Ships"}},
        {"sci", "", false, {"Ships", "Rooms"}},  // a tag, and a folder of the path
        {"NEBULA ships", "", false, {"Ships"}},  // every word, folded
        {"nebula rooms", "", false, {}},
        {"#", "", false, {}},  // a lone "#" is a plain word
        {"", "LIGHTING", false, {"Ships", "Plain"}},
        {"", "light", false, {}},
        {"#light", "", false, {"Ships", "Plain"}},
        {"", "", true, {"Plain", "Scanned"}},
        {"  \t ", "", true, {"Plain", "Scanned"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Titles(Search(f.library, c.query, c.tag, c.favourites)), c.want) << c.query << "|" << c.tag;

    // Equal times keep list order.
    f.library.entries[0].opened = 20;
    f.library.entries[3].opened = 25;
    EXPECT_EQ(f.Titles(Search(f.library, "", "", false)), (Titles{"Scanned", "Ships", "Rooms", "Plain"}));
}

TEST(LibrarySearch, AllTagsGroupsByFoldedText) {
    Library library;
    library.entries.resize(3);
    library.entries[0].tags = {"Lighting", "zoo"};
    library.entries[1].tags = {"lighting", "Ямы"};
    library.entries[2].tags = {"LIGHTING", "ямы", "apple"};
    EXPECT_EQ(AllTags(library),
              (std::vector<std::pair<std::string, int>>{{"apple", 1}, {"Lighting", 3}, {"zoo", 1}, {"Ямы", 2}}));
    EXPECT_TRUE(AllTags(Library{}).empty());
}

TEST(LibraryAge, FormatsTheAgeOfAnEntry) {
    struct Reset {
        ~Reset() { tzset(); }  // destroyed last: after TZ is restored
    } const reset;
    // Older entries are shown as a calendar date, which depends on the time zone, so it is fixed
    // here. The C library takes up the changed variable at the tzset call that follows.
    const test::ScopedEnv tz("TZ", "UTC");
    tzset();
    const int64_t opened = 1704153600;  // 2024-01-02 00:00 UTC
    struct Case {
        int64_t opened;
        int64_t now;
        const char* want;
    };
    // Pairs on both sides of a limit pin the steps: 59 and 60 seconds, 3599 and 3600. Units are
    // whole and rounded down, so 25 hours give 1 day, and 2591999 seconds, one short of 30 days,
    // give 29.
    const Case cases[] = {
        {0, opened, "not opened yet"},
        {-4, opened, "not opened yet"},
        {opened, opened + 59, "just now"},
        {opened, opened - 1000, "just now"},  // in the future
        {opened, opened + 60, "1 min ago"},
        {opened, opened + 3599, "59 min ago"},
        {opened, opened + 3600, "1 h ago"},
        {opened, opened + 25 * 3600, "1 days ago"},
        {opened, opened + 2591999, "29 days ago"},
        {opened, opened + 31 * 86400, "02.01.2024"},
        {opened, INT64_MAX, "02.01.2024"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatAge(c.opened, c.now), c.want) << c.now - c.opened;
}

TEST(LibraryScore, BestBlockOfEachEntrysFeatureFile) {
    Fixture f;
    const PictureFeatures query = Features(1);
    // The first set differs from the query and the second equals it, so a full score shows that
    // the best set counts, not the first or the average.
    f.Record("/match.wall", "Match", 3, {.features = {Features(0), query}});
    f.Record("/none.wall", "None", 2);
    f.Record("/short.wall", "Short", 1, {.features = {query}});
    // Starts with an old score and has no feature file, to show that scoring resets entries it
    // cannot read.
    f.library.entries.push_back({.path = "/scanned.wall", .key = EntryKey("/scanned.wall"), .score = 0.9f});
    // Leaves the only set one byte short of its 976, so it must be ignored rather than read in
    // part.
    std::filesystem::resize_file(f.File(f.library.entries[2], ".feat"), 4 + 975);

    ScoreEntries(f.library, query);
    EXPECT_FLOAT_EQ(f.library.entries[0].score, 1.0f);
    // This file holds its four leading bytes and no sets, so there is nothing to compare and the
    // score is 0.
    EXPECT_EQ(f.library.entries[1].score, 0.0f);
    EXPECT_EQ(f.library.entries[2].score, 0.0f);
    EXPECT_EQ(f.library.entries[3].score, 0.0f);  // no file: the old score is cleared
}

}  // namespace
}  // namespace pinwall
