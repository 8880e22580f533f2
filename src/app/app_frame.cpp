// One frame, in its fixed order.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <utility>

#include "app/app.h"
#include "app/command_table.h"
#include "app/frame_counter.h"
#include "app/window_callbacks.h"
#include "editing/comment_navigation.h"
#include "editing/model_view_controls.h"
#include "media/video/video_watch.h"
#include "render/asset_activation.h"
#include "render/board_drawing.h"
#include "ui/board_overlay.h"
#include "ui/crop_bar.h"
#include "ui/drop_target.h"
#include "ui/job_card_draw.h"
#include "ui/loading_card.h"
#include "ui/panels.h"
#include "ui/status_messages_draw.h"

namespace pinwall {

void App::Frame(float dt) {
    // 1. Sizes; a minimised window draws nothing.
    glfwGetWindowSize(win.window, &win.width, &win.height);
    glfwGetFramebufferSize(win.window, &win.fbWidth, &win.fbHeight);
    if (win.width < 1 || win.height < 1) {
        HandOnHeldKeys(*this);  // nothing will see them now; held keys must not keep the loop busy
        return;
    }

    // 2. Camera viewport and the palette settings the board lays out with.
    Active().board.camera.viewW = static_cast<float>(win.width);
    Active().board.camera.viewH = static_cast<float>(win.height);
    Active().board.paletteSize = settings.paletteSize;
    Active().board.paletteGap = settings.paletteGap;
    Active().board.paletteColumns = settings.paletteColumns;

    // 3. Frame time, frozen in screenshot mode so animations hold still.
    loop.frameTime = ScreenshotMode() ? 0.0f : static_cast<float>(glfwGetTime());

    // 4. Interface frame. Whatever waits for a time asks again while it draws.
    loop.wakeAt = -1;
    CoverTexts();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ApplyTrickledMouse(*this);
    // 9. Pin-on-top hover, polled before the interface's frame starts: while the window lets
    // clicks through it sees no pointer events, and the interface hovers with the polled pointer.
    PollPinned();
    ImGui::NewFrame();
    ApplyTrickledDoubleClicks(*this);

    DeleteRetiredGpuObjects();
    FollowWindowDrag();

    // 5-6. Incoming tabs and dropped paths.
    if (incoming.Waiting()) {
        AdoptIncomingTabs();
        glfwFocusWindow(win.window);
    }
    if (dropTarget)
        for (WindowDrop& drop : TakeWindowDrops(*dropTarget)) {
            if (!drops.paths.empty()) OpenDroppedPaths();  // GLFW's drop came first
            drops.paths = std::move(drop.paths);
            drops.point = drop.point;
            OpenDroppedPaths();
            glfwFocusWindow(win.window);
        }
    if (!drops.paths.empty()) {
        OpenDroppedPaths();
        glfwFocusWindow(win.window);
    }

    // 7. Finished loads.
    AdoptLoadResults();
    ActivateArrivals(Active().board);
    UpdateVideoWatchers(Active().board);
    RefreshVideoTextures(Active().board);

    // 8. The background job.
    if (PollJob(jobs, glfwGetTime())) {
        RequestRedraw();
        if (jobs.quitAfterJob && !JobRunning(jobs)) {
            jobs.quitAfterJob = false;
            RequestQuit();
        }
    }
    PollFileDialog();

    // 10. Loading time, for the loading card.
    load.loadingTime = load.loader.pending.load() > 0 ? load.loadingTime + dt : 0.0f;

    // 11. Library updates: boards added from a folder, read in the background.
    PollLibraryIndexing();

    // 12. Input. While pinned only Ctrl+T (unpin) counts; while the window follows the pointer the
    // board sees nothing.
    if (!ScreenshotMode() && chrome.pinned) {
        const ImGuiIO& io = ImGui::GetIO();
        const uint8_t mods = (io.KeyCtrl ? kCtrl : 0) | (io.KeyShift ? kShift : 0) | (io.KeyAlt ? kAlt : 0);
        for (const KeyChord& k : EffectiveKeys(CommandById(CommandId::TogglePin)))
            if (k.mods == mods && ImGui::IsKeyPressed(k.key, false) && !io.WantTextInput) SetPinned(false);
    } else if (!ScreenshotMode() && !windowDrag.active) {
        HandleBoardPointer();
        HandleKeyboard();
    }

    // A drag or a save reads positions: items still gliding land first.
    if (Active().drag.kind != DragKind::None) FinishGlides(Active().glides, Active().board);

    // 13. Items taking part in a drag are left alone by the table layout.
    Active().board.heldTables = DraggedIds(Active().drag);

    // 14. Consistency pass.
    Active().board.Normalize();

    // 15. A slow second click on a selected group's title opens its rename field once its time has come.
    if (Active().ui.rename.pendingRename && glfwGetTime() >= Active().ui.rename.pendingRenameAt) {
        const uint64_t id = std::exchange(Active().ui.rename.pendingRename, 0);
        if (Active().selection == Selection{id} && Active().board.Find(id)) StartGroupRename(id);
    }

    // 16. Animations.
    if (Active().flight.active) AdvanceFlight(Active().flight, Active().board.camera, dt);
    AdvanceGlides(Active().glides, Active().board, dt);
    StepComments(dt);
    for (const auto& p : Active().board.items)
        if (p->kind == ItemKind::Model) AdvanceTurntable(*p, dt);

    // 17. Status messages age: by the clock in the window, where no frame is drawn while they
    // stand still (the frame's step is capped), by the frame's step for a screenshot.
    if (ScreenshotMode()) {
        AgeStatus(status, dt);
    } else {
        const double now = glfwGetTime();
        AgeStatus(status, loop.statusAgedAt < 0 ? dt : static_cast<float>(now - loop.statusAgedAt));
        loop.statusAgedAt = now;
    }

    // Items that arrived through input, undo or the job: their textures before drawing.
    ActivateArrivals(Active().board);

    // 18-19. Target and frame start.
    if (ScreenshotMode() && shot.samples.fbo)
        BindScreenshotTarget(shot);
    else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, win.fbWidth, win.fbHeight);
    }
    renderer.BeginFrame(win.fbWidth, win.fbHeight, static_cast<float>(win.fbWidth) / win.width);

    // 20. The board, its overlay, then the panels. What the overlay shows of the pointer also
    // decides the items' own badges, drawn with the board.
    OverlayInputs overlay;
    overlay.settings = &settings;
    overlay.groups = &Groups();
    overlay.fonts = &fonts;
    overlay.uiScale = win.uiScale;
    overlay.windowW = static_cast<float>(win.width);
    overlay.windowH = static_cast<float>(win.height);
    overlay.maximised = Maximised();
    overlay.loading = load.loader.pending.load() > 0;
    overlay.selection = &Active().selection;
    overlay.editingNote = Active().ui.notes.noteId;
    overlay.drag = &Active().drag;
    overlay.renamingGroup = Active().ui.rename.renaming;
    // The group just flown to flashes with the banner that names it.
    if (Active().ui.input.itemLabelTime >= 0) {
        const float elapsed = static_cast<float>(glfwGetTime() - Active().ui.input.itemLabelTime);
        if (elapsed >= 0 && elapsed < 1.6f) {
            overlay.flashItem = Active().ui.input.lastGroupId;
            overlay.flashStrength = std::max(0.0f, std::min({1.0f, 6 * elapsed, 3 * (1.6f - elapsed)}));
        }
    }
    const std::vector<CommentMarker> commentMarkers =
        LayoutCommentMarkers(Active().board, Active().comments, {Active().board.camera, win.uiScale, CommentClock()});
    overlay.commentMarkers = &commentMarkers;
    overlay.hoverPalette = Active().ui.swatch.paletteId;
    overlay.hoverSwatch = Active().ui.swatch.index;
    overlay.hoverRemoveMark = Active().ui.swatch.onRemoveMark;
    if (Active().ui.tablePress) {
        double mx = 0, my = 0;
        if (win.window) glfwGetCursorPos(win.window, &mx, &my);
        const Vec2 a = *Active().ui.tablePress, b{static_cast<float>(mx), static_cast<float>(my)};
        overlay.tableDrag = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    overlay.rotateCursor = Active().ui.input.rotateHover || Active().drag.kind == DragKind::Rotate;
    if (tool == Tool::Pen || tool == Tool::Line || tool == Tool::Arrow) {
        overlay.toolCursor = 1;
        overlay.toolRadius = settings.penSize * 0.5f;
        overlay.toolColour = settings.penColor;
    } else if (tool == Tool::Eraser) {
        overlay.toolCursor = 2;
        overlay.toolRadius = 8 * win.uiScale;
    }
    // Hover decorations belong to selecting: the drawing tools and click-through leave them out.
    const bool hoverShows = tool == Tool::Select && !chrome.pinned;
    if (hoverShows && options.hover) {
        // Hover decorations as if the mouse stood at the window centre (for screenshots of them).
        overlay.mouse = Vec2{win.width * 0.5f, win.height * 0.5f};
    } else if (hoverShows && !ScreenshotMode() && !ImGui::GetIO().WantCaptureMouse) {
        double mx = 0, my = 0;
        glfwGetCursorPos(win.window, &mx, &my);
        overlay.mouse = Vec2{static_cast<float>(mx), static_cast<float>(my)};
    }
    BoardDrawInputs drawInputs{&settings, win.uiScale, loop.frameTime};
    if (Active().ui.drawing.drag == StrokeDrag::Pen || Active().ui.drawing.drag == StrokeDrag::Straight) {
        drawInputs.live.points = &Active().ui.drawing.points;
        drawInputs.live.radius = std::max(0.5f, settings.penSize * 0.5f);
        drawInputs.live.colour = settings.penColor;
        drawInputs.live.style = static_cast<uint8_t>(std::clamp(settings.penStyle, 0, 2));
        drawInputs.live.arrows = ToolArrows(tool, Pen());
    }
    if (Cropping(Active().ui.crop)) {
        drawInputs.cropItem = Active().ui.crop.item;
        drawInputs.cropRect = Active().ui.crop.rect;
    }
    drawInputs.comments = &Active().comments;
    drawInputs.greyscale = Active().greyscale;
    // The colour picker on a model or a note reads the pixel the board was just drawn with: in
    // colour, whatever is shown in grey; the board is drawn again as shown once it is read.
    const bool pickNow = Active().ui.pendingPick && !ScreenshotMode();
    if (pickNow) drawInputs.colourOnly = true;
    itemMarks.BeginWindowFrame(Active().board, overlay);
    DrawBoard(renderer, Active().board, drawInputs);
    if (pickNow) {
        const float k = static_cast<float>(win.fbWidth) / std::max(1, win.width);
        uint8_t pixel[4] = {};
        if (ReadFramePixel(static_cast<int>(Active().ui.pendingPick->x * k),
                           static_cast<int>(Active().ui.pendingPick->y * k), win.fbHeight, pixel))
            FinishPendingPick(pixel);
        else
            Active().ui.pendingPick.reset();
        drawInputs.colourOnly = false;
        DrawBoard(renderer, Active().board, drawInputs);
    }
    itemMarks.EndWindowFrame();
    DrawBoardOverlay(Active().board, overlay);
    if (Cropping(Active().ui.crop)) {
        std::optional<Vec2> pointer;
        if (!ScreenshotMode() && win.window) {
            double mx = 0, my = 0;
            glfwGetCursorPos(win.window, &mx, &my);
            pointer = Vec2{static_cast<float>(mx), static_cast<float>(my)};
        }
        DrawCropOverlay(Active().board, Active().ui.crop, pointer, win.uiScale);
    }
    UiContext ui{&fonts, win.uiScale, dt, glfwGetTime(), &loop.wakeAt};
    DrawChrome(ui);
    DrawPanels(ui);
    LoadingCardInputs card;
    card.pending = load.loader.pending.load();
    card.total = load.loader.total.load();
    card.done = load.loader.done.load();
    card.progress = load.loader.progress.load();
    if (card.pending > 0) card.currentName = load.loader.CurrentName();
    card.loadingTime = load.loadingTime;
    card.screenshot = ScreenshotMode();
    card.now = glfwGetTime();
    DrawLoadingCard(card, fonts, win.uiScale, overlay.windowW, overlay.windowH);
    // One card at a time: the library's reading shows while no other job's card does.
    if (jobs.display.showing || !libraryIndexing.display.showing)
        DrawJobCard(ui, jobs.display, JobRunning(jobs), glfwGetTime(), ScreenshotMode(), overlay.windowW,
                    overlay.windowH);
    else
        DrawJobCard(ui, libraryIndexing.display, JobRunning(libraryIndexing), glfwGetTime(), ScreenshotMode(),
                    overlay.windowW, overlay.windowH);
    DrawStatusMessages(status, fonts, win.uiScale, overlay.windowW, overlay.windowH, tool != Tool::Select);

    // 21. Finish the interface frame and show it.
    if (!ScreenshotMode()) ApplyCursor(win.window, cursors, ImGui::GetMouseCursor());
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (!ScreenshotMode()) glfwSwapBuffers(win.window);
    PublishFrameCount(win.window, ++loop.framesDrawn);
    // A move or resize asked for by the bar, the logo or an edge starts after the frame.
    RunWindowDragRequest();
    // This frame has seen the keys pressed since the last one: their held releases may follow.
    HandOnHeldKeys(*this);
}

}  // namespace pinwall
