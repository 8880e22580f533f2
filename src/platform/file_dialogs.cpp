#include "platform/file_dialogs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/files.h"
#include "platform/paths.h"

extern char** environ;

namespace pinwall {

struct FileDialogRun {
    FileDialogRequest request;
    pid_t pid = -1;
    int output = -1;         // the dialog's standard output
    int stop[2] = {-1, -1};  // written to when the run ends before the dialog closed
    std::function<void()> onDone;
    std::thread watcher;
    std::atomic<bool> finished{false};
    // Written by the watcher before it sets finished.
    bool chosen = false;
    std::string out;

    ~FileDialogRun() {
        if (watcher.joinable()) {
            if (!finished.load()) {
                const char byte = 1;
                while (write(stop[1], &byte, 1) < 0 && errno == EINTR) {}
            }
            watcher.join();
        }
        for (int fd : {output, stop[0], stop[1]})
            if (fd >= 0) close(fd);
    }
};

namespace {

constexpr char kSeparator = '\x1f';

// Reads the dialog's answer until it closes (or the run is stopped, which ends the dialog), then
// collects its exit.
void WatchDialog(FileDialogRun& run) {
    bool stopped = false;
    char buf[4096];
    while (true) {
        pollfd fds[2] = {{run.output, POLLIN, 0}, {run.stop[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) {
            stopped = true;
            kill(run.pid, SIGTERM);
            break;
        }
        const ssize_t n = read(run.output, buf, sizeof buf);
        if (n > 0) {
            run.out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    int status = 0;
    while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {}
    run.chosen = !stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.finished.store(true);
    if (!stopped && run.onDone) run.onDone();
}

std::vector<std::string> FilterArgs(const std::string& description, const std::string& patterns) {
    return {"--file-filter=" + ZenityFilter(description, patterns), "--file-filter=All files (*.*) | *"};
}

}  // namespace

std::string ZenityFilter(const std::string& description, const std::string& patterns) {
    std::string list;
    size_t start = 0;
    // The last pattern has no semicolon after it, so end becomes the size and start moves one past
    // it, which ends the loop. "*.png;*.jpg" is cut at 5 and 11 and yields "*.png *.jpg".
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        const std::string one = patterns.substr(start, end - start);
        // As a glob, "*.*" would miss names without a dot, so it becomes "*". Empty pieces, as
        // from a doubled semicolon, are dropped.
        if (!one.empty()) list += (list.empty() ? "" : " ") + (one == "*.*" ? std::string("*") : one);
        start = end + 1;
    }
    return description + " | " + list;
}

FileDialogRequest OpenFilesRequest(const std::string& description, const std::string& patterns) {
    FileDialogRequest r;
    r.args = {"--file-selection", "--multiple", std::string("--separator=") + kSeparator, "--title=Pinwall"};
    for (std::string& f : FilterArgs(description, patterns)) r.args.push_back(std::move(f));
    r.multiple = true;
    return r;
}

FileDialogRequest OpenFileRequest(const std::string& description, const std::string& patterns) {
    FileDialogRequest r;
    r.args = {"--file-selection", "--title=Pinwall"};
    for (std::string& f : FilterArgs(description, patterns)) r.args.push_back(std::move(f));
    return r;
}

FileDialogRequest SaveFileRequest(const std::string& description, const std::string& patterns,
                                  const std::string& defaultExtension, const std::string& suggested) {
    FileDialogRequest r;
    r.args = {"--file-selection", "--save", "--confirm-overwrite", "--title=Pinwall"};
    if (!suggested.empty()) r.args.push_back("--filename=" + suggested);
    for (std::string& f : FilterArgs(description, patterns)) r.args.push_back(std::move(f));
    r.defaultExtension = defaultExtension;
    return r;
}

FileDialogRequest PickFolderRequest(const std::string& title) {
    FileDialogRequest r;
    r.args = {"--file-selection", "--directory", "--title=" + (title.empty() ? std::string("Choose a folder") : title)};
    return r;
}

std::vector<std::string> ReadDialogAnswer(const FileDialogRequest& request, bool chosen, std::string out) {
    std::vector<std::string> paths;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    if (!chosen || out.empty()) return paths;
    if (!request.multiple) {
        if (!request.defaultExtension.empty() && FileExtension(FileName(out)).empty())
            out += "." + request.defaultExtension;
        paths.push_back(AbsolutePath(out));
        return paths;
    }
    size_t start = 0;
    while (start <= out.size()) {
        size_t end = out.find(kSeparator, start);
        if (end == std::string::npos) end = out.size();
        if (end > start) paths.push_back(AbsolutePath(out.substr(start, end - start)));
        start = end + 1;
    }
    return paths;
}

std::shared_ptr<FileDialogRun> StartFileDialog(FileDialogRequest request, std::function<void()> onDone) {
    auto run = std::make_shared<FileDialogRun>();
    run->request = std::move(request);
    run->onDone = std::move(onDone);
    std::vector<std::string> all{"zenity"};
    all.insert(all.end(), run->request.args.begin(), run->request.args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(run->stop, O_CLOEXEC) != 0) return nullptr;
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawnp(&run->pid, "zenity", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    run->output = pipeFds[0];
    if (rc != 0) return nullptr;
    FileDialogRun* watched = run.get();
    run->watcher = std::thread([watched] { WatchDialog(*watched); });
    return run;
}

bool FileDialogFinished(const FileDialogRun& run) { return run.finished.load(); }

std::vector<std::string> FileDialogAnswer(FileDialogRun& run) {
    if (run.watcher.joinable()) run.watcher.join();
    return ReadDialogAnswer(run.request, run.chosen, run.out);
}

std::vector<std::string> RunFileDialog(const FileDialogRequest& request) {
    const std::shared_ptr<FileDialogRun> run = StartFileDialog(request, nullptr);
    return run ? FileDialogAnswer(*run) : std::vector<std::string>{};
}

std::vector<std::string> OpenFilesDialog(const std::string& description, const std::string& patterns) {
    return RunFileDialog(OpenFilesRequest(description, patterns));
}

namespace {
std::string OnePath(const std::vector<std::string>& paths) { return paths.empty() ? std::string() : paths.front(); }
}  // namespace

std::string OpenFileDialog(const std::string& description, const std::string& patterns) {
    return OnePath(RunFileDialog(OpenFileRequest(description, patterns)));
}

std::string SaveFileDialog(const std::string& description, const std::string& patterns,
                           const std::string& defaultExtension, const std::string& suggested) {
    return OnePath(RunFileDialog(SaveFileRequest(description, patterns, defaultExtension, suggested)));
}

std::string PickFolderDialog(const std::string& title) { return OnePath(RunFileDialog(PickFolderRequest(title))); }

}  // namespace pinwall
