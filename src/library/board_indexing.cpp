#include "library/board_indexing.h"

#include "board/item.h"
#include "formats/board_file.h"
#include "formats/pureref_import.h"
#include "media/picture/image_asset.h"
#include "platform/files.h"

namespace pinwall {

IndexedBoard IndexBoardFile(const std::string& path, const std::function<void(float)>& progress) {
    IndexedBoard out;
    out.path = path;
    // Reading the file is the first quarter of the work, as when a board is opened.
    const FileBytes file = ReadWholeFile(path, [&](float p) {
        if (progress) progress(0.25f * p);
    });
    if (!file.ok) return out;
    BoardLoad load;
    std::string message, warning;
    if (FileExtension(path) == ".pur") {
        out.read = ImportPureRef(file.bytes, load, message, warning);
    } else {
        // A damaged board gives what could be read, as it would when opened.
        out.read = ParseBoard(file.bytes, load, message, [&](float p) {
            if (progress) progress(0.25f + 0.75f * p);
        });
    }
    if (progress) progress(1);
    if (!out.read) return out;
    std::vector<const Item*> items;
    items.reserve(load.items.size());
    for (const Item& item : load.items) items.push_back(&item);
    out.facts = FactsOfItems(items, load.views, load.header, [](const ImageAsset& asset) -> const PictureFeatures* {
        return asset.features.valid ? &asset.features : nullptr;
    });
    return out;
}

std::vector<IndexedBoard> IndexBoardFiles(const std::vector<std::string>& paths, const std::atomic<bool>* cancel,
                                          const std::function<void(float)>& progress) {
    std::vector<IndexedBoard> boards;
    boards.reserve(paths.size());
    const float count = static_cast<float>(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (cancel && cancel->load()) break;
        boards.push_back(IndexBoardFile(paths[i], [&](float p) {
            if (progress) progress((static_cast<float>(i) + p) / count);
        }));
    }
    if (progress) progress(1);
    return boards;
}

int RecordIndexedBoards(Library& library, const std::vector<IndexedBoard>& boards) {
    if (library.folder.empty()) return 0;
    int changed = 0;
    for (const IndexedBoard& board : boards) {
        if (!board.read) continue;
        LibraryEntry* entry = FindEntry(library, board.path);
        if (!entry || entry->opened != 0) continue;
        entry->items = board.facts.items;
        if (!board.facts.createdBy.empty()) entry->author = board.facts.createdBy;
        entry->text = BoardSearchText(entry->path, entry->title, board.facts);
        WriteFileAtomic(library.folder + entry->key + ".feat",
                        std::span<const uint8_t>(SerializeFeatureFile(board.facts.features)));
        ++changed;
    }
    if (changed > 0) SaveIndex(library);
    return changed;
}

}  // namespace pinwall
