// The pointer shapes the interface asks for, as window-library cursors: the library's standard
// ones, and drawn pictures for the move and diagonal resize arrows it lacks.
#pragma once

struct GLFWwindow;
struct GLFWcursor;

namespace pinwall {

struct CursorSet {
    static constexpr int kCount = 9;  // the interface library's cursor kinds
    GLFWcursor* cursors[kCount] = {};
    int current = -2;  // the kind last set on the window
};

void CreateCursors(CursorSet& set, float uiScale);
void DestroyCursors(CursorSet& set);
// Sets the interface's cursor of this frame on the window (hidden for "none").
void ApplyCursor(GLFWwindow* window, CursorSet& set, int imguiCursor);

}  // namespace pinwall
