// Turning finished loads into items on the board, once per frame on the main thread.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/app.h"
#include "app/core/picture_optimisation.h"
#include "board/camera.h"
#include "editing/arrange.h"
#include "import/big_batch.h"
#include "import/file_types.h"
#include "media/picture/image_asset.h"
#include "media/share_asset.h"
#include "media/video/video_asset.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/web_address.h"
#include "render/asset_activation.h"

namespace pinwall {

namespace {

// Results adopted at one go, and how long a frame may spend adopting before it draws.
constexpr size_t kAdoptAtOnce = 8;
constexpr std::chrono::milliseconds kAdoptionBudget{25};

}  // namespace

void App::QueueFiles(const std::vector<std::string>& paths, Vec2 windowPoint, bool atPoint) {
    if (paths.empty()) return;
    if (AskBeforeAddingFiles(paths.size())) {
        ShowDialog(AddFilesQuestion(paths.size()), kAddFilesExplanation, {"Add", "Cancel"},
                   [this, paths, windowPoint, atPoint](int chosen) {
                       if (chosen == 0) QueueFilesNow(paths, windowPoint, atPoint);
                   });
        return;
    }
    QueueFilesNow(paths, windowPoint, atPoint);
}

void App::QueueFilesNow(const std::vector<std::string>& typedPaths, Vec2 windowPoint, bool atPoint) {
    if (typedPaths.empty()) return;
    // Files are known by their absolute paths from here on (pictures keep theirs as their source).
    std::vector<std::string> paths;
    paths.reserve(typedPaths.size());
    for (const std::string& p : typedPaths) paths.push_back(IsWebAddress(p) ? p : AbsolutePath(p));  // addresses stay
    const float size = 420 * win.uiScale / Active().board.camera.zoom;
    const Vec2 anchor = atPoint ? CameraToBoard(Active().board.camera, windowPoint)
                                : Vec2{Active().board.camera.x, Active().board.camera.y};
    if (paths.size() == 1 && !IsWebAddress(paths[0])) {  // a board from the web joins this one
        const FileType type = FileTypeOf(LoadExtension(paths[0]));
        if (type == FileType::Board || type == FileType::PureRef) {
            OpenBoard(paths[0]);
            return;
        }
    }
    const uint64_t batch = load.loader.AddFiles(paths, false, size);
    load.batches[batch] =
        MakeBatchState(Active().board.camera, anchor, static_cast<int32_t>(paths.size()), Active().id);
}

// Does nothing for ordinary batches. For a tab moved from another window it deletes the transfer
// files, so it may run only once the result has been dealt with.
void App::ForgetAdoption(uint64_t batch) {
    if (auto moved = adoptions.find(batch); moved != adoptions.end()) {
        DeleteTabTransferFiles(moved->second, TempFolder());
        adoptions.erase(moved);
    }
}

void App::AdoptLoadResults() {
    // A few results at a time while the frame's budget lasts: a paste or drop of thousands of
    // pictures is placed over many frames as it arrives, and the board keeps drawing meanwhile.
    const auto start = std::chrono::steady_clock::now();
    int32_t pendingAfter = 0;
    std::vector<LoadResult> results = load.loader.TakeResults(pendingAfter, kAdoptAtOnce);
    while (!results.empty()) {
        for (LoadResult& r : results) {
            RequestRedraw();
            auto found = load.batches.find(r.batch);
            if (found == load.batches.end())
                found = load.batches
                            .emplace(r.batch,
                                     MakeBatchState(Active().board.camera,
                                                    {Active().board.camera.x, Active().board.camera.y}, 1, Active().id))
                            .first;
            BatchState& batch = found->second;
            // A result lands in the tab it was meant for, even when another one is active now; the
            // edits in progress on the active board stay as they are.
            const int target = TabIndexOf(batch.tabId);
            if (target < 0) {
                batch.received += 1;
                ForgetAdoption(r.batch);
                continue;
            }
            BoardTab& t = tabs[target];
            t.board.camera.viewW = static_cast<float>(std::max(1, win.width));
            t.board.camera.viewH = static_cast<float>(std::max(1, win.height));
            batch.received += 1;

            uint64_t failedBoardTab = 0;
            if (r.kind == LoadKind::Error) {
                ShowStatus(r.error, true);
                if (batch.opensBoard) failedBoardTab = batch.tabId;
            } else {
                if (!r.warning.empty()) ShowStatus(r.warning, true);
                if (r.kind == LoadKind::Board && r.openAsBoard) {
                    // The tab was empty when the board was asked for; whatever was added since stays.
                    // Edits in progress on what was added end first: the ids they name are about to
                    // change. On a board still empty nothing is being edited, and a menu opened on it
                    // stays open for the board that arrives.
                    if (target == currentTab && !t.board.items.empty()) EndBoardEdits();
                    OpenLoadedBoard(t, std::move(r.board), r.path, batch.keepFromId);
                    // What could not be read is still in the file.
                    t.doc.openedDamaged = !r.warning.empty();
                    if (adoptions.find(r.batch) == adoptions.end()) RecordOpenedBoard(t.board, r.path);
                    if (auto moved = adoptions.find(r.batch); moved != adoptions.end()) {
                        // A tab moved in from another window keeps its name, its path and its unsaved mark.
                        const TabTransfer& moving = moved->second;
                        t.doc.path = moving.path;
                        t.doc.diskStamp = StampOf(moving.path);
                        t.doc.title = moving.title.empty() ? "Untitled" : moving.title;
                        t.doc.libraryPath = moving.libraryPath;
                        if (moving.dirty) MarkChanged(t);
                        if (auto recovered = recoveryLoads.find(r.batch); recovered != recoveryLoads.end()) {
                            // The copy it came from is this tab's copy now, and shows it as it is.
                            t.doc.copyEdits = t.doc.editCounter;
                            t.doc.uncopiedSince = -1;
                            recoveryLoads.erase(recovered);
                        }
                        UpdateWindowTitle();
                    }
                } else if (r.kind == LoadKind::Board) {
                    // A board added to the current one (pasted items): its items join as one result.
                    if (!batch.undoRecorded) {
                        PushUndo(t.history, t.board);
                        batch.undoRecorded = true;
                    }
                    // Pictures, videos and models already on the board are not held a second time.
                    ShareAssets(t.board.items, r.board.items);
                    std::vector<uint64_t> ids = t.board.InsertBatch(std::move(r.board.items), false);
                    SizeArrivedNotes(t.board, ids);
                    PlaceInBatchRow(t.board, batch, ids);
                    batch.itemIds.insert(batch.itemIds.end(), ids.begin(), ids.end());
                    if (r.pagePictures) {
                        // A web page's pictures are packed like the files of a drop.
                        batch.mediaIds.insert(batch.mediaIds.end(), ids.begin(), ids.end());
                        if (ids.size() >= 2) batch.arrange = true;
                        if (r.bytesSaved > 0) {
                            batch.bytesSaved += r.bytesSaved;
                            batch.optimised += 1;
                        }
                    }
                    t.selection.clear();
                    for (uint64_t id : batch.itemIds) {
                        const Item* it = t.board.Find(id);
                        if (it && it->parent == 0) t.selection.push_back(id);
                    }
                    MarkChanged(t);
                    if (r.pagePictures && batch.itemIds.size() == t.board.items.size())
                        FitRect(t.board.camera, t.board.Bounds(), 60 * win.uiScale);
                }
                if (r.kind == LoadKind::Item) {
                    if (!batch.undoRecorded) {
                        PushUndo(t.history, t.board);
                        batch.undoRecorded = true;
                    }
                    // A file imported again shows what the board already holds.
                    ShareAssetFor(t.board.items, r.item);
                    std::vector<Item> items;
                    items.push_back(std::move(r.item));
                    std::vector<uint64_t> ids = t.board.InsertBatch(std::move(items), false);
                    ActivateArrivals(t.board);  // a single video starts playing below: its decoder first
                    if (r.bytesSaved > 0) {
                        batch.bytesSaved += r.bytesSaved;
                        batch.optimised += 1;
                    }
                    PlaceInBatchRow(t.board, batch, ids);
                    batch.itemIds.insert(batch.itemIds.end(), ids.begin(), ids.end());
                    batch.mediaIds.insert(batch.mediaIds.end(), ids.begin(), ids.end());
                    if (batch.expected == 1) {
                        for (uint64_t id : ids) {
                            Item* it = t.board.Find(id);
                            if (it && it->kind == ItemKind::Picture && it->image && it->image->IsAnimated())
                                it->playing = true;
                            if (it && it->kind == ItemKind::Video && it->video && it->video->decoder &&
                                !ScreenshotMode())
                                it->video->decoder->SetPaused(false);
                        }
                    }
                    t.selection.clear();
                    for (uint64_t id : batch.itemIds) {
                        const Item* it = t.board.Find(id);
                        if (it && it->parent == 0) t.selection.push_back(id);
                    }
                    MarkChanged(t);
                    if (batch.itemIds.size() == t.board.items.size())
                        FitRect(t.board.camera, t.board.Bounds(), 60 * win.uiScale);
                }
            }
            if (batch.arrange && batch.received >= batch.expected) {
                if (batch.itemIds.size() >= 2) {
                    PackRows(t.board, batch.mediaIds, {batch.anchorX, batch.anchorY}, true);
                    t.board.Normalize();
                    if (batch.itemIds.size() == t.board.items.size())
                        FitRect(t.board.camera, t.board.Bounds(), 60 * win.uiScale);
                }
                batch.arrange = false;
            }
            if (batch.optimised > 0 && batch.received >= batch.expected) {
                ShowStatus(ImportOptimisedMessage(batch.optimised, batch.bytesSaved), false);
                batch.optimised = 0;
            }
            ForgetAdoption(r.batch);
            if (failedBoardTab != 0) DropTabOfFailedBoard(failedBoardTab);
            UpdateWindowTitle();
        }
        if (std::chrono::steady_clock::now() - start >= kAdoptionBudget) break;
        results = load.loader.TakeResults(pendingAfter, kAdoptAtOnce);
    }
    // Only when every result of every batch has been taken can the batches be forgotten.
    if (pendingAfter == 0)
        load.batches.clear();
    else
        RequestRedraw();  // results left for the next frame
}

}  // namespace pinwall
