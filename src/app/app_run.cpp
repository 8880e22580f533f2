// The event-driven loop: frames are drawn only while something changes.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <signal.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "app/app.h"
#include "app/core/frame_delay.h"
#include "app/core/self_test.h"
#include "app/frame_counter.h"
#include "app/window_callbacks.h"
#include "media/picture/image_asset.h"
#include "media/video/frame_index.h"
#include "media/video/video_asset.h"
#include "media/video/video_watch.h"
#include "render/asset_activation.h"

namespace pinwall {
namespace {

// The session ends the program (SIGTERM, SIGHUP when its terminal goes, Ctrl+C): no one is there
// to answer a save prompt, so the loop writes the recovery copies of the unsaved boards and ends.
volatile std::sig_atomic_t g_endSignal = 0;

void OnEndSignal(int signal) { g_endSignal = signal; }

void CatchEndSignals() {
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the event wait returns early
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

}  // namespace

bool App::Busy() const {
    if (load.loader.pending.load() > 0 || Active().flight.active || !Active().glides.empty() || !keys.waiting.empty() ||
        !mouse.waiting.empty() || Active().ui.input.panning || Active().drag.kind != DragKind::None ||
        Active().ui.input.modelDrag != DragKind::None || JobRunning(jobs) || jobs.display.showing ||
        JobRunning(libraryIndexing) || libraryIndexing.display.showing || windowDrag.active)
        return true;
    for (const auto& p : Active().board.items)
        if ((p->kind == ItemKind::Model && p->turntable) || (p->kind == ItemKind::Note && p->pulse)) return true;
    const double now = glfwGetTime();
    if (Active().ui.input.itemLabelTime >= 0 && now - Active().ui.input.itemLabelTime < 1.6) return true;
    if (CommentsAnimating()) return true;
    if (Active().ui.rename.pendingRename) return true;  // a rename is about to open
    // The unsaved mark of a board that has just changed animates in.
    auto freshlyChanged = [now](const BoardTab& t) { return t.doc.dirty && now - t.doc.dirtySince < 1.4; };
    for (const BoardTab& t : tabs)
        if (freshlyChanged(t)) return true;
    // Opening animations of the dialog and the about window.
    if (!dialogs.queue.empty() && (dialogs.openTime < 0 || now - dialogs.openTime < 0.2)) return true;
    if (panels.aboutOpen && (panels.aboutOpenTime < 0 || now - panels.aboutOpenTime < 0.2)) return true;
    return false;
}

double App::UntilNextChange(double now) const {
    // Queued input is handed to frames one change at a time: the next frame goes at once.
    if (!keys.waiting.empty() || !mouse.waiting.empty()) return 0;
    // Animations and interactions step at most at the display's refresh.
    const double paced = UntilPacedFrame(now, loop.lastFrameAt, loop.frameSeconds);
    double until = Busy() ? paced : kNoChange;
    // Status messages only fade in and out; while they stand, the next frame is due when the
    // first begins to fade.
    const double sinceAged = loop.statusAgedAt < 0 ? 0 : std::max(0.0, now - loop.statusAgedAt);
    if (const double fade = StatusSecondsToNextChange(status, sinceAged); fade >= 0)
        until = EarlierChange(until, std::max(paced, fade));
    // A playing GIF in view changes when its next frame is due. A playing video needs no timer:
    // its decoder wakes the loop when a new frame is ready and the video is in view.
    const Camera& cam = Active().board.camera;
    for (const auto& p : Active().board.items) {
        const Item& it = *p;
        if (it.kind != ItemKind::Picture || !it.playing || !it.image || !it.image->IsAnimated() || it.hidden) continue;
        if (!ItemOnScreen(it, cam)) continue;
        const double next = SecondsToNextFrame(it.image->delays, it.image->durationMs, now);
        if (next >= 0) until = EarlierChange(until, std::max(paced, next));
    }
    return until;
}

void App::ShowStatus(const std::string& text, bool error) {
    PushStatus(status, text, error);
    RequestRedraw();
}

void App::MarkChanged(BoardTab& t) {
    const double now = win.glfwReady ? glfwGetTime() : 0.0;
    t.doc.editCounter += 1;
    t.doc.changedAt = now;
    if (t.doc.uncopiedSince < 0) t.doc.uncopiedSince = now;
    if (!t.doc.dirty) {
        t.doc.dirty = true;
        t.doc.dirtySince = win.glfwReady ? glfwGetTime() : 0.0;
        UpdateWindowTitle();
    }
}

void App::Run() {
    if (ScreenshotMode()) {
        // Every video shows a decoded frame (3 s at most).
        UpdateVideoWatchers(Active().board);
        for (int i = 0; i < 300; ++i) {
            RefreshVideoTextures(Active().board);
            bool waiting = false;
            for (const auto& p : Active().board.items)
                if (p->kind == ItemKind::Video && p->video && p->video->decoder && !p->video->texture.name &&
                    !p->video->decoder->failed.load() && p->video->decoder->watched.load())
                    waiting = true;
            if (!waiting) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (int i = 0; i < 8; ++i) Frame(1.0f / 60.0f);
        if (!WriteScreenshot(shot, options.shotPath)) {
            std::fprintf(stderr, "pinwall: could not write the screenshot %s\n", options.shotPath.c_str());
            loop.exitCode = 1;
        }
        if (options.selftest && RunSelfTestNow() != 0) loop.exitCode = 1;
        return;
    }
    if (options.selftest) {
        loop.exitCode = RunSelfTestNow();
        return;
    }

    CatchEndSignals();
    double prev = glfwGetTime();
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor); mode && mode->refreshRate > 0)
            loop.frameSeconds = 1.0 / mode->refreshRate;
    while (true) {
        const bool pinOnTop = chrome.pinned;
        const double before = glfwGetTime();
        const double untilWake = loop.wakeAt >= 0 ? std::max(0.0, loop.wakeAt - before) : -1.0;
        const double untilChange = UntilNextChange(before);
        LoopDecision decision = DecideLoopStep(loop.frames, untilChange, pinOnTop, untilWake);
        loop.eventArrived = false;
        if (decision.poll) {
            glfwPollEvents();
        } else {
            // Settled: nothing on the board changes by itself (a timer the interface set, like a
            // tooltip's delay, does not count).
            if (untilChange < 0) PublishSettled(win.window, loop.framesDrawn);
            glfwWaitEventsTimeout(decision.waitTimeout);
        }
        LoopWake wake;
        wake.input = loop.eventArrived;
        wake.posted = TakeWakeRequest();
        wake.due = decision.drawWhenDue && glfwGetTime() >= before + decision.waitTimeout;
        // A frame the interface asked for at a time (a tooltip's delay) is drawn like an event's.
        if (loop.wakeAt >= 0 && glfwGetTime() >= loop.wakeAt) {
            loop.wakeAt = -1;
            wake.input = true;
        }
        // Pinned, the window may see no pointer events at all: the polled pointer decides.
        const bool draw = FinishLoopTurn(loop.frames, decision, pinOnTop, wake) || (pinOnTop && PinnedPollChanged());

        if (g_endSignal) {
            g_endSignal = 0;
            if (recovery.thread.joinable() && settings.recoveryCopies) {
                WriteRecoveryCopiesNow();
                break;  // the copies of the unsaved boards stay for the next start
            }
            RequestQuit();  // without recovery copies, ending would lose the unsaved boards
        }
        TickRecovery(glfwGetTime());
        if (glfwWindowShouldClose(win.window)) {
            glfwSetWindowShouldClose(win.window, GLFW_FALSE);
            RequestQuit();
        }
        if (loop.quitConfirmed) break;
        if (!draw) continue;

        double now = glfwGetTime();
        loop.lastFrameAt = now;
        Frame(FrameDelta(now, prev));
        prev = now;
        if (const double delay = FrameDelaySeconds(); delay > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    }
}

int App::RunSelfTestNow() {
    SelfTestResult r = RunSelfTest(BuiltInSelfChecks(), stdout);
    return r.failed == 0 ? 0 : 1;
}

}  // namespace pinwall
