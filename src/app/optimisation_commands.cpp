// Making a board lighter and bringing the full pictures back: the confirmation, the optimise and
// restore jobs and their completion on the board they started on.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/app.h"
#include "app/core/picture_optimisation.h"
#include "app/window_callbacks.h"

namespace pinwall {
namespace {

// The results a job hands to its completion.
struct SwapResults {
    // The job's work fills these and its completion reads them, both through one shared_ptr that
    // outlives the function that started the job.
    std::vector<AssetSwap> swaps;
    int32_t failures = 0;
};

}  // namespace

void App::SelectLargerPictures() {
    LargerPictureList larger = LargerPictures(Active().board, settings.maxImageSide);
    Active().selection = std::move(larger.ids);
    ShowStatus(larger.message);
}

void App::AskOptimizeScene() {
    const OptimiseQuestion q = OptimiseSceneQuestion(Active().board, Active().selection, settings.maxImageSide);
    if (!q.ask) {
        ShowStatus(q.message);
        return;
    }
    ShowDialog(q.title, q.message, {"Yes", "Cancel"}, [this](int chosen) {
        if (chosen == 0) OptimizeBoardImages();
    });
}

void App::OptimizeBoardImages() {
    if (JobRunning(jobs)) {
        ShowStatus(JobWaitMessage(jobs));
        return;
    }
    std::vector<AssetRef> assets =
        DistinctAssets(Active().board, OptimisationCandidates(Active().board, Active().selection, false));
    if (assets.empty()) {
        ShowStatus(kNoPicturesOnBoardMessage);
        return;
    }
    const int side = settings.maxImageSide;
    const uint64_t tabKey = Active().id;
    auto results = std::make_shared<SwapResults>();
    auto job = std::make_unique<Job>();
    job->title = kOptimisingTitle;
    job->detail = PictureCountText(assets.size());
    job->completion = [this, tabKey, results](Job&) {
        if (Active().id != tabKey) {
            ShowStatus(kSwitchBackMessage, true);
            return;
        }
        if (results->swaps.empty()) {
            ShowStatus(kAlreadyLightMessage);
            return;
        }
        PushUndo(Active().history, Active().board);
        SwapAssets(Active().board, results->swaps);
        MarkChanged();
        ShowStatus(OptimiseDoneMessage(results->swaps));
    };
    StartJob(
        jobs, std::move(job),
        [assets = std::move(assets), side, results](Job& j) {
            results->swaps = OptimiseAssets(assets, side, [&j](float p) { j.progress = p; });
            j.ok = true;
        },
        glfwGetTime(), ScreenshotMode(), [] { WakeMainLoop(); });
    RequestRedraw();
}

void App::RestoreOriginals() {
    if (JobRunning(jobs)) {
        ShowStatus(JobWaitMessage(jobs));
        return;
    }
    std::vector<AssetRef> assets = RestorableAssets(Active().board, Active().selection, false);
    if (assets.empty()) {
        ShowStatus(kNothingToRestoreMessage);
        return;
    }
    const uint64_t tabKey = Active().id;
    auto results = std::make_shared<SwapResults>();
    auto job = std::make_unique<Job>();
    job->title = kRestoringTitle;
    job->detail = PictureCountText(assets.size());
    job->completion = [this, tabKey, results](Job&) {
        if (Active().id != tabKey) {
            ShowStatus(kSwitchBackMessage, true);
            return;
        }
        if (!results->swaps.empty()) {
            PushUndo(Active().history, Active().board);
            SwapAssets(Active().board, results->swaps);
            MarkChanged();
        }
        bool error = false;
        const std::string message = RestoreDoneMessage(results->swaps.size(), results->failures, error);
        ShowStatus(message, error);
    };
    StartJob(
        jobs, std::move(job),
        [assets = std::move(assets), results](Job& j) {
            RestoreOutcome out = RestoreAssets(assets, [&j](float p) { j.progress = p; });
            results->swaps = std::move(out.swaps);
            results->failures = out.failures;
            j.ok = true;
        },
        glfwGetTime(), ScreenshotMode(), [] { WakeMainLoop(); });
    RequestRedraw();
}

}  // namespace pinwall
