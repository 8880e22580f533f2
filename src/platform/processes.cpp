#include "platform/processes.h"
#include "platform/web_address.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/files.h"
#include "platform/percent_encoding.h"

extern char** environ;

namespace pinwall {
namespace {

// Starts file with argv; searchPath looks the file up on PATH. Standard input always comes from
// /dev/null; quiet sends standard output and error there too.
bool Spawn(const std::string& file, bool searchPath, const std::vector<std::string>& args, bool quiet, pid_t& pid) {
    if (args.empty()) return false;
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    argv.reserve(copies.size() + 1);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // The child starts with no blocked signals and SIGPIPE at its default, whatever this process set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int rc = searchPath ? posix_spawnp(&pid, file.c_str(), &actions, &attributes, argv.data(), environ)
                              : posix_spawn(&pid, file.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A string literal of the GVariant text format.
std::string VariantString(const std::string& text) {
    std::string literal = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') literal += '\\';
        literal += c;
    }
    return literal + "'";
}

}  // namespace

int RunTool(const std::vector<std::string>& argv) {
    pid_t pid = 0;
    if (argv.empty() || !Spawn(argv[0], true, argv, true, pid)) return -1;
    return WaitForExit(pid);
}

bool LaunchInstance(const std::vector<std::string>& arguments) {
    // The resolved path, so that a program file replaced meanwhile starts the new one.
    const std::string exe = ExecutablePath();
    if (exe.empty()) return false;
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_t pid = 0;
    if (!Spawn(exe, false, argv, false, pid)) return false;
    try {
        std::thread([pid] { WaitForExit(pid); }).detach();
    } catch (...) {
        // No thread for the reaper: the ended child stays a zombie until Pinwall exits.
    }
    return true;
}

std::string FileUri(const std::string& absolutePath) { return "file://" + PercentEncodePath(absolutePath); }

void ShowInExplorer(const std::string& path) {
    if (path.empty()) return;
    std::string absolute = path;
    if (absolute.front() != '/') {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd) return;
        absolute = std::string(cwd) + "/" + absolute;
        free(cwd);
    }
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    const size_t slash = absolute.rfind('/');
    const std::string folder = slash == 0 ? "/" : absolute.substr(0, slash);
    const std::vector<std::string> showItems{"gdbus",
                                             "call",
                                             "--session",
                                             "--timeout=5",
                                             "--dest",
                                             "org.freedesktop.FileManager1",
                                             "--object-path",
                                             "/org/freedesktop/FileManager1",
                                             "--method",
                                             "org.freedesktop.FileManager1.ShowItems",
                                             "[" + VariantString(FileUri(absolute)) + "]",
                                             "\"\""};
    const std::vector<std::string> openFolder{"xdg-open", folder};
    try {
        std::thread([showItems, openFolder] {
            if (RunTool(showItems) != 0) RunTool(openFolder);
        }).detach();
    } catch (...) {
        // No thread: nothing is shown, as when no file manager answers.
    }
}

void OpenWebAddress(const std::string& address) {
    if (!IsWebAddress(address)) return;
    const std::vector<std::string> open{"xdg-open", CleanWebAddress(address)};
    try {
        std::thread([open] { RunTool(open); }).detach();
    } catch (...) {
        // No thread: the browser is not opened.
    }
}

}  // namespace pinwall
