/*
 * Owns the window library's cursors for the interface's pointer kinds and switches between them.
 * Creation fills a table indexed by the interface library's enumerators, and applying looks the
 * kind up there, touching the window only when it differs from the last one set. Both libraries
 * must be set up before creation.
 */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>

#include "ui/cursor_pictures.h"
#include "ui/cursors.h"

namespace pinwall {
namespace {

GLFWcursor* Drawn(CursorShape shape, float uiScale) {
    const CursorPicture pic = DrawCursorPicture(shape, static_cast<int>(std::lround(24 * uiScale)));
    // GLFW copies the pixels before returning, so the local picture may go afterwards; the cast is
    // needed only because the image struct takes a non-const pointer.
    GLFWimage image{pic.size, pic.size, const_cast<unsigned char*>(pic.rgba.data())};
    // The hot spot is the middle, where the drawn shapes are centred.
    return glfwCreateCursor(&image, pic.size / 2, pic.size / 2);
}

}  // namespace

void CreateCursors(CursorSet& set, float uiScale) {
    // The table is indexed by these enumerators, so a library update that adds a kind stops the
    // build here.
    static_assert(CursorSet::kCount == ImGuiMouseCursor_COUNT);
    set.cursors[ImGuiMouseCursor_Arrow] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
    set.cursors[ImGuiMouseCursor_TextInput] = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
    set.cursors[ImGuiMouseCursor_ResizeNS] = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
    set.cursors[ImGuiMouseCursor_ResizeEW] = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
    set.cursors[ImGuiMouseCursor_Hand] = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
    set.cursors[ImGuiMouseCursor_ResizeAll] = Drawn(CursorShape::Move, uiScale);
    set.cursors[ImGuiMouseCursor_ResizeNESW] = Drawn(CursorShape::ResizeNESW, uiScale);
    set.cursors[ImGuiMouseCursor_ResizeNWSE] = Drawn(CursorShape::ResizeNWSE, uiScale);
    set.cursors[ImGuiMouseCursor_NotAllowed] = Drawn(CursorShape::NotAllowed, uiScale);
    // The interface library leaves the cursor to us.
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
}

void DestroyCursors(CursorSet& set) {
    for (GLFWcursor*& c : set.cursors) {
        if (c) glfwDestroyCursor(c);
        // Cleared through the reference, so a second call finds nothing to destroy.
        c = nullptr;
    }
    // -2 matches no cursor kind, not even -1 for none, so the next ApplyCursor is certain to set
    // one.
    set.current = -2;
}

void ApplyCursor(GLFWwindow* window, CursorSet& set, int imguiCursor) {
    if (!window || imguiCursor == set.current) return;
    set.current = imguiCursor;
    if (imguiCursor == ImGuiMouseCursor_None) {
        glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
        return;
    }
    // The previous kind may have hidden the cursor, and setting a shape alone would not show it
    // again.
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    const int i = imguiCursor >= 0 && imguiCursor < CursorSet::kCount ? imguiCursor : ImGuiMouseCursor_Arrow;
    // A kind whose cursor could not be created falls back to the arrow; if that is null too, GLFW
    // shows its default.
    glfwSetCursor(window, set.cursors[i] ? set.cursors[i] : set.cursors[ImGuiMouseCursor_Arrow]);
}

}  // namespace pinwall
