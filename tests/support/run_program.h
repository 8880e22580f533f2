// Test support: runs a program with arguments and environment changes, capturing what it prints.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pinwall::test {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not exit normally
    int signal = 0;     // the signal that ended it, if any
    bool timedOut = false;
    std::string out, err;
};

// Environment entries "NAME=value" replace or add variables; "NAME=" with the unset flag removes.
ProgramResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {}, double timeoutSeconds = 120);

// A program started in the background with the same environment changes. It is killed (SIGKILL)
// and reaped when the value dies, unless Stop ended it first.
struct BackgroundProgram {
    int pid = 0;  // 0 when it could not be started
    BackgroundProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& env = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    // Sends the signal and waits for the end; returns the raw wait status.
    int Stop(int signal);
};

// CPU time a process (the sum over its threads still running), or one of its threads, has used so
// far, in nanoseconds as the scheduler counts it: exact, where clock ticks charge a whole tick to
// whichever thread runs when the tick comes. -1 when it cannot be read.
long long CpuNanoseconds(int pid, int thread = 0);

// A fresh temporary folder, removed with its contents when the value dies.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool Empty() const { return rgba.empty(); }
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
Picture LoadPicture(const std::string& path);

}  // namespace pinwall::test
