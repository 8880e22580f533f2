// Real input through the X server: xdotool drags a picture and presses F1; screenshots of the
// screen (ImageMagick's import) show the result.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/e2e_support.h"

extern char** environ;

namespace vela::test {
namespace {

struct RunningPinwall {
    pid_t pid = 0;
    RunningPinwall(const std::vector<std::pair<std::string, std::string>>& env, const std::vector<std::string>& files) {
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
        for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> args{PinwallExe()};
        args.insert(args.end(), files.begin(), files.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn(&pid, PinwallExe(), nullptr, nullptr, argv.data(), envp.data());
    }
    ~RunningPinwall() {
        if (pid <= 0) return;
        // The board holds unsaved changes, so a polite request would only ask to save them.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

void Xdotool(const std::vector<std::string>& args) { RunProgram("/usr/bin/xdotool", args, {}, 30); }

Picture Screen(const std::string& path) {
    RunProgram("/usr/bin/import", {"-window", "root", path}, {}, 30);
    return LoadPicture(path);
}

// The left edge of the first run of red pixels along a row, or -1.
int RedLeftEdge(const Picture& p, int y) {
    for (int x = 0; x < p.width; ++x)
        if (ChannelDistance(p.At(x, y), 255, 32, 32) < 30) return x;
    return -1;
}

void WaitForWindow() {
    for (int i = 0; i < 100; ++i) {
        if (!RunProgram("/usr/bin/xdotool", {"search", "--name", "Pinwall"}, {}, 10).out.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the picture loads and the view settles
}

using Input = E2eRun;
using Startup = E2eRun;

// CPU time (user + system, in clock ticks) the process has used so far.
long CpuTicks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

TEST_F(Startup, IdleWindowUsesNoCpuAndQuitsCleanly) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (const auto& [k, v] : Env()) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = PinwallExe();
    char* argv[] = {exe.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // Start-up (fonts, the first frames) may take a while on a loaded machine: wait until a whole
    // second passes without the process using CPU, at most 30 s.
    long settled = CpuTicks(pid);
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long now = CpuTicks(pid);
        if (now == settled) break;
        settled = now;
    }
    long before = CpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    long after = CpuTicks(pid);
    ASSERT_GE(before, 0);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // Waking twice a second to find nothing to do costs well under 2 % of one core.
    EXPECT_LE(after - before, ticksPerSecond * 5 / 50) << "idle CPU ticks over 5 s: " << (after - before);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A normal run keeps its settings.
    std::string settings = ReadBytes(home / "config/Pinwall/settings.ini");
    EXPECT_EQ(settings.rfind("# Pinwall settings\n", 0), 0u);
}



TEST_F(Input, DraggingAPictureMovesItAndF1ShowsHelp) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/import"))
        GTEST_SKIP() << "xdotool or ImageMagick missing";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", "xc:#ff2020", home / "red.png"}).exitCode, 0);
    RunningPinwall app(Env(), {home / "red.png"});
    ASSERT_GT(app.pid, 0);
    WaitForWindow();

    // The picture loads in the background: wait until it shows (30 s at most).
    Picture before;
    int edgeBefore = -1;
    for (int i = 0; i < 60 && edgeBefore < 0; ++i) {
        before = Screen(home / "before.png");
        if (!before.Empty()) edgeBefore = RedLeftEdge(before, 400);
        if (edgeBefore < 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the view has settled
    before = Screen(home / "before.png");
    edgeBefore = RedLeftEdge(before, 400);
    ASSERT_GE(edgeBefore, 0) << "the picture is on screen";

    Xdotool({"mousemove", "640", "400", "sleep", "0.3", "mousedown", "1", "sleep", "0.3", "mousemove", "660", "410",
             "sleep", "0.2", "mousemove", "700", "430", "sleep", "0.2", "mousemove", "760", "460", "sleep", "0.3",
             "mouseup", "1", "sleep", "0.8"});
    Picture after = Screen(home / "after.png");
    const int edgeAfter = RedLeftEdge(after, 400);
    EXPECT_NEAR(edgeAfter - edgeBefore, 120, 3);

    // F1 opens the help: its panel covers the middle of the picture with dark pixels and text.
    const std::string window = RunProgram("/usr/bin/xdotool", {"search", "--name", "Pinwall"}, {}, 10).out;
    Xdotool({"windowfocus", window.substr(0, window.find('\n'))});
    Xdotool({"key", "F1", "sleep", "0.8"});
    Picture help = Screen(home / "help.png");
    int dark = 0;
    for (int x = 560; x < 720; ++x)
        if (help.At(x, 400)[0] < 80) ++dark;
    EXPECT_GT(dark, 100);
}

}  // namespace
}  // namespace vela::test
