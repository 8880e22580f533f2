// Drops from other programs onto a board window. GLFW's own drop handling takes only
// text/uri-list, while browsers offer a dragged link or picture as text/x-moz-url, _NETSCAPE_URL
// or text/html too: the drop target takes the window's drops in each of those forms
// (import/drop_offers.h says how each is read), on a thread of its own with its own X connection
// and a hidden window that the board window names as its drag-and-drop proxy.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/geometry.h"

struct GLFWwindow;

namespace pinwall {

// One drop: the paths and web addresses it named, and where it happened in window pixels.
struct WindowDrop {
    std::vector<std::string> paths;
    Vec2 point;
};

struct DropTarget;

// Starts taking the window's drops. `arrived` is called on the target's thread after each drop
// that named something (to wake the main loop). Nothing when there is no display.
std::shared_ptr<DropTarget> StartDropTarget(GLFWwindow* window, std::function<void()> arrived);

// The drops that arrived since the last call, oldest first. Any thread.
std::vector<WindowDrop> TakeWindowDrops(DropTarget& target);

}  // namespace pinwall
