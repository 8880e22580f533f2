#include "app/item_exports.h"

#include <cstdio>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/app.h"
#include "app/core/board_exports.h"
#include "app/core/export_file_names.h"
#include "app/core/file_exports.h"
#include "app/window_callbacks.h"
#include "formats/glb_writer.h"
#include "formats/palette_files.h"
#include "media/model/model_asset.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/processes.h"

namespace pinwall {
namespace {

constexpr const char* kGlbFilter = "Binary glTF (*.glb)";

void WritePaletteFile(App& app, const std::vector<Rgba>& colours, int format, const std::string& name,
                      const std::string& path);
void WriteModelGlb(App& app, const std::shared_ptr<ModelAsset>& model, const std::string& name,
                   const std::string& path);

}  // namespace

uint64_t PaletteForExport(const App& app, uint64_t target) {
    const Item* it = target ? app.Active().board.Find(target) : nullptr;
    if (!it) return 0;
    if (it->kind == ItemKind::Palette) return it->colours.empty() ? 0 : it->id;
    for (const Item* p : app.Active().board.PalettesOf(it->id))
        if (!p->colours.empty()) return p->id;
    return 0;
}

void ExportPaletteFile(App& app, uint64_t target, int format) {
    if (format < 0 || format > 2) return;
    const Item* palette = app.Active().board.Find(PaletteForExport(app, target));
    if (!palette) return;
    // Copies: the board may change while the dialog is open.
    const std::vector<Rgba> colours = palette->colours;
    const std::string name = PaletteExportName(app.Active().board, *palette);
    const PaletteFormat& f = kPaletteFormats[format];
    app.AskForFiles(SaveFileRequest(f.description, f.pattern, f.extension,
                                    SuggestedSaveName("", name, kFreePaletteName, std::string(".") + f.extension)),
                    [&app, colours, format, name](std::vector<std::string> paths) {
                        if (!paths.empty()) WritePaletteFile(app, colours, format, name, paths.front());
                    });
}

namespace {

void WritePaletteFile(App& app, const std::vector<Rgba>& colours, int format, const std::string& name,
                      const std::string& path) {
    const auto bytes = EncodePalette(colours, format, name);
    const WriteResult result = bytes ? WriteFileAtomic(path, std::span<const uint8_t>(*bytes)) : WriteResult{};
    if (bytes && result)
        app.ShowStatus("Palette saved: " + FileName(path));
    else
        app.ShowStatus("Could not save the palette" + (result ? std::string() : ": " + WriteErrorText(result.error)),
                       true);
}

}  // namespace

bool CanExportModel(const App& app, uint64_t target) {
    const Item* it = target ? app.Active().board.Find(target) : nullptr;
    return it && it->kind == ItemKind::Model && it->model;
}

void ExportModelGlb(App& app, uint64_t target) {
    if (!CanExportModel(app, target)) return;
    if (JobRunning(app.jobs)) {
        app.ShowStatus(JobWaitMessage(app.jobs));
        return;
    }
    const Item* it = app.Active().board.Find(target);
    // The model data is shared and never changed, so the job may read it while the board goes on.
    std::shared_ptr<ModelAsset> model = it->model;
    const std::string name = ExportBaseName(WithoutExtension(it->name), "Model");
    app.AskForFiles(SaveFileRequest(kGlbFilter, "*.glb", "glb", SuggestedSaveName("", name, "Model", ".glb")),
                    [&app, model, name](std::vector<std::string> paths) {
                        if (!paths.empty()) WriteModelGlb(app, model, name, paths.front());
                    });
}

namespace {

void WriteModelGlb(App& app, const std::shared_ptr<ModelAsset>& model, const std::string& name,
                   const std::string& path) {
    if (JobRunning(app.jobs)) {
        app.ShowStatus(JobWaitMessage(app.jobs));
        return;
    }
    const std::string file = FileName(path);
    auto job = std::make_unique<Job>();
    job->kind = JobKind::Export;
    job->title = "Exporting";
    job->detail = file;
    auto error = std::make_shared<int>(0);  // why the write failed, set on the job thread
    job->completion = [&app, file, error](Job& done) {
        if (done.ok)
            app.ShowStatus("Model saved: " + file);
        else
            app.ShowStatus("Could not save the model" + (*error ? ": " + WriteErrorText(*error) : std::string()), true);
    };
    StartJob(
        app.jobs, std::move(job),
        [model, name, path, error](Job& j) {
            const std::vector<uint8_t> bytes = WriteGlb(model->data, name);
            j.progress = 0.5f;
            const WriteResult result =
                WriteFileAtomic(path, std::span<const uint8_t>(bytes), [&j](float p) { j.progress = 0.5f + 0.5f * p; });
            *error = result.error;
            j.ok = result;
        },
        glfwGetTime(), app.ScreenshotMode(), [] { WakeMainLoop(); });
    app.RequestRedraw();
    if (app.ScreenshotMode()) PollJob(app.jobs, glfwGetTime());
}

}  // namespace

// Groups and tables without a parent are listed too, and their members are not, so a member does
// not turn up twice when the group is expanded.
std::vector<uint64_t> UngroupedItems(const Board& board) {
    std::vector<uint64_t> ids;
    for (const auto& p : board.items)
        if (p->parent == 0) ids.push_back(p->id);
    return ids;
}

void ExportItems(App& app, const std::vector<uint64_t>& ids, const std::string& description, std::string folder) {
    const std::vector<const Item*> exportable = ExportableOf(app.Active().board, ids);
    if (exportable.empty()) {
        app.ShowStatus("Nothing to export: only pictures, videos and 3D models are exported");
        return;
    }
    if (JobRunning(app.jobs)) {
        app.ShowStatus(JobWaitMessage(app.jobs));
        return;
    }
    if (folder.empty()) {
        app.AskForFiles(PickFolderRequest("Export " + description + " to a folder"),
                        [&app, ids, description](std::vector<std::string> paths) {
                            if (!paths.empty()) ExportItems(app, ids, description, paths.front());
                        });
        return;
    }
    if (folder.back() != '/') folder += '/';
    std::vector<ExportEntry> entries =
        PlanExport(exportable, folder, [](const std::string& path) { return FileExists(path); });
    std::string folderName = folder.substr(0, folder.size() - 1);
    folderName = FileName(folderName);
    const std::string first = entries.empty() ? std::string() : entries.front().path;
    auto job = std::make_unique<Job>();
    job->kind = JobKind::Export;
    job->title = "Exporting";
    job->detail = std::to_string(entries.size()) + (entries.size() == 1 ? " file" : " files");
    job->completion = [&app, folderName, first](Job& done) {
        if (done.ok) {
            app.ShowStatus("Exported " + done.message + " to " + folderName);
            if (!app.ScreenshotMode()) ShowInExplorer(first);
        } else {
            app.ShowStatus(done.message, true);
        }
        if (app.ScreenshotMode()) {
            std::printf("export-files: %s\n", done.message.c_str());
            std::fflush(stdout);
        }
    };
    StartJob(
        app.jobs, std::move(job),
        [entries = std::move(entries)](Job& j) {
            const ExportOutcome out = WriteExport(entries, [&j](float p) { j.progress = p; });
            j.ok = out.Ok();
            j.message = ExportMessage(out);
        },
        glfwGetTime(), app.ScreenshotMode(), [] { WakeMainLoop(); });
    app.RequestRedraw();
    if (app.ScreenshotMode()) PollJob(app.jobs, glfwGetTime());
}

}  // namespace pinwall
