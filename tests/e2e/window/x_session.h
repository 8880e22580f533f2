// Window tests: driving and watching the program's windows on the test's X server.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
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

// Runs `send` (which sends input) and waits until the window has drawn a frame after it. The count
// is read before anything is sent: on a fast machine the frames the input causes are drawn before
// `send` returns, and a count read afterwards would wait for a frame that never comes.
template <typename Send>
[[nodiscard]] bool DrawsAfter(const std::string& window, Send send, int seconds = 60) {
    const long before = Frames(window);
    send();
    return WaitFor([&] { return Frames(window) > before; }, seconds);
}

// Sends the input (xdotool's arguments) and waits until the window has drawn a frame after it.
[[nodiscard]] inline bool SendAndDraw(const std::string& window, const std::vector<std::string>& input) {
    return DrawsAfter(window, [&] { Xdotool(input); });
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

// Asks the window to show, once it has handled everything sent to it so far, that it did; the
// answer is seen by WindowAnswered. Each ask has a number of its own.
inline long Ping(const std::string& window) {
    static long next = 0;
    const long ping = ++next;
    WriteCardinalProperty(window, "PINWALL_PING", ping);
    return ping;
}

// Whether the window has handled every event sent before the ping and has drawn nothing since it
// then went to wait for input with nothing left to do. The program writes the settled count before
// the ping it answers, so the count read after the answer is at least that new.
inline bool WindowAnswered(const std::string& window, long ping) {
    if (ReadCardinalProperty(window, "PINWALL_SETTLED_PING") < ping) return false;
    const long settled = Settled(window);
    return settled >= 0 && settled == Frames(window);
}

// Waits until the window has handled everything sent to it before this call, and drawn it: it
// has gone to wait for input with nothing left to do. Called after the input, never before: the
// X server delivers the ping this sends after that input. 60 s at most.
[[nodiscard]] inline bool WindowQuiet(const std::string& window, int seconds = 60) {
    const long ping = Ping(window);
    if (WaitFor([&] { return WindowAnswered(window, ping); }, seconds)) return true;
    std::fprintf(stderr, "window %s not quiet: ping %ld, answered %ld, settled at frame %ld, drawn %ld\n",
                 window.c_str(), ping, ReadCardinalProperty(window, "PINWALL_SETTLED_PING"), Settled(window),
                 Frames(window));
    return false;
}

// WindowQuiet for every window of the process that has drawn (a window that shows meanwhile is
// asked when it is first seen). 60 s at most.
[[nodiscard]] inline bool WaitUntilQuiet(int pid, int seconds = 60) {
    std::map<std::string, long> pings;
    auto ask = [&] {
        std::istringstream ids(Xdotool({"search", "--all", "--pid", std::to_string(pid), "--name", "Pinwall"}));
        for (std::string id; std::getline(ids, id);)
            if (!pings.count(id) && Frames(id) > 0) pings[id] = Ping(id);
    };
    ask();
    if (pings.empty()) return false;
    return WaitFor(
        [&] {
            ask();
            for (const auto& [window, ping] : pings)
                if (!WindowAnswered(window, ping) && Frames(window) >= 0) return false;  // gone: nothing to wait for
            return true;
        },
        seconds);
}

// Sends the input (xdotool's arguments) and waits until the window has drawn a frame after it and
// then handled all of it: it has gone to wait for input with nothing left to do.
[[nodiscard]] inline bool SendAndSettle(const std::string& window, const std::vector<std::string>& input) {
    return SendAndDraw(window, input) && WindowQuiet(window);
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
