// The board library: every board opened or saved, plus boards found by scanning a folder, kept
// as a plain-text index ("index.txt") in the library folder with a thumbnail (key + ".png") and
// the boards' picture features (key + ".feat") beside it.
//
// Paths are recorded absolute and tidied, and compared byte for byte. On Linux "/r/A.wall" and
// "/r/a.wall" are two files, and "\" is an ordinary file-name byte, so neither letter case nor
// the kind of slash is folded: two different paths are two entries. EntryKey hashes the exact
// bytes, and FindEntry checks the stored path as well as the key.
//
// Nothing here touches a window: the thumbnail texture is an opaque handle owned and released
// by the windowed layer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/picture/picture_features.h"

namespace pinwall {

struct Board;
struct BoardHeader;
struct BoardView;
struct ImageAsset;
struct Item;

struct LibraryEntry {
    std::string path;  // full path of the board file (".wall" or ".pur")
    std::string title;
    std::vector<std::string> tags;  // in the order given, no exact duplicates
    bool fav = false;
    int64_t opened = 0;  // Unix seconds of the last open or save; 0 = only found by a scan
    uint32_t items = 0;  // items when last opened or saved, without Drawings, Groups, Tables
    std::string text;    // folded search text
    std::string key;     // EntryKey(path): names the entry's files
    std::string author;  // the board's createdBy

    // Not saved.
    uint64_t thumbnail = 0;       // texture handle of the windowed layer; 0 = none
    bool thumbnailTried = false;  // the thumbnail file has been read once
    bool missing = false;         // the board file did not exist when the index was read
    float score = 0;              // best similarity to the current library query

    // The folded title, path and tags of the last search, with what they were folded from: a
    // search folds an entry's fields again only after they changed.
    struct SearchCache {
        std::string title, path;
        std::vector<std::string> tags;
        std::string foldedTitle, foldedPath, foldedTags;  // tags folded, each followed by a space
        std::vector<std::string> foldedTagList;
    };
    SearchCache searchCache;
};

struct Library {
    std::string folderOverride;         // from --library-dir; "" = the application-data folder
    std::string folder;                 // resolved by LoadLibrary, with a trailing "/"; "" = off
    std::vector<LibraryEntry> entries;  // index order; new entries are appended
    // Thumbnail handles the library let go of (replaced, dropped or all released): the windowed
    // layer releases the textures and empties the list.
    std::vector<uint64_t> releasedThumbnails;
};

// Longest search text kept for one board, in bytes.
inline constexpr size_t kMaxSearchTextBytes = 20000;
// Bytes of a board file read by a folder scan to find its thumbnail and header.
inline constexpr uint64_t kScanPrefixBytes = 4194304;

// The 16 lower-case hex digits of a 64-bit FNV-1a style hash of the path's exact bytes.
std::string EntryKey(std::string_view path);

// True for exactly 16 characters 0-9 a-f.
bool IsEntryKey(std::string_view key);

// The library folder with a trailing "/": the override (given a "/" unless it ends with one),
// else appDataFolder + "library/"; "" when both are empty (the library is then off). The folder
// is created when missing; when that fails the path is still returned and later writes fail. appDataFolder is what
// AppDataFolder() returns, passed in so callers and tests choose.
std::string LibraryFolder(const std::string& folderOverride, const std::string& appDataFolder);

// The index text of the entries. Line breaks and NUL bytes inside fields are written as spaces.
std::string SerializeIndex(const std::vector<LibraryEntry>& entries);

// The entries of an index text. Keys are always EntryKey(path) (a stored key is never used to
// name files), records without a path are dropped, and a later record for a path already read
// is dropped. The missing flags are left false. A line holding NUL bytes is damage: it opens a
// record when one of the pieces between its NULs is "[board]"; otherwise it is skipped
// along with the lines after it up to the next "[board]", so two records never merge.
std::vector<LibraryEntry> ParseIndex(std::string_view text);

// Resolves the folder from library.folderOverride and appDataFolder, then reads the index and
// sets each entry's missing flag. A missing or unreadable index gives an empty library.
void LoadLibrary(Library& library, const std::string& appDataFolder);

// Writes the index atomically when the library has a folder. False when the write failed.
bool SaveIndex(const Library& library);

// The entry of exactly this path, or else of the path made absolute (AbsolutePath), or null.
LibraryEntry* FindEntry(Library& library, std::string_view path);
const LibraryEntry* FindEntry(const Library& library, std::string_view path);

// What the library keeps of a board when it is recorded.
struct BoardFacts {
    std::string createdBy;
    std::string savedBy;
    uint32_t items = 0;                     // without Drawings, Groups and Tables
    std::vector<std::string> words;         // item names and note texts in board order, then view names
    std::vector<PictureFeatures> features;  // one valid block per distinct picture asset
};

// The facts of a board. featuresOf gives the feature block of a picture asset (may be null or
// return null for none); each asset object is asked once.
BoardFacts FactsOfBoard(const Board& board, const std::function<const PictureFeatures*(const ImageAsset&)>& featuresOf);
// The same for items in board order, the saved views and the header of a board not shown in a
// tab (one read from its file).
BoardFacts FactsOfItems(const std::vector<const Item*>& items, const std::vector<BoardView>& views,
                        const BoardHeader& header,
                        const std::function<const PictureFeatures*(const ImageAsset&)>& featuresOf);

// The search text of a board: title, file name, createdBy, savedBy and the words joined by
// spaces, cut to kMaxSearchTextBytes on a character boundary, line breaks made spaces, folded.
std::string BoardSearchText(const std::string& path, const std::string& title, const BoardFacts& facts);

// Adds or updates the entry of a board just opened or saved at time now (Unix seconds), writes
// its thumbnail (when not empty) and its features, then the index. Returns the entry, or null
// when the path is empty or the library is off. The entry is kept under the path made absolute
// (AbsolutePath). A new thumbnail lets go of the old texture handle (releasedThumbnails) and
// clears thumbnailTried, so that the new picture is loaded.
LibraryEntry* RecordBoard(Library& library, const std::string& path, const std::string& title, const BoardFacts& facts,
                          std::span<const uint8_t> thumbnailPng, int64_t now);

// Adds every ".wall" and ".pur" file under the folder (recursively, at most 20000 entries looked
// at) that has no entry yet. Returns the number added; their paths go to added when given (their
// contents are read later, in the background: library/board_indexing.h).
int AddFolder(Library& library, const std::string& folder, std::vector<std::string>* added = nullptr);

// Erases the entry of the path (the others keep their order; its thumbnail and feature files stay
// on disk), then saves the index (also when nothing matched). Its texture handle goes to
// releasedThumbnails.
void DropEntry(Library& library, std::string_view path);

// The thumbnail file to read for an entry's card the first time it is shown: sets the tried flag
// and returns folder + key + ".png"; "" when it was tried before or the library is off.
std::string ThumbnailToLoad(const Library& library, LibraryEntry& entry);

// Lets go of every entry's thumbnail handle (to releasedThumbnails) and clears the tried flags.
void ReleaseThumbnails(Library& library);

// Replaces the entry's tags by the comma-separated text (trimmed, one leading "#" removed, empty
// and exactly repeated tags dropped), then saves the index.
void SetTags(Library& library, LibraryEntry& entry, std::string_view text);

void ToggleFavourite(Library& library, LibraryEntry& entry);

// The matching entries, newest first (stable: equal times keep list order). Words of the query
// must all occur in the entry's title, tags, path or search text; "#word" only in its tags. A
// non-empty tag filter keeps entries with a tag that folds to exactly the folded filter. The
// pointers stay valid until entries are added or removed.
std::vector<LibraryEntry*> Search(Library& library, std::string_view query, std::string_view tagFilter,
                                  bool favouritesOnly);

// (tag, count) grouped by folded tag, each group named by the tag met first, ordered by the
// folded text.
std::vector<std::pair<std::string, int>> AllTags(const Library& library);

// The age of an entry for its card, at time now; dates in the local time zone.
std::string FormatAge(int64_t opened, int64_t now);

// Each entry's score: the best Similarity between the query and the blocks of its ".feat" file;
// 0 when the file is missing or short.
void ScoreEntries(Library& library, const PictureFeatures& query);

}  // namespace pinwall
