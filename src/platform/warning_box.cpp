// The last-resort message to the user when the program cannot go on.
#include "platform/files.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace pinwall {

void WarningBox(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;

    std::string textArg = "--text=" + text;
    char* argv[] = {const_cast<char*>("zenity"),
                    const_cast<char*>("--warning"),
                    const_cast<char*>("--no-markup"),
                    const_cast<char*>("--title=Pinwall"),
                    textArg.data(),
                    nullptr};
    pid_t child = 0;
    // Fails at once (ENOENT) when zenity is not on PATH.
    if (posix_spawnp(&child, "zenity", nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace pinwall
