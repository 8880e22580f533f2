// Moving and resizing the undecorated window with the pointer.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app.h"
#include "ui/context_menu.h"
#include "ui/window_modes.h"

#include <cstdlib>

namespace pinwall {
namespace {

constexpr int kMinWindowW = 480, kMinWindowH = 320;

}  // namespace

void App::StartWindowDrag(int edges, unsigned button, bool preferSystem, Vec2 from) {
    if (!win.window || ScreenshotMode()) return;
    if (preferSystem && BeginSystemWindowDrag(win.window, edges)) return;
    WindowDrag drag;
    drag.active = true;
    drag.edges = edges;
    drag.button = button;
    glfwGetWindowPos(win.window, &drag.start.x, &drag.start.y);
    // The pointer may have travelled on since the press: the window follows from the press.
    drag.pointerX = drag.start.x + static_cast<int>(from.x);
    drag.pointerY = drag.start.y + static_cast<int>(from.y);
    glfwGetWindowSize(win.window, &drag.start.w, &drag.start.h);
    windowDrag = drag;
    RequestRedraw();
}

void App::FollowWindowDrag() {
    if (!windowDrag.active) return;
    int x = 0, y = 0;
    unsigned held = 0;
    // Screen coordinates: the window moves under the pointer, so its own coordinates would not do.
    const bool pointerKnown = PointerOnScreen(x, y, held);
    if (!pointerKnown || !(held & windowDrag.button)) {
        windowDrag.active = false;
        // A press on the logo that did not travel was a click: the board menu at the window centre.
        const bool click =
            windowDrag.fromLogo && std::abs(x - windowDrag.pointerX) + std::abs(y - windowDrag.pointerY) < 4;
        if (click) {
            Selection none;
            OpenContextMenu(Active().ui.menu, none, {win.width * 0.5f, win.height * 0.5f}, nullptr);
        }
        // Press, travel and release all came between two frames: the window still goes the whole
        // way to where it was let go. Once it has followed, it stays where the last frame left it:
        // the pointer may have moved on since the release.
        if (pointerKnown && !click && !windowDrag.followed) FollowPointerTo(x, y);
        RequestRedraw();
        return;
    }
    FollowPointerTo(x, y);
    windowDrag.followed = true;
    ImGui::SetMouseCursor(windowDrag.edges == 0 ? ImGuiMouseCursor_ResizeAll : ImGuiMouseCursor_Arrow);
    RequestRedraw();
}

void App::FollowPointerTo(int x, int y) {
    const WindowRect r =
        DraggedWindow(windowDrag, x - windowDrag.pointerX, y - windowDrag.pointerY, kMinWindowW, kMinWindowH);
    int cx = 0, cy = 0, cw = 0, ch = 0;
    glfwGetWindowPos(win.window, &cx, &cy);
    glfwGetWindowSize(win.window, &cw, &ch);
    if (r.x != cx || r.y != cy) glfwSetWindowPos(win.window, r.x, r.y);
    if (r.w != cw || r.h != ch) glfwSetWindowSize(win.window, r.w, r.h);
}

}  // namespace pinwall

namespace pinwall {

bool App::Maximised() const {
    return win.window && (win.selfMaximised || glfwGetWindowAttrib(win.window, GLFW_MAXIMIZED));
}

void App::ToggleMaximise() {
    if (!win.window) return;
    if (WindowManagerRunning()) {
        if (glfwGetWindowAttrib(win.window, GLFW_MAXIMIZED))
            glfwRestoreWindow(win.window);
        else
            glfwMaximizeWindow(win.window);
        return;
    }
    if (win.selfMaximised) {
        win.selfMaximised = false;
        glfwSetWindowPos(win.window, win.restoreX, win.restoreY);
        glfwSetWindowSize(win.window, win.restoreW, win.restoreH);
    } else {
        // The monitor the window's centre is on fills with it.
        int x = 0, y = 0, w = 0, h = 0;
        glfwGetWindowPos(win.window, &x, &y);
        glfwGetWindowSize(win.window, &w, &h);
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        GLFWmonitor* target = count > 0 ? monitors[0] : nullptr;
        for (int i = 0; i < count; ++i) {
            int mx = 0, my = 0, mw = 0, mh = 0;
            glfwGetMonitorWorkarea(monitors[i], &mx, &my, &mw, &mh);
            if (x + w / 2 >= mx && x + w / 2 < mx + mw && y + h / 2 >= my && y + h / 2 < my + mh) target = monitors[i];
        }
        if (!target) return;
        int mx = 0, my = 0, mw = 0, mh = 0;
        glfwGetMonitorWorkarea(target, &mx, &my, &mw, &mh);
        win.restoreX = x;
        win.restoreY = y;
        win.restoreW = w;
        win.restoreH = h;
        win.selfMaximised = true;
        glfwSetWindowPos(win.window, mx, my);
        glfwSetWindowSize(win.window, mw, mh);
    }
    RequestRedraw();
}

void App::Minimise() {
    if (!win.window) return;
    if (WindowManagerRunning())
        glfwIconifyWindow(win.window);
    else
        glfwHideWindow(win.window);  // nothing would keep an icon: the window steps out of sight
}

}  // namespace pinwall
