// Window tests: driving and watching the program's windows on the test's X server.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/window/window_property.h"

namespace pinwall::test {

using Clock = std::chrono::steady_clock;

inline std::string Xdotool(const std::vector<std::string>& args) {
    return RunProgram("/usr/bin/xdotool", args, {}, 30).out;
}

inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Polls until the condition holds; false when the deadline passed first.
template <typename Condition>
bool WaitFor(Condition condition, int seconds = 30) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

inline std::string Title(const std::string& window) { return FirstLine(Xdotool({"getwindowname", window})); }

// Frames the window has drawn (the program publishes them when PINWALL_PUBLISH_FRAMES is set).
inline long Frames(const std::string& window) { return ReadCardinalProperty(window, "PINWALL_FRAMES"); }

// Waits until the window has drawn a frame after now: what the input did has been seen.
inline bool DrewAgain(const std::string& window) {
    const long before = Frames(window);
    return WaitFor([&] { return Frames(window) > before; });
}

// The whole X screen, written to the path and read back.
inline Picture Screen(const std::string& path) {
    RunProgram("/usr/bin/import", {"-window", "root", path}, {}, 30);
    return LoadPicture(path);
}

// A window test: the program it starts publishes the frames it draws.
struct WindowRun : E2eRun {
    std::vector<std::pair<std::string, std::string>> Env() const {
        auto env = E2eRun::Env();
        env.push_back({"PINWALL_PUBLISH_FRAMES", "1"});
        return env;
    }
};

// The visible window of the process that has drawn a frame, "" when none came within a minute.
inline std::string WindowOf(int pid) {
    std::string found;
    WaitFor(
        [&] {
            std::istringstream ids(
                Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "Pinwall"}));
            for (std::string id; std::getline(ids, id);)
                if (Frames(id) > 0) found = id;
            return !found.empty();
        },
        60);
    return found;
}

struct Geometry {
    int x = -1, y = -1, w = -1, h = -1;
    bool operator==(const Geometry&) const = default;
};

inline Geometry GeometryOf(const std::string& window) {
    std::istringstream out(Xdotool({"getwindowgeometry", "--shell", window}));
    Geometry g;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("X=", 0) == 0) g.x = std::atoi(line.c_str() + 2);
        if (line.rfind("Y=", 0) == 0) g.y = std::atoi(line.c_str() + 2);
        if (line.rfind("WIDTH=", 0) == 0) g.w = std::atoi(line.c_str() + 6);
        if (line.rfind("HEIGHT=", 0) == 0) g.h = std::atoi(line.c_str() + 7);
    }
    return g;
}

// The frame count at which the window last went to wait for input with nothing left to do.
inline long Settled(const std::string& window) { return ReadCardinalProperty(window, "PINWALL_SETTLED"); }

// Waits until what was sent to the process has been handled: one of its windows has drawn since
// (or two seconds have passed without a frame: nothing was sent, or it reached no window), and
// every window has then gone to wait for input with no event queued. 30 s at most.
inline void WaitUntilQuiet(int pid) {
    auto windows = [pid] {
        std::vector<std::string> found;
        std::istringstream ids(Xdotool({"search", "--all", "--pid", std::to_string(pid), "--name", "Pinwall"}));
        for (std::string id; std::getline(ids, id);)
            if (Frames(id) > 0) found.push_back(id);
        return found;
    };
    std::map<std::string, long> before;
    for (const std::string& w : windows()) before[w] = Frames(w);
    const auto start = std::chrono::steady_clock::now();
    WaitFor([&] {
        bool drew = std::chrono::steady_clock::now() - start > std::chrono::seconds(2);
        for (const std::string& w : windows()) {
            const long frames = Frames(w);
            if (Settled(w) != frames) return false;
            const auto was = before.find(w);
            drew = drew || was == before.end() || frames > was->second;
        }
        return drew;
    });
}

// Whether the process ended, reaping it; the program value then forgets it.
inline bool Ended(BackgroundProgram& p) {
    if (p.pid <= 0) return true;
    int status = 0;
    if (waitpid(p.pid, &status, WNOHANG) != p.pid) return false;
    p.pid = 0;
    return true;
}

}  // namespace pinwall::test
