#include "app/window_callbacks.h"

#define GLFW_INCLUDE_NONE
#include <backends/imgui_impl_glfw.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "app/app.h"

namespace pinwall {
namespace {

std::atomic<bool> g_wake{false};
bool g_quiet = false;
std::string g_held;

// Null until the user pointer is set, so callers check it before touching the App.
App* AppOf(GLFWwindow* w) { return static_cast<App*>(glfwGetWindowUserPointer(w)); }

void MarkEvent(GLFWwindow* w) {
    if (App* app = AppOf(w)) app->loop.eventArrived = true;
}

}  // namespace

// The lambda captures nothing, as GLFW takes a plain function pointer; the quiet flag and the held
// text are therefore globals.
void InstallGlfwErrorCallback() {
    glfwSetErrorCallback([](int code, const char* text) {
        char line[1024];
        std::snprintf(line, sizeof line, "[GLFW %d] %s\n", code, text ? text : "");
        if (g_quiet)
            g_held += line;
        else
            std::fputs(line, stderr);
    });
}

// Turning quiet off throws the held text away. To show it, PrintHeldGlfwErrors has to be called
// before that.
void SetGlfwErrorsQuiet(bool quiet) {
    g_quiet = quiet;
    if (!quiet) g_held.clear();
}

void PrintHeldGlfwErrors() {
    std::fputs(g_held.c_str(), stderr);
    g_held.clear();
}

void InstallWindowCallbacks(GLFWwindow* window) {
    glfwSetDropCallback(window, [](GLFWwindow* w, int count, const char** paths) {
        App* app = AppOf(w);
        if (!app) return;
        for (int i = 0; i < count; ++i)
            if (paths[i]) app->drops.paths.emplace_back(paths[i]);
        double x = 0, y = 0;
        glfwGetCursorPos(w, &x, &y);
        app->drops.point = {static_cast<float>(x), static_cast<float>(y)};
        app->loop.eventArrived = true;
        app->RequestRedraw();
    });
    glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) {
        App* app = AppOf(w);
        if (!app || app->ScreenshotMode() || !app->win.imguiReady) return;
        app->loop.eventArrived = true;
        app->Frame(0.0f);
    });
    // The pointer as the events tell it, in their order: a button event takes its position from
    // here, since asking the X server would give where the pointer is by now.
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
        if (App* app = AppOf(w)) {
            app->mouse.pointer = {static_cast<float>(x), static_cast<float>(y)};
            AdmitPointerMotion(app->mouse, app->mouse.pointer);
        }
        MarkEvent(w);
    });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        App* app = AppOf(w);
        if (!app) return;
        // While a file dialog is open the window takes no clicks; a button let go still counts.
        if (app->FileDialogOpen() && action == GLFW_PRESS) {
            app->loop.eventArrived = true;
            return;
        }
        AdmitMouseEvent(app->mouse, {button, action == GLFW_PRESS, app->mouse.pointer, 0, glfwGetTime()});
        app->loop.eventArrived = true;
    });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { MarkEvent(w); });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int, int, int, int) { MarkEvent(w); });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned) { MarkEvent(w); });
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { MarkEvent(w); });
    glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int) { MarkEvent(w); });
    glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int, int) { MarkEvent(w); });
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { MarkEvent(w); });
    glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int) { MarkEvent(w); });
    glfwSetWindowCloseCallback(window, [](GLFWwindow* w) { MarkEvent(w); });
}

void InstallKeyTrickle(GLFWwindow* window) {
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
        App* app = AppOf(w);
        // Keys typed while a file dialog is open were meant for the dialog (without a window
        // manager they come here): only the release of a key already down is seen.
        if (app && app->FileDialogOpen() && action != GLFW_RELEASE) {
            MarkEvent(w);
            return;
        }
        if (!app ||
            AdmitKeyEvent(app->keys, {key, scancode, action, mods, app->mouse.nextSeq++}, !app->mouse.waiting.empty()))
            ImGui_ImplGlfw_KeyCallback(w, key, scancode, action, mods);
        else
            MarkEvent(w);
    });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned c) {
        App* app = AppOf(w);
        if (app && app->FileDialogOpen()) {
            MarkEvent(w);
            return;
        }
        if (!app || AdmitKeyEvent(app->keys, {static_cast<int>(c), 0, kKeyCharacter, 0, app->mouse.nextSeq++},
                                  !app->mouse.waiting.empty()))
            ImGui_ImplGlfw_CharCallback(w, c);
        MarkEvent(w);
    });
}

void ApplyTrickledMouse(App& app) {
    ImGuiIO& io = ImGui::GetIO();
    // Keys and buttons are seen in the order they came: a click waits behind the keys typed before
    // it (text typed quickly, then a click that ends its editing), and keys behind the clicks.
    const MouseFrame frame =
        TakeMouseFrame(app.mouse, app.keys.waiting.empty() ? UINT64_MAX : app.keys.waiting.front().seq);
    for (int b = 0; b < kTrickledButtons; ++b) io.MouseDown[b] = frame.down[b];
    if (frame.moved) io.MousePos = {frame.position.x, frame.position.y};
    if (app.FileDialogOpen()) io.MouseWheel = io.MouseWheelH = 0;  // the wheel too waits for the dialog
    app.leftDragMotion = frame.leftDragMotion;
    for (int b = 0; b < kTrickledButtons; ++b) {
        app.mouse.framePressed[b] = frame.pressed[b];
        app.mouse.frameDoubleClicked[b] = frame.doubleClicked[b];
    }
}

void ApplyTrickledDoubleClicks(App& app) {
    // The interface library tells a double-click by the times its frames saw the presses; the
    // times the presses came decide instead.
    ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < kTrickledButtons; ++b)
        if (app.mouse.framePressed[b] && io.MouseClicked[b]) {
            const bool twice = app.mouse.frameDoubleClicked[b];
            io.MouseDoubleClicked[b] = twice;
            io.MouseClickedCount[b] = io.MouseClickedLastCount[b] = twice ? 2 : 1;
        }
}

// The counterpart for keys: the first waiting click sets the limit. Events go straight to ImGui's
// backend functions, since calling the window's own callbacks would put them through admission
// again.
void HandOnHeldKeys(App& app) {
    const uint64_t before = app.mouse.waiting.empty() ? UINT64_MAX : app.mouse.waiting.front().seq;
    for (const KeyEvent& e : TakeKeyEventsForFrame(app.keys, before)) {
        if (e.action == kKeyCharacter)
            ImGui_ImplGlfw_CharCallback(app.win.window, static_cast<unsigned>(e.key));
        else
            ImGui_ImplGlfw_KeyCallback(app.win.window, e.key, e.scancode, e.action, e.mods);
    }
}

// The flag is set before the event is posted, so a loop woken by the event already finds it. GLFW
// allows glfwPostEmptyEvent from any thread.
void WakeMainLoop() {
    g_wake.store(true);
    glfwPostEmptyEvent();
}

// Reads and clears in one step, so a request made at the same moment is not lost. Several requests
// before a call count as one.
bool TakeWakeRequest() { return g_wake.exchange(false); }

}  // namespace pinwall
