// Saving in the background, the save prompt, opening boards and quitting.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cerrno>
#include <ctime>

#include "app/app.h"
#include "app/core/export_file_names.h"
#include "app/window_callbacks.h"
#include "formats/board_file.h"
#include "import/file_types.h"
#include "media/share_asset.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "render/asset_activation.h"
#include "render/board_thumbnail.h"

namespace pinwall {
namespace {

// Saves the active board through a background job, opens boards in its place and leads the user
// through unsaved tabs on quitting. SaveThen finds a path and SaveToPath copies the board for the
// job, whose completion updates the tab it came from. Quitting uses the same path: it asks about
// one unsaved tab, waits for the save if one is wanted, then starts again until no tab is dirty.
// Only one job runs at a time, so a save is refused while another job is running.
constexpr const char* kBoardFilter = "Pinwall board (*.wall)";

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

// A name made only of spaces or tabs counts as unset and falls back to the account name.
std::string App::EffectiveAuthor() const {
    const std::string name = TrimRight(settings.authorName);
    return name.empty() ? UserName() : name;
}

bool App::SaveThen(std::function<void(bool)> then) {
    if (JobRunning(jobs)) {
        ShowStatus(JobWaitMessage(jobs));
        if (then) then(false);
        return false;
    }
    if (Active().doc.path.empty()) {
        auto started = std::make_shared<bool>(false);
        const bool asking = AskForFiles(SaveFileRequest(kBoardFilter, "*.wall", "wall", SuggestedBoardName()),
                                        [this, then, started](std::vector<std::string> paths) {
                                            if (paths.empty()) {
                                                if (then) then(false);
                                                return;
                                            }
                                            *started = SaveToPath(paths.front(), then);
                                        });
        return asking || *started;
    }
    return SaveToPath(Active().doc.path, std::move(then));
}

bool App::SaveToPath(const std::string& path, std::function<void(bool)> then, bool overwrite) {
    if (JobRunning(jobs)) {
        ShowStatus(JobWaitMessage(jobs));
        if (then) then(false);
        return false;
    }
    if (!overwrite && !ScreenshotMode() && path == Active().doc.path) {
        // The file holds what this board could not read, or what another program wrote since
        // this board was read or saved: saving over it would lose that without a word.
        std::string title, text;
        if (Active().doc.openedDamaged) {
            title = FileName(path) + " was damaged when it was opened";
            text = "Overwrite keeps only what could be read. Save as\xE2\x80\xA6 leaves the damaged file as it is.";
        } else if (const FileStamp onDisk = StampOf(path);
                   Active().doc.diskStamp.exists && onDisk.exists && !(onDisk == Active().doc.diskStamp)) {
            title = FileName(path) + " was changed by another program";
            text = "Overwrite replaces its changes with this board. Save as\xE2\x80\xA6 keeps both.";
        }
        if (!title.empty()) {
            AskBeforeOverwriting(path, title, text, std::move(then));
            return true;
        }
    }
    FinishGlides(Active().glides, Active().board);
    Active().board.Normalize();
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    const std::string author = EffectiveAuthor();
    if (Active().board.header.createdBy.empty()) Active().board.header.createdBy = author;
    if (Active().board.header.createdAt == 0) Active().board.header.createdAt = now;
    Active().board.header.savedBy = author;
    Active().board.header.savedAt = now;
    ActivateArrivals(Active().board);
    std::vector<uint8_t> thumbnail = RenderBoardThumbnail(renderer, Active().board, settings);

    // Value copies for the job thread; the assets are shared and not changed while shared.
    auto items = std::make_shared<std::vector<Item>>();
    for (const auto& p : Active().board.items) items->push_back(*p);
    const Camera camera = Active().board.camera;
    const std::vector<BoardView> views = Active().board.views;
    const BoardHeader header = Active().board.header;
    const uint64_t editCounter = Active().doc.editCounter;
    const uint64_t savedTab = Active().id;
    const std::string name = FileName(path);
    auto facts = std::make_shared<BoardFacts>(FactsOfActiveBoard());
    auto libraryThumbnail = std::make_shared<std::vector<uint8_t>>(thumbnail);
    // Filled on the job thread: why the write failed, and the file as it was written.
    auto written = std::make_shared<std::pair<int, FileStamp>>();

    auto job = std::make_unique<Job>();
    job->kind = JobKind::Save;
    job->title = "Saving";
    job->detail = name;
    job->completion = [this, path, name, editCounter, savedTab, then, facts, libraryThumbnail, written](Job& done) {
        if (done.ok) RecordInLibrary(path, name, *facts, *libraryThumbnail);
        const int index = TabIndexOf(savedTab);
        const bool tabExists = index >= 0;
        if (!done.ok) {
            ShowStatus("Could not save " + name + ": " + WriteErrorText(written->first ? written->first : EIO), true);
        } else if (tabExists) {
            // The tab may have been switched away from while it saved.
            DocumentState& doc = TabAt(index).doc;
            doc.path = path;
            doc.title = name;
            doc.diskStamp = written->second;
            doc.openedDamaged = false;
            if (doc.editCounter == editCounter) doc.dirty = false;
            UpdateWindowTitle();
            ShowStatus("Saved " + name);
        }
        if (then) then(done.ok && tabExists);
    };
    StartJob(
        jobs, std::move(job),
        [items, camera, views, header, thumbnail = std::move(thumbnail), path, written](Job& j) {
            std::vector<const Item*> refs;
            for (const Item& it : *items) refs.push_back(&it);
            // The picture and video bytes go to the file from where the items hold them, and each
            // model's geometry is packed straight into the file.
            const BoardFilePieces file =
                SerializeBoardPieces(refs, camera, views, thumbnail, header, [&j](float p) { j.progress = 0.05f * p; });
            // What an interrupted save of this or another process left beside the file goes.
            RemoveStrayTemporaryFiles(path);
            const WriteResult result = WriteFileAtomicStreamed(path, [&](ByteSink& sink) {
                return WriteBoardFilePieces(file, sink, [&j](float p) { j.progress = 0.05f + 0.95f * p; });
            });
            written->first = result.error;
            if (result) written->second = StampOf(path);
            j.ok = result;
        },
        glfwGetTime(), ScreenshotMode(), [] { WakeMainLoop(); });
    RequestRedraw();
    if (ScreenshotMode()) PollJob(jobs, glfwGetTime());
    return true;
}

std::string App::SuggestedBoardName() const {
    const size_t slash = Active().doc.path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : Active().doc.path.substr(0, slash + 1);
    return SuggestedSaveName(folder, Active().doc.title, "Untitled", ".wall");
}

void App::AskBeforeOverwriting(const std::string& path, const std::string& title, const std::string& text,
                               std::function<void(bool)> then) {
    const uint64_t asking = Active().id;
    ShowDialog(
        title, text, {"Overwrite", "Save as\xE2\x80\xA6", "Cancel"},
        [this, asking, path, then = std::move(then)](int choice) {
            const int index = TabIndexOf(asking);
            if (index < 0 || (choice != 0 && choice != 1)) {
                if (then) then(false);
                return;
            }
            SwitchTab(index);
            if (choice == 0) {
                SaveToPath(path, then, true);
                return;
            }
            AskForFiles(SaveFileRequest(kBoardFilter, "*.wall", "wall", SuggestedBoardName()),
                        [this, then](std::vector<std::string> paths) {
                            if (paths.empty()) {
                                if (then) then(false);
                                return;
                            }
                            SaveToPath(paths.front(), then, true);  // the user chose that file
                        });
        },
        1);
}

void App::SaveAs() {
    AskForFiles(SaveFileRequest(kBoardFilter, "*.wall", "wall", SuggestedBoardName()),
                [this](std::vector<std::string> paths) {
                    // The board takes the new path only once the write has succeeded (in the save's
                    // completion).
                    if (!paths.empty()) SaveToPath(paths.front(), nullptr);
                });
}

void App::AskToSave(std::function<void(int)> answer) {
    ShowDialog("Save changes to \"" + Active().doc.title + "\"?",
               "Your edits since the last save will be lost if you close without saving.",
               {"Save", "Don't save", "Cancel"}, std::move(answer), 0);
}

void App::RequestQuit() {
    if (JobRunning(jobs)) {
        jobs.quitAfterJob = true;
        return;
    }
    int dirty = -1;
    for (int i = 0; i < TabCount() && dirty < 0; ++i)
        if (TabAt(i).doc.dirty) dirty = i;
    if (dirty < 0) {
        loop.quitConfirmed = true;
        return;
    }
    if (!dialogs.queue.empty()) return;  // already asking
    // Each unsaved tab in turn, shown before it is asked about; Cancel keeps every tab.
    SwitchTab(dirty);
    const uint64_t askedTab = Active().id;
    AskToSave([this, askedTab](int choice) {
        const int i = TabIndexOf(askedTab);
        if (i < 0) return;
        if (choice == 0) {
            SwitchTab(i);
            SaveThen([this](bool ok) {
                if (ok) RequestQuit();
            });
        } else if (choice == 1) {
            TabAt(i).doc.dirty = false;
            RequestQuit();
        }
    });
}

void App::OpenBoardDialog() {
    AskForFiles(OpenFileRequest("Boards (*.wall, *.pur)", "*.wall;*.pur"), [this](std::vector<std::string> paths) {
        if (!paths.empty()) OpenBoard(paths.front());
    });
}

void App::AddFilesDialog() {
    AskForFiles(OpenFilesRequest("Images, videos, 3D models, boards (*.png, *.jpg, *.mp4, *.fbx, *.glb, *.wall ...)",
                                 LoadableFilesPattern()),
                [this](const std::vector<std::string>& paths) {
                    if (!paths.empty()) QueueFiles(paths, {}, false);
                });
}

void App::OpenLoadedBoard(BoardTab& t, BoardLoad loaded, const std::string& path, uint64_t keepFromId) {
    std::vector<Item> keep;
    for (const auto& p : t.board.items)
        if (p->id >= keepFromId) keep.push_back(*p);
    const bool hadItems = !keep.empty();

    t.board.Clear();
    t.board.nextId = 1;
    if (loaded.hasCamera) {
        t.board.camera.x = loaded.camera.x;
        t.board.camera.y = loaded.camera.y;
        t.board.camera.zoom = ClampZoom(loaded.camera.zoom);
    }
    t.board.views = std::move(loaded.views);
    t.board.header = loaded.header;
    SizeArrivedNotes(t.board, t.board.InsertBatch(std::move(loaded.items), false));
    if (hadItems) {
        ShareAssets(t.board.items, keep);
        t.board.InsertBatch(std::move(keep), false);
    }
    t.selection.clear();
    t.history = UndoHistory{};
    if (!loaded.hasCamera && !t.board.items.empty()) FitRect(t.board.camera, t.board.Bounds(), 40 * win.uiScale);
    t.doc.path = path;
    t.doc.title = FileName(path);
    t.doc.diskStamp = StampOf(path);
    t.doc.openedDamaged = false;
    t.doc.dirty = false;
    if (hadItems) MarkChanged(t);
    if (FileTypeOf(LoadExtension(path)) == FileType::PureRef) {
        // An imported PureRef board is a new, unsaved board of this program.
        const std::string name = FileName(path);
        t.doc.path.clear();
        t.doc.diskStamp = {};
        t.doc.title = name.substr(0, name.rfind('.')) + " (PureRef)";
        MarkChanged(t);
        ShowStatus("Imported " + std::to_string(t.board.items.size()) + " items from PureRef");
    }
    UpdateWindowTitle();
}

}  // namespace pinwall
