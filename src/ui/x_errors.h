#pragma once

namespace pinwall {

// Xlib's own handler ends the program on any protocol error, and GLFW puts it back after making
// its window. An error about another program's window that has just gone (a drop target, a
// clipboard requestor) is no reason to lose the user's boards: log it and go on.
void KeepRunningOnXErrors();

// Without its display connection Xlib cannot go on, and its handler must not return: rescue runs
// on the thread that noticed, then the process ends at once with code 1.
void OnLostDisplay(void (*rescue)());

}  // namespace pinwall
