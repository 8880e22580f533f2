/*
 * Starts programs with a changed environment, either waiting for them while collecting their
 * output or leaving them running until they are stopped. Both ways build the environment and
 * argument strings first and hand posix_spawn pointers into them, so the strings have to outlive
 * the call. The foreground run reads both pipes until they end or the time is up, then reaps the
 * child. Around this sit helpers for a thread's CPU time, temporary folders, whole files and
 * pictures. Failures are reported through return values such as -1, an empty string or an empty
 * picture.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace pinwall::test {

namespace {

// The current environment with the changes applied, as "NAME=value" strings.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& env) {
    // Keyed by name, so a change replaces the inherited value instead of adding a second entry for
    // the same variable.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        // Splits at the first '=', so a value may itself contain one: "A=b=c" gives A and "b=c".
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        // This special value removes the variable. An empty value can't mean that, since it sets
        // the variable to an empty string.
        if (value == "\x01unset")
            vars.erase(name);
        else
            vars[name] = value;
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
    return envStrings;
}

// The pointers lead into the strings' own buffers, so the vector must stay alive and unchanged
// while they are used. The closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

// If the pipes or the program can't be set up, the result keeps its defaults: exit code -1, no
// signal, not timed out.
ProgramResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env, double timeoutSeconds) {
    ProgramResult result;
    std::vector<std::string> envStrings = EnvironmentWith(env);
    std::vector<char*> envp = Pointers(envStrings);
    std::vector<std::string> argvStrings{exe};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv = Pointers(argvStrings);

    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the child from holding the original pipe ends. The copies made as
    // descriptors 1 and 2 don't inherit the flag and stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write ends, or the pipes would never report their end after
    // the child exits.
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }

    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The remaining time is cut to whole milliseconds, so less than one left already counts as
        // timed out.
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A pipe closed with nothing left in it may report only POLLHUP. It still has to be
            // read, because the read returning 0 is what closes it here.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll ignores negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    // Pipes are still open here only when the loop was left early.
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // After a timeout the signal is normally SIGKILL and the exit code stays -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

// With no file actions the program shares this process's input and output.
BackgroundProgram::BackgroundProgram(const std::string& exe, const std::vector<std::string>& args,
                                     const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> envStrings = EnvironmentWith(env);
    std::vector<char*> envp = Pointers(envStrings);
    std::vector<std::string> argvStrings{exe};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv = Pointers(argvStrings);
    pid_t child = 0;
    if (posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0) pid = child;
}

BackgroundProgram::~BackgroundProgram() {
    if (pid > 0) Stop(SIGKILL);
}

int BackgroundProgram::Stop(int signal) {
    // Covers both a program that never started and one already stopped.
    if (pid <= 0) return -1;
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // Once reaped, the number may be given to another process, so neither a second Stop nor the
    // destructor may signal it.
    pid = 0;
    return status;
}

long long CpuNanoseconds(int pid, int thread) {
    const std::string process = "/proc/" + std::to_string(pid);
    const auto runTime = [](const std::string& task) -> long long {
        // The first number in schedstat is the time spent running, in nanoseconds.
        std::ifstream f(task + "/schedstat");
        long long ns = -1;
        return f >> ns ? ns : -1;
    };
    if (thread > 0) return runTime(process + "/task/" + std::to_string(thread));
    std::error_code ec;
    long long total = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(process + "/task", ec)) {
        const long long ns = runTime(task.path().string());
        // A thread can end between the listing and the read; it is left out of the sum.
        if (ns < 0) continue;
        total += ns;
        any = true;
    }
    return any ? total : -1;
}

TempDir::TempDir() {
    // mkdtemp replaces the six X in place, so the string afterwards holds the real name. On
    // failure path stays empty and the destructor removes nothing.
    std::string tmpl = (std::filesystem::temp_directory_path() / "pinwall-test-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
    return static_cast<bool>(f);
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

Picture LoadPicture(const std::string& path) {
    Picture p;
    int channels = 0;
    // Asking for 4 channels makes the pixels RGBA whatever the file holds.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (!data) return p;
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

}  // namespace pinwall::test
