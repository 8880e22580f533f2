#pragma once

namespace pinwall {

// Xlib's own handler ends the program on any protocol error, and GLFW puts it back after making
// its window. An error about another program's window that has just gone (a drop target, a
// clipboard requestor) is no reason to lose the user's boards: log it and go on.
void KeepRunningOnXErrors();

}  // namespace pinwall
