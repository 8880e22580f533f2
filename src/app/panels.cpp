// The floating panels, in the frame's fixed order, and what their answers do to the App.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/app.h"
#include "app/help_sections.h"
#include "board/views.h"
#include "ui/dialog_draw.h"
#include "ui/help_and_about.h"
#include "ui/panels.h"
#include "ui/views_panel.h"

namespace pinwall {
namespace {
// Draws the floating panels once per frame and carries out what each one answers. Panels return
// small action values, and DrawPanels turns them into board edits, camera moves or changes to the
// open flags. Dialogs wait in a queue and are handled last, where the front one's answer goes to
// its callback.
constexpr float kRailWidth = 44;  // window units at UI scale 1
}  // namespace

void App::ShowDialog(std::string title, std::string text, std::vector<std::string> buttons,
                     std::function<void(int)> onChosen, int defaultIndex) {
    dialogs.queue.push_back({std::move(title), std::move(text), std::move(buttons), defaultIndex, std::move(onChosen)});
    RequestRedraw();
}

AboutInputs App::AboutWindowInputs(double now) const {
    // "Saving as": the name new boards are saved with, the account name when none is set.
    return AboutInputs{EffectiveAuthor(), now, panels.aboutOpenTime, ScreenshotMode()};
}

void App::DrawPanels(const UiContext& ui) {
    const float W = static_cast<float>(win.width), H = static_cast<float>(win.height);

    DrawItemToolbar(ui);
    DrawDrawingToolbar(ui);
    DrawGroupRename(ui);
    DrawGroupNavigator(ui);
    DrawFlyBanner(ui, Active().ui.input.itemLabel, Active().ui.input.itemLabelTime, W);
    DrawContextMenu(ui);
    DrawNoteEditing(ui);
    DrawSettings(ui);
    if (panels.viewsOpen) {
        ViewsPanelAction act = DrawViewsPanel(ui, Active().board, kRailWidth * ui.s);
        if (act.close) panels.viewsOpen = false;
        if (act.renamed) MarkChanged();
        if (act.goTo >= 0)
            if (auto v = GoToViewTarget(Active().board, act.goTo))
                StartFlight(Active().flight, Active().board.camera, v->x, v->y, v->zoom);
        if (act.save >= -1) {
            PushUndo(Active().history, Active().board);
            ShowStatus(SaveView(Active().board, act.save).message);
            MarkChanged();
        }
        if (act.remove >= 0) {
            PushUndo(Active().history, Active().board);
            DeleteView(Active().board, act.remove);
            MarkChanged();
        }
    }
    DrawSimilar(ui);
    DrawLibrary(ui);
    if (panels.helpOpen && !DrawHelpOverlay(ui, HelpSections(), W, H)) panels.helpOpen = false;
    if (DrawZoomReadout(ui, Active().board)) {
        CancelFlight(Active().flight);
        ZoomAt(Active().board.camera, {Active().board.camera.viewW * 0.5f, Active().board.camera.viewH * 0.5f}, 1.0f);
    }
    if (panels.aboutOpen) {
        const double now = glfwGetTime();
        if (panels.aboutOpenTime < 0) panels.aboutOpenTime = now;
        AboutAction act = DrawAboutWindow(ui, AboutWindowInputs(now), W, H);
        if (act.close || act.changeAuthor) {
            panels.aboutOpen = false;
            panels.aboutOpenTime = -1;
        }
        if (act.changeAuthor) panels.settingsOpen = true;
    }
    const int chosen = DrawDialog(ui, dialogs, glfwGetTime(), ScreenshotMode(), W, H);
    if (chosen != -2) {
        DialogRequest done = std::move(dialogs.queue.front());
        dialogs.queue.pop_front();
        dialogs.openTime = -1;
        RequestRedraw();
        if (done.onChosen) done.onChosen(chosen);
    }
}

}  // namespace pinwall
