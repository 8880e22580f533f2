// Pieces the benchmark programs share: timing, peak memory and a temporary folder on a real disk.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/statfs.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/picture/rgba_image.h"

namespace pinwall::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

inline long PeakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

inline bool IsMemoryFileSystem(const std::string& folder) {
    struct statfs s {};
    if (statfs(folder.c_str(), &s) != 0) return false;
    constexpr long kTmpfs = 0x01021994, kRamfs = 0x858458f6;
    return static_cast<long>(s.f_type) == kTmpfs || static_cast<long>(s.f_type) == kRamfs;
}

// $TMPDIR, /tmp or /var/tmp, the first that is on a real disk; the first that exists otherwise.
inline std::string DiskTempFolder(bool& onDisk) {
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("TMPDIR"); env && *env) candidates.push_back(env);
    candidates.push_back("/tmp");
    candidates.push_back("/var/tmp");
    std::string fallback;
    for (const std::string& c : candidates) {
        std::error_code ec;
        if (!std::filesystem::is_directory(c, ec)) continue;
        if (fallback.empty()) fallback = c;
        if (!IsMemoryFileSystem(c)) {
            onDisk = true;
            return c;
        }
    }
    onDisk = false;
    return fallback.empty() ? "." : fallback;
}

// The console report, plus each benchmark's real time (in its own unit) kept by name, so that a
// program can print its ratios once every run is in.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    explicit TimesReporter(std::function<void(const TimesReporter&)> finish) : finish_(std::move(finish)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (finish_) finish_(*this);
    }
    // The time of the first benchmark whose name starts with the prefix; 0 when none ran.
    double Time(std::string_view prefix) const {
        for (const auto& [name, time] : times_)
            if (name.rfind(prefix, 0) == 0) return time;
        return 0;
    }

private:
    std::map<std::string, double> times_;
    std::function<void(const TimesReporter&)> finish_;
};

// Runs the program's benchmarks, then its ratios.
inline int RunWithRatios(int argc, char** argv, std::function<void(const TimesReporter&)> ratios) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// A photo-sized picture: gradients with a little noise, different for each seed.
inline pinwall::RgbaImage SyntheticPhoto(uint32_t seed) {
    pinwall::RgbaImage img;
    img.width = 4000;
    img.height = 3000;
    img.pixels.resize(4ull * img.width * img.height);
    const uint32_t shift = seed * 37;
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        const size_t p = i / 4;
        seed = seed * 1664525u + 1013904223u;
        img.pixels[i] = static_cast<uint8_t>((p % 4000 + shift) / 16 + (seed >> 28));
        img.pixels[i + 1] = static_cast<uint8_t>((p / 4000) / 12 + (seed >> 29));
        img.pixels[i + 2] = static_cast<uint8_t>(128 + shift + (seed >> 27));
        img.pixels[i + 3] = 255;
    }
    return img;
}

}  // namespace pinwall::bench
