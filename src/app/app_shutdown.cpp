#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app.h"
#include "app/font_rebuild.h"
#include "formats/settings_file.h"
#include "ui/clipboard.h"

namespace pinwall {

// Out of line, where the records App holds behind pointers are complete.
App::App() = default;
App::~App() = default;

void App::Shutdown() {
    fileDialog = {};      // a dialog still open closes
    fontRebuild.reset();  // its thread ends before the interface library goes
    // No more tabs from other windows: the socket goes with the listener.
    messages.reset();
    dropTarget.reset();  // the window takes no more drops
    // What this window put on the clipboard is served no longer.
    StopClipboard();
    // 1. The background job. The library's reading stops after the board it is at, and what it
    // read is still recorded.
    JoinJob(jobs);
    CancelLibraryIndexing();
    if (libraryIndexing.running && libraryIndexing.running->thread.joinable()) libraryIndexing.running->thread.join();
    PollJob(libraryIndexing, glfwGetTime());
    JoinJob(libraryIndexing);
    // Copies of boards that were saved or given up go; those of unsaved boards stay.
    KeepOrRemoveRecoveryCopiesAtExit();
    // 2. Settings.
    if (loop.started && !ScreenshotMode() && !options.selftest) SaveSettings(settings);
    // 3. The loader.
    load.loader.Stop();
    // 4. History and boards.
    Active().history = UndoHistory{};
    Active().selection.clear();
    Active().board.Clear();
    tabs.clear();
    // 5. The library.
    SaveIndex(library);
    // 6. GPU objects.
    if (win.window) {
        glfwMakeContextCurrent(win.window);
        DestroyScreenshotTarget(shot);
        ReleaseLibraryTextures(true);
        DeleteRetiredGpuObjects();
        renderer.Destroy();
    }
    // 7. Interface.
    DestroyCursors(cursors);
    if (win.imguiReady) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        win.imguiReady = false;
    }
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    // 8. Window and GLFW.
    if (win.window) glfwDestroyWindow(win.window);
    win.window = nullptr;
    if (win.glfwReady) glfwTerminate();
    win.glfwReady = false;
}

}  // namespace pinwall
