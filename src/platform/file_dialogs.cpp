#include "platform/file_dialogs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/paths.h"

extern char** environ;

namespace pinwall {
namespace {

constexpr char kSeparator = '\x1f';

// Runs zenity with the arguments; returns its standard output when it exited with 0.
bool RunZenity(const std::vector<std::string>& args, std::string& out) {
    std::vector<std::string> all{"zenity"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "zenity", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return false;
    }
    char buf[4096];
    while (true) {
        const ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return !out.empty();
}

std::vector<std::string> FilterArgs(const std::string& description, const std::string& patterns) {
    return {"--file-filter=" + ZenityFilter(description, patterns), "--file-filter=All files (*.*) | *"};
}

}  // namespace

std::string ZenityFilter(const std::string& description, const std::string& patterns) {
    std::string list;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        const std::string one = patterns.substr(start, end - start);
        if (!one.empty()) list += (list.empty() ? "" : " ") + (one == "*.*" ? std::string("*") : one);
        start = end + 1;
    }
    return description + " | " + list;
}

std::vector<std::string> OpenFilesDialog(const std::string& description, const std::string& patterns) {
    std::vector<std::string> args{"--file-selection", "--multiple", std::string("--separator=") + kSeparator,
                                  "--title=Pinwall"};
    for (std::string& f : FilterArgs(description, patterns)) args.push_back(std::move(f));
    std::string out;
    std::vector<std::string> paths;
    if (!RunZenity(args, out)) return paths;
    size_t start = 0;
    while (start <= out.size()) {
        size_t end = out.find(kSeparator, start);
        if (end == std::string::npos) end = out.size();
        if (end > start) paths.push_back(AbsolutePath(out.substr(start, end - start)));
        start = end + 1;
    }
    return paths;
}

std::string OpenFileDialog(const std::string& description, const std::string& patterns) {
    std::vector<std::string> args{"--file-selection", "--title=Pinwall"};
    for (std::string& f : FilterArgs(description, patterns)) args.push_back(std::move(f));
    std::string out;
    return RunZenity(args, out) ? AbsolutePath(out) : std::string();
}

std::string SaveFileDialog(const std::string& description, const std::string& patterns,
                           const std::string& defaultExtension, const std::string& suggested) {
    std::vector<std::string> args{"--file-selection", "--save", "--confirm-overwrite", "--title=Pinwall"};
    if (!suggested.empty()) args.push_back("--filename=" + suggested);
    for (std::string& f : FilterArgs(description, patterns)) args.push_back(std::move(f));
    std::string out;
    if (!RunZenity(args, out)) return {};
    if (!defaultExtension.empty() && FileExtension(FileName(out)).empty()) out += "." + defaultExtension;
    return AbsolutePath(out);
}

std::string PickFolderDialog(const std::string& title) {
    std::string out;
    const std::vector<std::string> args{"--file-selection", "--directory",
                                        "--title=" + (title.empty() ? std::string("Choose a folder") : title)};
    return RunZenity(args, out) ? AbsolutePath(out) : std::string();
}

}  // namespace pinwall
