/*
 * Installs an Xlib error handler for the whole process that prints the error and returns; install
 * it after GLFW has made its window.
 */
#include <X11/Xlib.h>

#include <cstdio>

#include "ui/x_errors.h"

namespace pinwall {
namespace {

int LogXError(Display* display, XErrorEvent* error) {
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "[X11] %s (request %d.%d)\n", text, error->request_code, error->minor_code);
    return 0;
}

}  // namespace

void KeepRunningOnXErrors() { XSetErrorHandler(LogXError); }

}  // namespace pinwall
