// Pinwall's own windows on the screen: marking this one as a board window that takes tabs, finding
// another one under a screen point, and bringing one to the front.
#pragma once

#include <optional>
#include <string>

struct GLFWwindow;

namespace pinwall {

struct BoardWindowRef {
    unsigned long window = 0;  // the X window that carries the mark
    std::string socketPath;    // where it listens for tabs (as the window claims: untrusted)
};

// Names the socket this window listens on in its PINWALL_BOARD_SOCKET property.
bool MarkBoardWindow(GLFWwindow* window, const std::string& socketPath);

// The topmost window at the screen point when it is another board window; none when the point
// shows this window, a window of another program, or the bare desktop.
std::optional<BoardWindowRef> BoardWindowAt(GLFWwindow* own, int screenX, int screenY);

// Raises the window and gives it the keyboard: through the window manager when one runs, else
// directly.
void BringToFront(GLFWwindow* own, const BoardWindowRef& target);

}  // namespace pinwall
