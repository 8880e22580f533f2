// The board library's index, entries and the operations of the library window that need no
// window.
#include "library/library.h"

#include <time.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "board/board.h"
#include "board/item.h"
#include "formats/board_file.h"
#include "media/picture/image_asset.h"
#include "platform/file_limits.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace pinwall {
namespace {

constexpr std::string_view kIndexHeader = "# Pinwall board library";
constexpr std::string_view kTrimmed = " \t\r\n";

// The result is a view into the given text, so it lives only as long as that text does; a text of
// nothing but blanks gives an empty view.
std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kTrimmed);
    return text.substr(first, last - first + 1);
}

// Line breaks become spaces so that a field stays on its line, and so do NUL bytes, which the
// reader takes for damage.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

// A line holding NUL bytes was damaged on disk (a file cut short and filled with zeros, say). It
// still opens a record when one of the pieces between its NULs is "[board]".
bool DamagedRecordStart(std::string_view line) {
    size_t from = 0;
    while (from <= line.size()) {
        size_t nul = line.find('\0', from);
        if (nul == std::string_view::npos) nul = line.size();
        if (Trim(line.substr(from, nul - from)) == "[board]") return true;
        from = nul + 1;
    }
    return false;
}

// Optional sign, then the leading digits; saturates instead of overflowing; 0 without digits.
int64_t ParseSigned(std::string_view text) {
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // A negative number is built downwards from 0, because the magnitude of the minimum does
        // not fit a positive int64_t. The test runs before the multiplication, which would
        // otherwise overflow: at -922337203685477580 a digit 8 still gives exactly the minimum,
        // while a 9 returns the minimum early.
        if (negative) {
            if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) return std::numeric_limits<int64_t>::min();
            value = value * 10 - digit;
        } else {
            // The same test for the upper end: at 922337203685477580 a digit 7 gives exactly the
            // maximum, and an 8 saturates.
            if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::numeric_limits<int64_t>::max();
            value = value * 10 + digit;
        }
    }
    return value;
}

// Reads leading digits only, so "12x" gives 12 and "-3" gives 0. The 64-bit sum cannot overflow,
// since it is at most 4294967295 before each further digit is added; "5000000000" returns
// 4294967295.
uint32_t ParseCount(std::string_view text) {
    uint64_t value = 0;
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + uint64_t(text[i] - '0');
        if (value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    }
    return uint32_t(value);
}

// The comparison is exact, so "Work" and "work" can both be on one entry; Search and AllTags fold
// them when they compare. ParseIndex and SetTags both add tags through here, which keeps empty and
// repeated ones out of an entry.
void AppendTag(std::vector<std::string>& tags, std::string_view tag) {
    if (tag.empty()) return;
    if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return;
    tags.emplace_back(tag);
}

// Plain joining works because the folder ends with "/" and the extension brings its own dot.
// Callers must check first that the folder is not empty, or the result would be a path relative to
// the working directory.
std::string FilePath(const Library& library, const LibraryEntry& entry, const char* extension) {
    return library.folder + entry.key + extension;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Queues the texture handle for the windowed layer instead of freeing it here. Zeroing the handle
// keeps it from being queued twice, and clearing the tried flag lets ThumbnailToLoad name the file
// again.
void LetGoOfThumbnail(Library& library, LibraryEntry& entry) {
    if (entry.thumbnail != 0) library.releasedThumbnails.push_back(entry.thumbnail);
    entry.thumbnail = 0;
    entry.thumbnailTried = false;
}

// Path and key are set together because FindEntry matches on both; an entry with only one of them
// would not be found again.
LibraryEntry NewEntry(const std::string& path) {
    LibraryEntry entry;
    entry.path = path;
    entry.key = EntryKey(path);
    return entry;
}

}  // namespace

std::string EntryKey(std::string_view path) {
    // The start value and the multiplier are part of the on-disk format: ParseIndex derives the
    // keys afresh, so changing either number would cut existing entries off from their ".png" and
    // ".feat" files.
    uint64_t h = 0x14650FB0739D0383ull;
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and flip the upper bits of the hash too. The multiplication wraps modulo 2^64
    // by design of unsigned arithmetic.
    for (char c : path) h = (h ^ uint8_t(c)) * 0x100000001B3ull;
    // Sixteen digits and the terminating zero. The padding with zeros keeps small hashes at the
    // full width that IsEntryKey expects.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

bool IsEntryKey(std::string_view key) {
    return key.size() == 16 &&
           std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string LibraryFolder(const std::string& folderOverride, const std::string& appDataFolder) {
    std::string folder;
    // The override is the library folder itself, while the application-data folder gets a
    // subfolder: "/data/pins" gives "/data/pins/", but as appDataFolder it gives
    // "/data/pins/library/".
    if (!folderOverride.empty()) {
        folder = folderOverride;
        if (folder.back() != '/') folder += '/';
    } else if (!appDataFolder.empty()) {
        folder = appDataFolder;
        if (folder.back() != '/') folder += '/';
        folder += "library/";
    } else {
        return "";
    }
    // The error_code overload reports failure without throwing; the code is not looked at, since
    // the path is returned either way.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::string SerializeIndex(const std::vector<LibraryEntry>& entries) {
    // The header line needs no handling on reading: ParseIndex skips whatever comes before the
    // first "[board]".
    std::string out(kIndexHeader);
    out += '\n';
    for (const LibraryEntry& e : entries) {
        std::string tags;
        for (size_t i = 0; i < e.tags.size(); ++i) {
            // The comma is the separator and is not escaped, so a tag must not contain one or it
            // would be read back as two. Tags from SetTags and ParseIndex cannot, as both split at
            // commas.
            if (i) tags += ',';
            tags += OneLine(e.tags[i]);
        }
        out += "[board]\n";
        out += "path=" + OneLine(e.path) + "\n";
        out += "title=" + OneLine(e.title) + "\n";
        out += "tags=" + tags + "\n";
        out += std::string("fav=") + (e.fav ? "1" : "0") + "\n";
        out += "opened=" + std::to_string(e.opened) + "\n";
        out += "items=" + std::to_string(e.items) + "\n";
        out += "key=" + e.key + "\n";
        out += "author=" + OneLine(e.author) + "\n";
        out += "text=" + OneLine(e.text) + "\n";
    }
    return out;
}

std::vector<LibraryEntry> ParseIndex(std::string_view text) {
    std::vector<LibraryEntry> read;
    bool current = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.find('\0') != std::string_view::npos) {
            // Any other damaged line is skipped, and what follows it up to the next "[board]" is
            // not taken either: it may belong to a record whose first line was lost, and must not
            // be merged into the record before the damage.
            current = DamagedRecordStart(line);
            if (current) read.emplace_back();
            continue;
        }
        if (line == "[board]") {
            read.emplace_back();
            current = true;
            continue;
        }
        const size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos) continue;
        // No field is longer than the search text may be: a title or tag list of megabytes is
        // cut on reading, so neither searching nor drawing a card ever meets one.
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = CutUtf8(line.substr(equals + 1), kMaxSearchTextBytes);
        LibraryEntry& e = read.back();
        if (name == "path")
            e.path = value;
        else if (name == "title")
            e.title = value;
        else if (name == "key")
            e.key = value;  // checked below, never trusted
        else if (name == "text")
            e.text = value;
        else if (name == "author")
            e.author = value;
        else if (name == "fav")
            e.fav = value == "1";
        else if (name == "opened")
            e.opened = ParseSigned(value);
        else if (name == "items")
            e.items = ParseCount(value);
        else if (name == "tags") {
            size_t from = 0, held = 0;
            for (const std::string& t : e.tags) held += t.size() + 1;
            while (from <= value.size() && held <= kMaxSearchTextBytes) {
                size_t comma = value.find(',', from);
                if (comma == std::string_view::npos) comma = value.size();
                AppendTag(e.tags, Trim(value.substr(from, comma - from)));
                held += comma - from + 1;
                from = comma + 1;
            }
        }
    }

    std::vector<LibraryEntry> entries;
    std::set<std::string_view> paths;
    entries.reserve(read.size());
    for (LibraryEntry& e : read) {
        if (e.path.empty() || paths.count(e.path)) continue;
        // The key names files in the library folder: it is always derived from the path, so a
        // stored key such as "../x" never reaches a file name.
        e.key = EntryKey(e.path);
        entries.push_back(std::move(e));
        paths.insert(entries.back().path);  // entries was reserved: the string does not move
    }
    return entries;
}

void LoadLibrary(Library& library, const std::string& appDataFolder) {
    library.entries.clear();
    library.folder = LibraryFolder(library.folderOverride, appDataFolder);
    if (library.folder.empty()) return;
    // An index past its limit (no library grows so large; a sparse file of gigabytes may) is read
    // only up to the limit, and up to the last whole line within it.
    const FileBytes index = ReadFilePrefix(library.folder + "index.txt", kMaxLibraryIndexBytes + 1);
    if (!index.ok) return;
    std::string_view text(reinterpret_cast<const char*>(index.bytes.data()), index.bytes.size());
    if (text.size() > kMaxLibraryIndexBytes) text = text.substr(0, text.rfind('\n', kMaxLibraryIndexBytes - 1) + 1);
    library.entries = ParseIndex(text);
    for (LibraryEntry& e : library.entries) e.missing = !FileExists(e.path);
}

bool SaveIndex(const Library& library) {
    // Also false when the library is off, so the result alone does not tell a failed write from a
    // disabled library.
    if (library.folder.empty()) return false;
    return WriteFileAtomic(library.folder + "index.txt", std::string_view(SerializeIndex(library.entries)));
}

LibraryEntry* FindEntry(Library& library, std::string_view path) {
    // Casting const away is valid here because the library was passed in as non-const; the const
    // overload holds the only copy of the lookup.
    return const_cast<LibraryEntry*>(FindEntry(static_cast<const Library&>(library), path));
}

namespace {

const LibraryEntry* FindExactEntry(const Library& library, std::string_view path) {
    const std::string key = EntryKey(path);
    for (const LibraryEntry& e : library.entries)
        if (e.key == key && e.path == path) return &e;
    return nullptr;
}

}  // namespace

const LibraryEntry* FindEntry(const Library& library, std::string_view path) {
    // Boards are recorded under their absolute, tidied paths; an entry of an older index may still
    // hold a path as it was typed then, and is found under that.
    if (const LibraryEntry* e = FindExactEntry(library, path)) return e;
    const std::string full = AbsolutePath(path);
    return full == path ? nullptr : FindExactEntry(library, full);
}

BoardFacts FactsOfBoard(const Board& board,
                        const std::function<const PictureFeatures*(const ImageAsset&)>& featuresOf) {
    std::vector<const Item*> items;
    items.reserve(board.items.size());
    for (const auto& owned : board.items) items.push_back(owned.get());
    return FactsOfItems(items, board.views, board.header, featuresOf);
}

BoardFacts FactsOfItems(const std::vector<const Item*>& items, const std::vector<BoardView>& views,
                        const BoardHeader& header,
                        const std::function<const PictureFeatures*(const ImageAsset&)>& featuresOf) {
    BoardFacts facts;
    facts.createdBy = header.createdBy;
    facts.savedBy = header.savedBy;
    std::set<const ImageAsset*> seen;
    for (const Item* listed : items) {
        const Item& item = *listed;
        if (item.kind != ItemKind::Drawing && item.kind != ItemKind::Group && item.kind != ItemKind::Table)
            ++facts.items;
        if (!item.name.empty()) facts.words.push_back(item.name);
        if (item.kind == ItemKind::Note) facts.words.push_back(item.text);
        if (item.kind == ItemKind::Picture && item.image && featuresOf && seen.insert(item.image.get()).second) {
            const PictureFeatures* f = featuresOf(*item.image);
            if (f && f->valid) facts.features.push_back(*f);
        }
    }
    for (const BoardView& view : views) facts.words.push_back(view.name);
    return facts;
}

std::string BoardSearchText(const std::string& path, const std::string& title, const BoardFacts& facts) {
    std::string t = title + " " + FileName(path) + " " + facts.createdBy + " " + facts.savedBy;
    for (const std::string& word : facts.words) {
        // Stops collecting once the limit is passed, so a board with very long notes does not
        // build a huge string. The text may overshoot by one word, which the cut below removes.
        if (t.size() > kMaxSearchTextBytes) break;
        t += ' ';
        t += word;
    }
    t = OneLine(CutUtf8(t, kMaxSearchTextBytes));
    // Folding keeps the length of valid UTF-8; stray bytes may grow, so the cut is repeated.
    // The ends are trimmed as the index reader trims them (words never hold spaces, so no
    // search changes).
    return std::string(Trim(CutUtf8(FoldCase(t), kMaxSearchTextBytes)));
}

LibraryEntry* RecordBoard(Library& library, const std::string& typedPath, const std::string& title,
                          const BoardFacts& facts, std::span<const uint8_t> thumbnailPng, int64_t now) {
    if (typedPath.empty() || library.folder.empty()) return nullptr;
    const std::string path = AbsolutePath(typedPath);
    LibraryEntry* entry = FindEntry(library, path);
    if (!entry) {
        library.entries.push_back(NewEntry(path));
        entry = &library.entries.back();
    }
    entry->title = title;
    entry->opened = now;
    entry->missing = false;
    entry->items = facts.items;
    entry->author = facts.createdBy;
    entry->text = BoardSearchText(path, title, facts);
    if (!thumbnailPng.empty()) {
        WriteFileAtomic(FilePath(library, *entry, ".png"), thumbnailPng);
        LetGoOfThumbnail(library, *entry);
    }
    WriteFileAtomic(FilePath(library, *entry, ".feat"), std::span<const uint8_t>(SerializeFeatureFile(facts.features)));
    SaveIndex(library);
    return entry;
}

int AddFolder(Library& library, const std::string& folder, std::vector<std::string>* addedPaths) {
    if (library.folder.empty()) return 0;
    int added = 0;
    for (const std::string& path : FindFiles(AbsolutePath(folder), {".wall", ".pur"}, true)) {
        if (FindEntry(library, path)) continue;
        LibraryEntry entry = NewEntry(path);
        entry.title = FileName(path);
        if (FileExtension(path) == ".pur") {
            const size_t dot = entry.title.rfind('.');
            entry.title = entry.title.substr(0, dot) + " (PureRef)";
        }
        entry.text = FoldCase(entry.title);
        if (FileExtension(path) == ".wall") {
            const FileBytes prefix = ReadFilePrefix(path, kScanPrefixBytes);
            std::vector<uint8_t> thumbnail;
            BoardHeader header;
            if (prefix.ok && ReadBoardHeader(prefix.bytes, thumbnail, &header)) {
                WriteFileAtomic(FilePath(library, entry, ".png"), std::span<const uint8_t>(thumbnail));
                entry.author = header.createdBy;
                entry.text += " " + FoldCase(header.createdBy);
            }
        }
        if (addedPaths) addedPaths->push_back(entry.path);
        library.entries.push_back(std::move(entry));
        ++added;
    }
    if (added > 0) SaveIndex(library);
    return added;
}

void DropEntry(Library& library, std::string_view path) {
    LibraryEntry* entry = FindEntry(library, path);
    if (entry) {
        // Its thumbnail and feature files stay on disk for a board that comes back.
        LetGoOfThumbnail(library, *entry);
        // The distance from the first element turns the pointer into a position. Erasing shifts
        // the later entries down, so pointers to this entry and those after it are no longer
        // valid.
        library.entries.erase(library.entries.begin() + (entry - library.entries.data()));
    }
    SaveIndex(library);
}

std::string ThumbnailToLoad(const Library& library, LibraryEntry& entry) {
    if (entry.thumbnailTried || library.folder.empty()) return "";
    // Set before the caller has read anything, so a missing or broken file is not tried again each
    // time the card is shown. LetGoOfThumbnail clears the flag.
    entry.thumbnailTried = true;
    return FilePath(library, entry, ".png");
}

void ReleaseThumbnails(Library& library) {
    for (LibraryEntry& e : library.entries) LetGoOfThumbnail(library, e);
}

void SetTags(Library& library, LibraryEntry& entry, std::string_view text) {
    entry.tags.clear();
    size_t from = 0;
    // An empty text still runs once and yields one empty piece, which AppendTag drops, so passing
    // "" simply clears the tags.
    while (from <= text.size()) {
        size_t comma = text.find(',', from);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view tag = Trim(text.substr(from, comma - from));
        from = comma + 1;
        // With " #work, ideas,,work" the pieces become "work", "ideas", an empty one and a repeat,
        // leaving the tags "work" and "ideas".
        if (!tag.empty() && tag.front() == '#') tag.remove_prefix(1);
        AppendTag(entry.tags, tag);
    }
    SaveIndex(library);
}

void ToggleFavourite(Library& library, LibraryEntry& entry) {
    entry.fav = !entry.fav;
    SaveIndex(library);
}

std::vector<LibraryEntry*> Search(Library& library, std::string_view query, std::string_view tagFilter,
                                  bool favouritesOnly) {
    const std::string foldedQuery = FoldCase(CutUtf8(query, kMaxSearchTextBytes));
    std::vector<std::string_view> words;
    for (size_t i = 0; i < foldedQuery.size();) {
        while (i < foldedQuery.size() && IsSpace(foldedQuery[i])) ++i;
        const size_t start = i;
        while (i < foldedQuery.size() && !IsSpace(foldedQuery[i])) ++i;
        if (i > start) words.push_back(std::string_view(foldedQuery).substr(start, i - start));
    }
    const std::string tag = FoldCase(tagFilter);

    std::vector<LibraryEntry*> matches;
    for (LibraryEntry& e : library.entries) {
        if (favouritesOnly && !e.fav) continue;
        LibraryEntry::SearchCache& c = e.searchCache;
        if (c.title != e.title || c.foldedTitle.empty() != e.title.empty()) {
            c.title = e.title;
            c.foldedTitle = FoldCase(e.title);
        }
        if (c.path != e.path || c.foldedPath.empty() != e.path.empty()) {
            c.path = e.path;
            c.foldedPath = FoldCase(e.path);
        }
        if (c.tags != e.tags || c.foldedTagList.size() != e.tags.size()) {
            c.tags = e.tags;
            c.foldedTags.clear();
            c.foldedTagList.clear();
            for (const std::string& t : e.tags) {
                c.foldedTagList.push_back(FoldCase(t));
                c.foldedTags += c.foldedTagList.back() + " ";
            }
        }
        if (!tag.empty() && std::find(c.foldedTagList.begin(), c.foldedTagList.end(), tag) == c.foldedTagList.end())
            continue;
        // The searched text is the title, the tags, the path and the board's words, joined by
        // spaces; a word holds no space, so it is found in one of them or not at all.
        const bool all = std::all_of(words.begin(), words.end(), [&](std::string_view word) {
            if (word.size() > 1 && word.front() == '#') return c.foldedTags.find(word.substr(1)) != std::string::npos;
            return c.foldedTitle.find(word) != std::string::npos || c.foldedTags.find(word) != std::string::npos ||
                   c.foldedPath.find(word) != std::string::npos || e.text.find(word) != std::string::npos;
        });
        if (all) matches.push_back(&e);
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const LibraryEntry* a, const LibraryEntry* b) { return a->opened > b->opened; });
    return matches;
}

std::vector<std::pair<std::string, int>> AllTags(const Library& library) {
    std::map<std::string, std::pair<std::string, int>> groups;
    for (const LibraryEntry& e : library.entries) {
        for (const std::string& t : e.tags) {
            // An existing group is left as it is, so the spelling met first stays its name, and
            // the next line counts both new and repeated tags. "Work", "work" and "Art" give (Art,
            // 1) and (Work, 2), in the map's order of folded text.
            auto [it, inserted] = groups.try_emplace(FoldCase(t), t, 0);
            ++it->second.second;
        }
    }
    std::vector<std::pair<std::string, int>> out;
    out.reserve(groups.size());
    for (auto& [folded, group] : groups) out.push_back(std::move(group));
    return out;
}

std::string FormatAge(int64_t opened, int64_t now) {
    if (opened <= 0) return "not opened yet";
    // opened > 0, so now - opened cannot overflow; a time in the future counts as just now.
    const int64_t s = now >= opened ? now - opened : 0;
    // The divisions round down, so 7199 seconds read "1 h ago". Days are used up to 30 of them, 30
    // * 86400 = 2592000 seconds; from there on the date is shown.
    if (s < 60) return "just now";
    if (s < 3600) return std::to_string(s / 60) + " min ago";
    if (s < 86400) return std::to_string(s / 3600) + " h ago";
    if (s < 2592000) return std::to_string(s / 86400) + " days ago";
    const time_t t = time_t(opened);
    struct tm local {};
    char text[64] = "";
    // A time that cannot be converted, or a date that does not fit the buffer, gives an empty
    // text.
    if (!localtime_r(&t, &local) || std::strftime(text, sizeof text, "%d.%m.%Y", &local) == 0) return "";
    return text;
}

void ScoreEntries(Library& library, const PictureFeatures& query) {
    for (LibraryEntry& e : library.entries) {
        e.score = 0;
        if (library.folder.empty()) continue;
        const FileBytes file = ReadWholeFile(FilePath(library, e, ".feat"), kMaxFeatureFileBytes);
        std::vector<PictureFeatures> blocks;
        if (!file.ok || !ParseFeatureFile(file.bytes, blocks)) continue;
        for (const PictureFeatures& block : blocks) e.score = std::max(e.score, Similarity(query, block));
    }
}

}  // namespace pinwall
