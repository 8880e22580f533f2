// Ten seconds of 1080p H.264 through the video code against the ffmpeg command line decoding the
// same file in the same run.
//  - Decode throughput: the work of the decoder thread without its pacing (read every frame and
//    convert it to B,G,R,X) against `ffmpeg -f null`, and against `ffmpeg -pix_fmt bgr0 -f null`,
//    which converts as well. Both sides decode with the same number of codec threads.
//  - Real-time playback: a VideoDecoder plays the file while the main thread takes its frames for
//    ten seconds of wall time; frames delivered against the 300 expected, and the CPU time spent
//    against ffmpeg's CPU time for the same ten seconds of video.
//  - The program playing: pinwall opens the file on the X display the benchmark runs under (none:
//    skipped) and plays it on an otherwise still board; its process CPU over ten seconds against
//    the decoder thread's playback alone, the cost of drawing each new frame and nothing more.
//    PINWALL_BENCH_EXE names another build of the program to measure instead.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "media/video/video_decoder.h"
#include "media/video/video_reader.h"
#include "platform/files.h"

extern char** environ;

namespace {

using pinwall::bench::Clock;
using pinwall::bench::DiskTempFolder;
using pinwall::bench::PeakRssMiB;
using pinwall::bench::SecondsBetween;

constexpr int kSeconds = 10;
constexpr int kFps = 30;
constexpr const char* kSize = "1920x1080";

double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return CpuSeconds(u);
}

struct ChildRun {
    bool ok = false;  // started and exited with status 0
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system time of the child and its threads
};

// Runs a program found on PATH with the given arguments (no shell) and waits for it.
ChildRun RunProgram(const std::vector<std::string>& args) {
    ChildRun run;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
    int status = 0;
    rusage usage{};
    pid_t waited = -1;
    do {
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    run.wallSeconds = SecondsBetween(start, Clock::now());
    run.cpuSeconds = CpuSeconds(usage);
    run.ok = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The codec threads the project's reader asks for, read from a reader it opened.
struct ReaderThreads {
    int count = 0;
    bool frameThreads = false;
    bool sliceThreads = false;
};

struct Fixture {
    std::string folder;
    std::string path;
    bool onDisk = false;
    std::shared_ptr<const std::vector<uint8_t>> data;
    ReaderThreads threads;
    std::string error;  // set when the video could not be made or opened

    Fixture() {
        const std::string base = DiskTempFolder(onDisk);
        folder = base + "/pinwall-bench-video-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        path = folder + "/clip.mp4";
        // testsrc2 with light moving grain at a bitrate typical of 1080p camera files (~10 Mbit/s),
        // so that the stream is neither trivial nor unusually heavy to decode.
        const std::string source = std::string("testsrc2=size=") + kSize + ":rate=" + std::to_string(kFps) +
                                   ":duration=" + std::to_string(kSeconds);
        std::fprintf(stderr, "Making %d s of %s H.264 at %d fps in %s (%s) ...\n", kSeconds, kSize, kFps,
                     folder.c_str(), onDisk ? "on disk" : "memory file system");
        const ChildRun made = RunProgram({"ffmpeg",
                                          "-v",
                                          "error",
                                          "-nostdin",
                                          "-y",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          source,
                                          "-vf",
                                          "noise=alls=8:allf=t",
                                          "-c:v",
                                          "libx264",
                                          "-preset",
                                          "veryfast",
                                          "-b:v",
                                          "10M",
                                          "-maxrate",
                                          "12M",
                                          "-bufsize",
                                          "20M",
                                          "-pix_fmt",
                                          "yuv420p",
                                          path});
        if (!made.ok) {
            error = "ffmpeg could not make the test video";
            return;
        }
        pinwall::FileBytes file = pinwall::ReadWholeFile(path);
        if (!file.ok || file.bytes.empty()) {
            error = "cannot read the test video";
            return;
        }
        data = std::make_shared<const std::vector<uint8_t>>(std::move(file.bytes));
        std::string message;
        std::unique_ptr<pinwall::VideoReader> reader = pinwall::OpenVideoReader(data, ".mp4", message);
        if (!reader) {
            error = "the reader cannot open the test video: " + message;
            return;
        }
        threads.count = reader->codec->thread_count;
        threads.frameThreads = (reader->codec->active_thread_type & FF_THREAD_FRAME) != 0;
        threads.sliceThreads = (reader->codec->active_thread_type & FF_THREAD_SLICE) != 0;
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture* g_video = nullptr;  // made by the first benchmark that needs it

Fixture& Video() {
    static Fixture f;
    g_video = &f;
    return f;
}

// ffmpeg decoding the file with the reader's codec thread count; with a pixel format it also
// converts every frame to it (one filter thread, as the reader converts on its own thread).
void RunFfmpeg(benchmark::State& state, const char* pixelFormat) {
    Fixture& f = Video();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    std::vector<std::string> args = {
        "ffmpeg", "-v",   "error",           "-nostdin", "-threads", std::to_string(f.threads.count),
        "-i",     f.path, "-filter_threads", "1"};
    if (pixelFormat) {
        args.push_back("-pix_fmt");
        args.push_back(pixelFormat);
    }
    for (const char* a : {"-f", "null", "-"}) args.push_back(a);
    double cpu = 0;
    for (auto _ : state) {
        const ChildRun run = RunProgram(args);
        if (!run.ok) {
            state.SkipWithError("ffmpeg failed to decode the test video");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        cpu += run.cpuSeconds;
    }
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["threads"] = f.threads.count;
}

void FfmpegNull(benchmark::State& state) { RunFfmpeg(state, nullptr); }
BENCHMARK(FfmpegNull)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void FfmpegBgr0(benchmark::State& state) { RunFfmpeg(state, "bgr0"); }
BENCHMARK(FfmpegBgr0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// What the decoder thread does for every shown frame, without waiting for the frame to be due.
void ReaderDecode(benchmark::State& state) {
    Fixture& f = Video();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    double cpu = 0;
    int frames = 0;
    std::vector<uint8_t> frame;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        const Clock::time_point start = Clock::now();
        std::string message;
        std::unique_ptr<pinwall::VideoReader> reader = pinwall::OpenVideoReader(f.data, ".mp4", message);
        if (!reader) {
            state.SkipWithError(("OpenVideoReader: " + message).c_str());
            return;
        }
        frames = 0;
        for (;;) {
            const pinwall::VideoRead got = pinwall::ReadVideoFrame(*reader);
            if (got == pinwall::VideoRead::End) break;
            int width = 0, height = 0;
            if (got == pinwall::VideoRead::Error || !pinwall::ConvertVideoFrame(*reader, frame, width, height)) {
                state.SkipWithError("the reader failed in the middle of the video");
                return;
            }
            benchmark::DoNotOptimize(frame.data());
            ++frames;
        }
        reader.reset();
        state.SetIterationTime(SecondsBetween(start, Clock::now()));
        cpu += ProcessCpuSeconds() - cpuBefore;
    }
    if (frames != kSeconds * kFps) {
        state.SkipWithError(
            ("the reader gave " + std::to_string(frames) + " frames instead of " + std::to_string(kSeconds * kFps))
                .c_str());
        return;
    }
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
}
BENCHMARK(ReaderDecode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The decoder thread playing in real time; the main thread polls for frames as the frame loop
// would, every 2 ms, for ten seconds from the first frame.
void DecoderPlayback(benchmark::State& state) {
    Fixture& f = Video();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const double window = kSeconds;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        const Clock::time_point created = Clock::now();
        int delivered = 0;
        int skipped = 0;  // gaps of more than one frame between consecutive delivered frames
        double maxLate = 0;
        double firstFrameAfter = -1;
        double duration = pinwall::kDefaultFrameDuration;
        bool failed = false;
        {
            pinwall::VideoDecoder decoder(f.data, ".mp4");
            decoder.SetPaused(false);
            std::vector<uint8_t> frame;
            int width = 0, height = 0;
            Clock::time_point first{};
            double firstTime = 0, lastTime = -1;
            for (;;) {
                const Clock::time_point now = Clock::now();
                if (decoder.failed.load()) {
                    failed = true;
                    break;
                }
                if (delivered > 0 && SecondsBetween(first, now) >= window) break;
                if (delivered == 0 && SecondsBetween(created, now) > window) break;
                if (decoder.TakeFrame(frame, width, height)) {
                    const double u = decoder.position.load();
                    if (delivered == 0) {
                        first = now;
                        firstTime = u;
                        firstFrameAfter = SecondsBetween(created, now);
                        duration = decoder.frameDuration.load();
                    } else if (u > lastTime) {
                        // How far the frame came after its due time, counted from the first frame.
                        maxLate = std::max(maxLate, SecondsBetween(first, now) - (u - firstTime));
                        if (u - lastTime > 1.5 * duration)
                            skipped += static_cast<int>((u - lastTime) / duration + 0.5) - 1;
                    }
                    lastTime = u;
                    ++delivered;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        if (failed || delivered == 0) {
            state.SkipWithError("the decoder thread failed to play the test video");
            return;
        }
        state.counters["frames"] = delivered;
        state.counters["expected"] = std::round(window / duration);
        state.counters["skipped"] = skipped;
        state.counters["max_late_ms"] = maxLate * 1000;
        state.counters["first_frame_ms"] = firstFrameAfter * 1000;
        // The window is ten seconds of video; opening and the first frame are included.
        state.counters["cpu_s"] = cpu;
    }
}
BENCHMARK(DecoderPlayback)->Unit(benchmark::kMillisecond)->Iterations(1);

// User + system CPU seconds of a running process, from /proc; negative when it is gone.
double ProcessCpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = close + 2; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // Fields after the name start at the state (field 3); utime and stime are fields 14 and 15.
    if (fields.size() < 13) return -1;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// pinwall playing the clip: started on the file, given time to open it and let the opening's
// messages fade, then its CPU over ten seconds of playback.
void ProgramPlayback(benchmark::State& state) {
    Fixture& f = Video();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    const std::string home = f.folder + "/home";
    std::filesystem::create_directories(home);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (kv.rfind("HOME=", 0) != 0 && kv.rfind("XDG_", 0) != 0) env.push_back(kv);
    }
    env.push_back("HOME=" + home);
    std::vector<char*> envp;
    for (std::string& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);
    for (auto _ : state) {
        // PINWALL_BENCH_EXE names another build to compare with.
        const char* other = std::getenv("PINWALL_BENCH_EXE");
        std::string exe = other && *other ? other : PINWALL_EXE, file = f.path;
        char* argv[] = {exe.data(), file.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start pinwall");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double before = ProcessCpuSecondsOf(pid);
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        const double after = ProcessCpuSecondsOf(pid);
        const double wall = SecondsBetween(start, Clock::now());
        kill(pid, SIGKILL);  // the board is unsaved: a quit would ask first
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (before < 0 || after < 0) {
            state.SkipWithError("pinwall ended before the measurement did");
            return;
        }
        state.counters["cpu_s"] = (after - before) * kSeconds / wall;
    }
}
BENCHMARK(ProgramPlayback)->Unit(benchmark::kMillisecond)->Iterations(1);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.benchmark_name();
            Figures* into = nullptr;
            if (name.rfind("FfmpegNull", 0) == 0) into = &null_;
            if (name.rfind("FfmpegBgr0", 0) == 0) into = &bgr0_;
            if (name.rfind("ReaderDecode", 0) == 0) into = &reader_;
            if (name.rfind("DecoderPlayback", 0) == 0) into = &playback_;
            if (name.rfind("ProgramPlayback", 0) == 0) into = &program_;
            if (!into) continue;
            into->wall = r.GetAdjustedRealTime();
            into->cpu = Counter(r, "cpu_s");
            into->frames = Counter(r, "frames");
            into->expected = Counter(r, "expected");
            into->skipped = Counter(r, "skipped");
            into->maxLateMs = Counter(r, "max_late_ms");
            into->firstFrameMs = Counter(r, "first_frame_ms");
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (!g_video) return;
        const Fixture& f = *g_video;
        std::printf(
            "decoder threads: %d on both sides (the reader's codec context, %s threading; ffmpeg -threads %d, "
            "-filter_threads 1)\n",
            f.threads.count, f.threads.frameThreads ? "frame" : (f.threads.sliceThreads ? "slice" : "no"),
            f.threads.count);
        if (null_.wall > 0 && reader_.wall > 0) {
            std::printf(
                "ratio: decoding %d s of 1080p H.264 with the reader (decode + B,G,R,X conversion) takes %.2f x "
                "the wall time of ffmpeg -f null (decode only)",
                kSeconds, reader_.wall / null_.wall);
            if (bgr0_.wall > 0)
                std::printf(" and %.2f x ffmpeg -pix_fmt bgr0 -f null (decode + conversion)",
                            reader_.wall / bgr0_.wall);
            std::printf("; CPU %.2f s against %.2f s (%.2f x)", reader_.cpu, null_.cpu,
                        null_.cpu > 0 ? reader_.cpu / null_.cpu : 0.0);
            if (bgr0_.cpu > 0) std::printf(" and %.2f s (%.2f x)", bgr0_.cpu, reader_.cpu / bgr0_.cpu);
            std::printf("\n");
        }
        if (playback_.frames > 0) {
            std::printf(
                "ratio: real-time playback through the decoder thread delivered %.0f of %.0f frames in %d s "
                "(%.1f %%, %.0f skipped, latest frame %.1f ms after its time, first frame after %.0f ms); "
                "CPU %.2f s per %d s of video",
                playback_.frames, playback_.expected, kSeconds,
                playback_.expected > 0 ? 100.0 * playback_.frames / playback_.expected : 0.0, playback_.skipped,
                playback_.maxLateMs, playback_.firstFrameMs, playback_.cpu, kSeconds);
            if (null_.cpu > 0)
                std::printf(" = %.2f x ffmpeg -f null's CPU (%.2f s)", playback_.cpu / null_.cpu, null_.cpu);
            if (bgr0_.cpu > 0)
                std::printf(" and %.2f x ffmpeg -pix_fmt bgr0's (%.2f s)", playback_.cpu / bgr0_.cpu, bgr0_.cpu);
            std::printf("\n");
        }
        if (program_.cpu > 0 && playback_.cpu > 0)
            std::printf(
                "ratio: pinwall playing the clip on a still board used %.2f s of CPU per %d s of video = %.2f x the "
                "decoder thread's playback alone (%.2f s; target <= 3)\n",
                program_.cpu, kSeconds, program_.cpu / playback_.cpu, playback_.cpu);
        std::printf("peak memory %ld MiB; test file in %s (%s)\n", PeakRssMiB(), f.folder.c_str(),
                    f.onDisk ? "on disk" : "memory file system");
    }

private:
    struct Figures {
        double wall = 0, cpu = 0, frames = 0, expected = 0, skipped = 0, maxLateMs = 0, firstFrameMs = 0;
    };
    static double Counter(const Run& r, const char* name) {
        auto found = r.counters.find(name);
        return found == r.counters.end() ? 0.0 : found->second.value;
    }
    Figures null_, bgr0_, reader_, playback_, program_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
