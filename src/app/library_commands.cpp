// The board library and similar pictures in the program: the library read at start, boards
// recorded when opened or saved, the library window and its thumbnails, and the searches for
// similar pictures on the board and across the library.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <ctime>

#include "app/app.h"
#include "app/window_callbacks.h"
#include "library/board_indexing.h"
#include "library/similar_search.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_decode.h"
#include "platform/file_dialogs.h"
#include "platform/file_limits.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "render/asset_activation.h"
#include "render/board_thumbnail.h"
#include "ui/similar_panel.h"
#include "ui/widgets.h"

namespace pinwall {

// The folder override is stored even when nothing is loaded.
void App::LoadLibraryAtStart() {
    library.folderOverride = options.libraryDir;
    // Screenshots leave the library alone unless a folder is named for it.
    if (ScreenshotMode() && options.libraryDir.empty()) return;
    LoadLibrary(library, AppDataFolder());
}

namespace {

// What the library keeps of a board, with the features of the pictures that have them.
BoardFacts FactsWithFeatures(const Board& board) {
    return FactsOfBoard(board, [](const ImageAsset& asset) -> const PictureFeatures* {
        return asset.features.valid ? &asset.features : nullptr;
    });
}

}  // namespace

BoardFacts App::FactsOfActiveBoard() const { return FactsWithFeatures(Active().board); }

void App::RecordInLibrary(const std::string& path, const std::string& title, const BoardFacts& facts,
                          const std::vector<uint8_t>& thumbnail) {
    RecordBoard(library, path, title, facts, thumbnail, static_cast<int64_t>(std::time(nullptr)));
    // Frees the textures of any thumbnails the library has listed as released by now.
    ReleaseLibraryTextures(false);
}

void App::RecordOpenedBoard(Board& board, const std::string& path) {
    if (library.folder.empty() || path.empty()) return;
    ActivateArrivals(board);
    const std::vector<uint8_t> thumbnail = RenderBoardThumbnail(renderer, board, settings);
    RecordInLibrary(path, FileName(path), FactsWithFeatures(board), thumbnail);
}

void App::ToggleLibraryWindow() {
    panels.libraryOpen = !panels.libraryOpen;
    // Opening or closing the window by hand leaves the similarity view that FindSimilarInLibrary
    // switches on.
    libraryUi.mode = false;
    if (panels.libraryOpen) libraryUi.focusRequest = true;
    RequestRedraw();
}

void App::AddFolderToLibrary(const std::string& folder) {
    std::vector<std::string> added;
    const int count = AddFolder(library, folder, &added);
    ShowStatus(count > 0 ? "Added " + std::to_string(count) + " boards" : "No new .wall or .pur files there");
    // The scan read only thumbnails and headers; the boards' words and pictures follow, read by
    // the job the next frame starts (after the one running, if any).
    libraryIndexQueue.insert(libraryIndexQueue.end(), added.begin(), added.end());
    RequestRedraw();
}

void App::PollLibraryIndexing() {
    if (PollJob(libraryIndexing, glfwGetTime())) RequestRedraw();
    if (JobRunning(libraryIndexing) || libraryIndexQueue.empty() || library.folder.empty()) return;
    auto paths = std::make_shared<std::vector<std::string>>(std::move(libraryIndexQueue));
    libraryIndexQueue.clear();
    auto boards = std::make_shared<std::vector<IndexedBoard>>();
    auto job = std::make_unique<Job>();
    job->kind = JobKind::Other;
    job->title = "Indexing";
    job->cancellable = true;
    job->detail = std::to_string(paths->size()) + (paths->size() == 1 ? " board" : " boards");
    job->completion = [this, boards](Job&) {
        RecordIndexedBoards(library, *boards);
        RequestRedraw();
    };
    StartJob(
        libraryIndexing, std::move(job),
        [paths, boards](Job& j) {
            // Only file bytes and the paths: the library itself is changed by the completion.
            *boards = IndexBoardFiles(*paths, &j.cancel, [&j](float p) { j.progress = p; });
            j.ok = true;
            if (boards->size() < paths->size())
                j.message = "Stopped after " + std::to_string(boards->size()) + " of " + std::to_string(paths->size());
        },
        glfwGetTime(), ScreenshotMode(), [] { WakeMainLoop(); });
    RequestRedraw();
}

bool App::CancelLibraryIndexing() {
    const bool waiting = !libraryIndexQueue.empty();
    libraryIndexQueue.clear();
    // A reading that has finished and waits to be collected is not stopped.
    const bool reading = JobRunning(libraryIndexing) && !libraryIndexing.running->done.load();
    if (reading) libraryIndexing.running->cancel = true;
    return reading || waiting;
}

LibraryTexture App::LibraryThumbnail(LibraryEntry& entry) {
    if (entry.thumbnail != 0) {
        auto found = libraryTextures.find(static_cast<unsigned>(entry.thumbnail));
        if (found != libraryTextures.end()) return {found->second.name, found->second.width, found->second.height};
        return {};
    }
    const std::string file = ThumbnailToLoad(library, entry);
    if (file.empty()) return {};
    const FileBytes bytes = ReadWholeFile(file, kMaxThumbnailFileBytes);
    if (!bytes.ok) return {};
    std::optional<RgbaImage> picture = DecodePicture(bytes.bytes);
    if (!picture) return {};
    GpuTexture texture;
    if (!UploadPicture(texture, picture->width, picture->height, picture->pixels.data()) || texture.name == 0)
        return {};
    libraryTextures[texture.name] = texture;
    entry.thumbnail = texture.name;
    return {texture.name, texture.width, texture.height};
}

// The library can only list handles it has given up; the GL textures behind them are deleted here.
// With all set, the library is first told to release its thumbnails.
void App::ReleaseLibraryTextures(bool all) {
    if (all) ReleaseThumbnails(library);
    for (uint64_t handle : library.releasedThumbnails) {
        auto found = libraryTextures.find(static_cast<unsigned>(handle));
        // Handles without a texture in the map are passed over, and the list is cleared at the end
        // so none is handled twice.
        if (found == libraryTextures.end()) continue;
        ReleaseTexture(found->second);
        libraryTextures.erase(found);
    }
    library.releasedThumbnails.clear();
}

void App::DrawLibrary(const UiContext& ui) {
    ReleaseLibraryTextures(false);
    if (!panels.libraryOpen) return;
    LibraryWindowInputs in;
    in.library = &library;
    in.view = &settings.libraryView;
    in.thumb = &settings.libraryThumb;
    in.currentPath = Active().doc.path;
    in.now = static_cast<int64_t>(std::time(nullptr));
    in.windowW = static_cast<float>(win.width);
    in.windowH = static_cast<float>(win.height);
    in.thumbnail = [this](LibraryEntry& e) { return LibraryThumbnail(e); };
    const LibraryWindowResult r = DrawLibraryWindow(ui, libraryUi, in);
    if (!r.status.empty()) ShowStatus(r.status);
    if (r.close) panels.libraryOpen = false;
    if (r.addFolder) {
        AskForFiles(PickFolderRequest("Add boards from a folder"), [this](std::vector<std::string> paths) {
            if (!paths.empty()) AddFolderToLibrary(paths.front());
        });
    }
    if (r.openFile) OpenBoardDialog();
    if (!r.showInFolder.empty()) ShowInExplorer(r.showInFolder);
    if (!r.open.empty()) {
        panels.libraryOpen = false;
        OpenBoard(r.open);
    }
}

void App::FindSimilarOnBoard(uint64_t itemId) {
    const Item* source = Active().board.Find(itemId);
    if (!source || source->kind != ItemKind::Picture || !source->image || !source->image->features.valid) {
        ShowStatus("Similar search works on pictures");
        return;
    }
    std::vector<SimilarCandidate> candidates;
    for (const auto& p : Active().board.items) {
        const Item& it = *p;
        if (it.id == source->id || it.kind != ItemKind::Picture || !it.image) continue;
        candidates.push_back({it.id, it.image.get(), it.image->features.valid ? &it.image->features : nullptr});
    }
    Active().similar.sourceId = source->id;
    Active().similar.results = RankSimilar(source->image.get(), source->image->features, candidates);
    if (Active().similar.results.empty()) ShowStatus("No other pictures on this board");
    RequestRedraw();
}

void App::FindSimilarInLibrary(uint64_t itemId) {
    const Item* source = Active().board.Find(itemId);
    if (!source || source->kind != ItemKind::Picture || !source->image || !source->image->features.valid) return;
    ScoreEntries(library, source->image->features);
    libraryUi.mode = true;
    libraryUi.modeName = source->name;
    panels.libraryOpen = true;
    RequestRedraw();
}

void App::DrawSimilar(const UiContext& ui) {
    if (Active().similar.sourceId == 0) return;
    if (!Active().board.Find(Active().similar.sourceId)) {
        Active().similar = SimilarSearch{};
        return;
    }
    SimilarPanelInputs in;
    in.board = &Active().board;
    in.search = &Active().similar;
    in.threshold = &matchThreshold;
    in.selection = &Active().selection;
    in.windowW = static_cast<float>(win.width);
    in.windowH = static_cast<float>(win.height);
    const SimilarPanelResult r = DrawSimilarPanel(ui, in);
    if (r.close) Active().similar = SimilarSearch{};
    if (r.selectMatches) Active().selection = MatchSelection(Active().similar, matchThreshold);
    if (r.goTo) {
        if (const Item* it = Active().board.Find(r.goTo)) {
            Active().selection = {r.goTo};
            CancelFlight(Active().flight);
            FitRect(Active().board.camera, ItemBounds(*it), 24 * win.uiScale, ChromeInsets());
        }
    }
}

}  // namespace pinwall
