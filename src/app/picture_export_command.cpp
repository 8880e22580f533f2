// "Export board as picture..." and "Export selection as picture...": the board drawn off-screen
// in tiles at the scale chosen, then encoded and written by the background job.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/core/export_file_names.h"
#include "app/core/picture_export.h"
#include "app/window_callbacks.h"
#include "media/picture/jpeg_encode.h"
#include "media/picture/png_encode.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "render/asset_activation.h"
#include "render/board_thumbnail.h"

namespace pinwall {
namespace {

std::string SizeText(const PictureExportPlan& plan) {
    return std::to_string(plan.width) + " \xC3\x97 " + std::to_string(plan.height);
}

}  // namespace

void App::ExportPicture(bool selectionOnly, const std::string& path, float scale) {
    Rect region;
    if (!ExportRegion(Active().board, selectionOnly ? &Active().selection : nullptr, region)) {
        ShowStatus(selectionOnly ? "Select the items to export first" : "The board is empty");
        return;
    }
    if (JobRunning(jobs)) {
        ShowStatus(JobWaitMessage(jobs));
        return;
    }
    auto pickFile = [this, selectionOnly](const PictureExportPlan& plan) {
        const std::string suggested =
            SuggestedSaveName("", Active().doc.title, "Untitled", selectionOnly ? " (selection).png" : ".png");
        AskForFiles(SaveFileRequest("Pictures (*.png, *.jpg)", "*.png;*.jpg;*.jpeg", "png", suggested),
                    [this, plan](std::vector<std::string> paths) {
                        if (!paths.empty()) WritePicture(plan, paths.front());
                    });
    };
    if (scale > 0) {
        const PictureExportPlan plan = PlanPictureExport(region, scale);
        if (path.empty())
            pickFile(plan);
        else
            WritePicture(plan, path);
        return;
    }
    // The two scales on offer: as the view shows the board now, and every pixel of the largest
    // picture in it.
    const PictureExportPlan view = PlanPictureExport(region, Active().board.camera.zoom);
    const float full = FullPixelScale(Active().board, region);
    const PictureExportPlan whole = PlanPictureExport(region, full > 0 ? full : 1.0f);
    if (!path.empty()) {
        WritePicture(whole, path);
        return;
    }
    auto label = [](const char* what, const PictureExportPlan& p) {
        return std::string(what) + (p.error.empty() ? "  (" + SizeText(p) + ")" : "  (too large)");
    };
    ShowDialog(selectionOnly ? "Export the selection as a picture" : "Export the board as a picture",
               "At the zoom of the view, or with every pixel of the largest picture in it (at most " +
                   std::to_string(kMaxExportSide) + " pixels a side).",
               {label("View zoom", view), label("Full size", whole), "Cancel"}, [pickFile, view, whole](int choice) {
                   if (choice == 0) pickFile(view);
                   if (choice == 1) pickFile(whole);
               });
}

void App::WritePicture(const PictureExportPlan& plan, const std::string& path) {
    auto refuse = [&](const std::string& message) {
        ShowStatus(message, true);
        if (ScreenshotMode()) {
            std::printf("export-picture: %s\n", message.c_str());
            std::fflush(stdout);
        }
    };
    if (!plan.error.empty()) {
        refuse(plan.error);
        return;
    }
    if (JobRunning(jobs)) {
        ShowStatus(JobWaitMessage(jobs));
        return;
    }
    FinishGlides(Active().glides, Active().board);
    Active().board.Normalize();
    ActivateArrivals(Active().board);
    AwaitFirstVideoFrames(Active().board, std::chrono::milliseconds(3000));
    // Drawn here (the board's textures live with this window's context), written by the job.
    std::vector<uint8_t> rgba;
    if (!RenderBoardPicture(renderer, Active().board, settings, plan.region, plan.scale, plan.width, plan.height,
                            PictureTileSize(), rgba, nullptr)) {
        refuse("Could not draw the picture (" + SizeText(plan) + ")");
        return;
    }
    const std::string file = FileName(path), size = SizeText(plan);
    const bool jpeg = ExportsAsJpeg(path);
    auto job = std::make_unique<Job>();
    job->kind = JobKind::Export;
    job->title = "Exporting";
    job->detail = file + "  (" + size + ")";
    job->completion = [this, file, size, path](Job& done) {
        if (done.ok)
            ShowStatus("Exported " + file + "  (" + size + ")");
        else
            ShowStatus("Could not write " + file, true);
        if (ScreenshotMode()) {
            std::printf("export-picture: %s\n", done.ok ? (size + " written to " + path).c_str() : "failed");
            std::fflush(stdout);
        }
    };
    const int width = plan.width, height = plan.height;
    StartJob(
        jobs, std::move(job),
        [rgba = std::move(rgba), width, height, jpeg, path](Job& j) mutable {
            std::vector<uint8_t> bytes;
            if (jpeg) {
                RgbaImage image;
                image.width = width;
                image.height = height;
                image.pixels.assign(rgba.data(), rgba.data() + rgba.size());
                std::vector<uint8_t>().swap(rgba);  // one copy of the pixels at a time
                j.progress = 0.05f;
                bytes = EncodeJpeg(image, 92);
            } else {
                j.progress = 0.05f;
                bytes = EncodePng(rgba.data(), width, height);
            }
            j.progress = 0.6f;
            j.ok = !bytes.empty() && WriteFileAtomic(path, std::span<const uint8_t>(bytes),
                                                     [&j](float p) { j.progress = 0.6f + 0.4f * p; });
        },
        glfwGetTime(), ScreenshotMode(), [] { WakeMainLoop(); });
    RequestRedraw();
    if (ScreenshotMode()) PollJob(jobs, glfwGetTime());
}

}  // namespace pinwall
