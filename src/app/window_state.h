#pragma once

struct GLFWwindow;

namespace pinwall {

struct WindowState {
    GLFWwindow* window = nullptr;
    float uiScale = 1;          // max(1, the monitor's horizontal content scale)
    int width = 0, height = 0;  // window units
    int fbWidth = 0, fbHeight = 0;
    bool glfwReady = false;
    bool imguiReady = false;
    int glMajor = 0, glMinor = 0;  // the context version obtained
    // Maximised by the program itself (no window manager to do it) and where it was before.
    bool selfMaximised = false;
    int restoreX = 0, restoreY = 0, restoreW = 0, restoreH = 0;
};

}  // namespace pinwall
