#pragma once

struct GLFWwindow;

namespace pinwall {

// GLFW's error line on the standard error stream; while quiet, errors are held back (the start-up
// tries context versions that may fail before one succeeds).
void InstallGlfwErrorCallback();
void SetGlfwErrorsQuiet(bool quiet);
void PrintHeldGlfwErrors();

// Every input callback marks that a real event arrived, so the loop draws frames for it; the drop
// callback queues the paths; the refresh callback redraws while the system moves or resizes.
void InstallWindowCallbacks(GLFWwindow* window);

// Replaces the interface's key callback (install after it) with one that holds back the release of
// a key no frame has seen pressed; HandOnHeldKeys gives the held events to the interface at the
// start of each frame.
void InstallKeyTrickle(GLFWwindow* window);
void HandOnHeldKeys(struct App& app);

// Gives the interface the mouse buttons as the trickle lets this frame see them (after the
// interface's own new frame, which reads the buttons as they are now).
void ApplyTrickledMouse(struct App& app);
// After the interface frame began: double-clicks as the times of the presses tell them.
void ApplyTrickledDoubleClicks(struct App& app);

// Wakes the event wait from another thread as a real event.
void WakeMainLoop();
bool TakeWakeRequest();

}  // namespace pinwall
