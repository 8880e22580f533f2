// One frame, in its fixed order.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include "app/app.h"
#include "render/board_drawing.h"

namespace vela {

void App::Frame(float dt) {
    // 1. Sizes; a minimised window draws nothing.
    glfwGetWindowSize(win.window, &win.width, &win.height);
    glfwGetFramebufferSize(win.window, &win.fbWidth, &win.fbHeight);
    if (win.width < 1 || win.height < 1) return;

    // 2. Camera viewport and the palette settings the board lays out with.
    board.camera.viewW = static_cast<float>(win.width);
    board.camera.viewH = static_cast<float>(win.height);
    board.paletteSize = settings.paletteSize;
    board.paletteGap = settings.paletteGap;
    board.paletteColumns = settings.paletteColumns;

    // 3. Frame time, frozen in screenshot mode so animations hold still.
    loop.frameTime = ScreenshotMode() ? 0.0f : static_cast<float>(glfwGetTime());

    // 4. Interface frame.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();

    // 5-6. Incoming tabs and dropped paths.
    if (!drops.paths.empty()) {
        OpenDroppedPaths();
        glfwFocusWindow(win.window);
    }

    // 7-13. Loads, jobs, pin-on-top hover, library updates and input join here with their features.

    // 14. Consistency pass.
    board.Normalize();

    // 15-17. Renames, animations and status messages join here with their features.

    // 18-19. Target and frame start.
    if (ScreenshotMode() && shot.msaaFbo)
        BindScreenshotTarget(shot);
    else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, win.fbWidth, win.fbHeight);
    }
    renderer.BeginFrame(win.fbWidth, win.fbHeight, static_cast<float>(win.fbWidth) / win.width);

    // 20. The board, its overlay, then the panels.
    BoardDrawInputs drawInputs{&settings, win.uiScale, loop.frameTime};
    DrawBoard(renderer, board, drawInputs);
    (void)dt;

    // 21. Finish the interface frame and show it.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (!ScreenshotMode()) glfwSwapBuffers(win.window);
}

}  // namespace vela
