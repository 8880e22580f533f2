#include <X11/Xlib.h>

#include <unistd.h>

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

void (*g_rescue)() = nullptr;

int LostDisplay(Display*) {
    std::fprintf(stderr, "[X11] the connection to the display was lost\n");
    if (g_rescue) g_rescue();
    _exit(1);
}

}  // namespace

void KeepRunningOnXErrors() { XSetErrorHandler(LogXError); }

void OnLostDisplay(void (*rescue)()) {
    g_rescue = rescue;
    XSetIOErrorHandler(LostDisplay);
}

}  // namespace pinwall
