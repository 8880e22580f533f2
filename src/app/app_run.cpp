// The event-driven loop: frames are drawn only while something changes.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/app.h"
#include "app/core/self_test.h"
#include "app/window_callbacks.h"

namespace vela {
namespace {

// A termination request from the session (SIGTERM, or Ctrl+C in a terminal) is taken as a request
// to quit, handled by the loop like the window's close button.
volatile std::sig_atomic_t g_quitSignal = 0;

void OnQuitSignal(int) { g_quitSignal = 1; }

}  // namespace

bool App::Busy() const {
    // The moving parts (status messages, drags, loads, flights, animations, playing media) join this
    // list as they arrive.
    return false;
}

void App::RequestQuit() {
    // Unsaved changes will be asked about here once saving exists.
    loop.quitConfirmed = true;
}

void App::Run() {
    if (ScreenshotMode()) {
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

    std::signal(SIGTERM, OnQuitSignal);
    std::signal(SIGINT, OnQuitSignal);
    double prev = glfwGetTime();
    while (true) {
        const bool busy = Busy();
        const bool pinOnTop = false;  // pin-on-top mode arrives with the window chrome
        LoopDecision decision = DecideLoopStep(loop.frames, busy, pinOnTop);
        loop.eventArrived = false;
        if (decision.poll)
            glfwPollEvents();
        else
            glfwWaitEventsTimeout(decision.waitTimeout);
        const bool event = loop.eventArrived || TakeWakeRequest();
        const bool draw = FinishLoopTurn(loop.frames, decision, pinOnTop, event);

        if (g_quitSignal) {
            g_quitSignal = 0;
            RequestQuit();
        }
        if (glfwWindowShouldClose(win.window)) {
            glfwSetWindowShouldClose(win.window, GLFW_FALSE);
            RequestQuit();
        }
        if (loop.quitConfirmed) break;
        if (!draw) continue;

        double now = glfwGetTime();
        Frame(FrameDelta(now, prev));
        prev = now;
    }
}

int App::RunSelfTestNow() {
    SelfTestResult r = RunSelfTest(BuiltInSelfChecks(), stdout);
    return r.failed == 0 ? 0 : 1;
}

}  // namespace vela
