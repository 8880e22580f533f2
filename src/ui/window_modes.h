// How the window sits on the desktop: see-through, click-through, above the others, and moved or
// resized by a drag when the window draws its own frame.
#pragma once

struct GLFWwindow;

namespace pinwall {

// Mode 0 normal, 1 see-through, 2 see-through and click-through (pointer input passes to the
// windows below). In modes 1 and 2, and in mode 0 below full opacity, the window's opacity is
// `opacity` (clamped to 1/255 .. 1). Leaving mode 2 gives the window its input back.
void SetWindowTransparency(GLFWwindow* window, int mode, float opacity);

// Keeps the window above the others (the window manager's "above" state; raised at once when there
// is no window manager).
void SetWindowTopmost(GLFWwindow* window, bool topmost);

// Whether a window manager runs on the screen.
bool WindowManagerRunning();

// The pointer on the screen and the buttons held (bits: 1 left, 2 middle, 4 right); false when it
// cannot be read.
bool PointerOnScreen(int& x, int& y, unsigned& buttons);

// Hands a move (edges 0) or an edge resize (edge bits: left 1, right 2, top 4, bottom 8) to the
// window manager's own loop. False when no window manager takes it: the caller follows the
// pointer itself.
bool BeginSystemWindowDrag(GLFWwindow* window, int edges);

}  // namespace pinwall
