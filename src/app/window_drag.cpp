// Moving and resizing the undecorated window with the pointer.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app.h"
#include "ui/window_modes.h"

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
    if (!PointerOnScreen(x, y, held) || !(held & windowDrag.button)) {
        windowDrag.active = false;
        RequestRedraw();
        return;
    }
    const WindowRect r = DraggedWindow(windowDrag, x - windowDrag.pointerX, y - windowDrag.pointerY, kMinWindowW,
                                       kMinWindowH);
    int cx = 0, cy = 0, cw = 0, ch = 0;
    glfwGetWindowPos(win.window, &cx, &cy);
    glfwGetWindowSize(win.window, &cw, &ch);
    if (r.x != cx || r.y != cy) glfwSetWindowPos(win.window, r.x, r.y);
    if (r.w != cw || r.h != ch) glfwSetWindowSize(win.window, r.w, r.h);
    ImGui::SetMouseCursor(windowDrag.edges == 0 ? ImGuiMouseCursor_ResizeAll : ImGuiMouseCursor_Arrow);
    RequestRedraw();
}

}  // namespace pinwall
