// The open and save dialogs run beside the frame loop: the window goes on drawing while one is
// open, and its answer is handed on by the first frame after it closed.
#include <utility>

#include "app/app.h"
#include "app/window_callbacks.h"

namespace pinwall {

bool App::AskForFiles(FileDialogRequest request, std::function<void(std::vector<std::string>)> then) {
    if (FileDialogOpen()) {
        if (then) then({});
        return false;
    }
    if (ScreenshotMode() || !loop.started) {
        std::vector<std::string> paths = RunFileDialog(request);
        if (then) then(std::move(paths));
        return false;
    }
    std::shared_ptr<FileDialogRun> run = StartFileDialog(std::move(request), [] { WakeMainLoop(); });
    if (!run) {
        if (then) then({});
        return false;
    }
    fileDialog = FileDialogWait{std::move(run), std::move(then), Active().id};
    RequestRedraw();
    return true;
}

void App::PollFileDialog() {
    if (!fileDialog.run || !FileDialogFinished(*fileDialog.run)) return;
    FileDialogWait done = std::exchange(fileDialog, FileDialogWait{});
    std::vector<std::string> paths = FileDialogAnswer(*done.run);
    RequestRedraw();
    // The answer belongs to the board it was asked for.
    const int index = TabIndexOf(done.tab);
    if (index < 0)
        paths.clear();
    else if (index != currentTab)
        SwitchTab(index);
    if (done.then) done.then(std::move(paths));
}

}  // namespace pinwall
