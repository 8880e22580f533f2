// Loading 50 pictures of 4000 x 3000 through the loader thread against decoding the same files
// with a plain stbi_load_from_memory in the same run; the loader's overhead should be near zero.
// Then DecodePicture against stbi_load_from_memory of the same bytes in memory: 50 JPEGs of
// 4000 x 3000 (five distinct pictures, each decoded ten times) and 10 PNGs of the same size.
// Last, the 50 pictures through a loader whose main thread takes what one frame may (and spends
// 40 ms of "upload" on each), in a child process: its peak memory with the loader holding back
// against a loader free to decode ahead; the held-back peak stays near the result budget.
#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "import/loader.h"
#include "media/picture/jpeg_encode.h"
#include "media/picture/picture_decode.h"
#include "media/picture/png_encode.h"
#include "platform/files.h"

namespace {

using pinwall::bench::PeakRssMiB;

constexpr int kCount = 50;

// A photo-sized picture: gradients with a little noise, different for each seed.
pinwall::RgbaImage SyntheticPhoto(uint32_t seed) {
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

struct Fixture {
    std::string folder;
    std::vector<std::string> paths;
    Fixture() {
        folder = std::filesystem::temp_directory_path() / ("pinwall-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::vector<uint8_t> jpeg = pinwall::EncodeJpeg(SyntheticPhoto(1), 90);
        for (int i = 0; i < kCount; ++i) {
            paths.push_back(folder + "/photo" + std::to_string(i) + ".jpg");
            pinwall::WriteFileAtomic(paths.back(), jpeg);
        }
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& Files() {
    static Fixture f;
    return f;
}

void PlainDecode(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        for (const std::string& p : f.paths) {
            pinwall::FileBytes file = pinwall::ReadWholeFile(p);
            int w = 0, h = 0, n = 0;
            stbi_uc* px = stbi_load_from_memory(file.bytes.data(), static_cast<int>(file.bytes.size()), &w, &h, &n, 4);
            benchmark::DoNotOptimize(px);
            stbi_image_free(px);
        }
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssMiB());
}
BENCHMARK(PlainDecode)->Unit(benchmark::kMillisecond)->Iterations(1);

void ThroughLoader(benchmark::State& state) {
    Fixture& f = Files();
    pinwall::Loader loader;
    loader.Start();
    for (auto _ : state) {
        loader.AddFiles(f.paths, false, 420);
        int taken = 0;
        // The main thread adopts results as they come, so decoded pixels do not pile up.
        while (taken < kCount) {
            std::vector<pinwall::LoadResult> results = loader.TakeResults();
            taken += static_cast<int>(results.size());
            if (results.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    loader.Stop();
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssMiB());
}
BENCHMARK(ThroughLoader)->Unit(benchmark::kMillisecond)->Iterations(1);

// Peak resident MiB of a child process that loads the pictures with a slow main thread.
long SlowMainThreadPeakMiB(const std::vector<std::string>& paths, bool holdBack) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        close(fds[0]);
        long peak = -1;
        {
            pinwall::Loader loader;
            if (!holdBack) loader.resultBudget = 0;
            loader.Start();
            loader.AddFiles(paths, false, 420);
            size_t taken = 0;
            while (taken < paths.size()) {
                int32_t left = 0;
                const std::vector<pinwall::LoadResult> results = loader.TakeResults(left, pinwall::kFrameTakeBytes);
                taken += results.size();
                std::this_thread::sleep_for(std::chrono::milliseconds(40 * std::max<size_t>(1, results.size())));
            }
            loader.Stop();
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            peak = u.ru_maxrss / 1024;
        }
        const ssize_t written = write(fds[1], &peak, sizeof peak);
        _exit(written == static_cast<ssize_t>(sizeof peak) ? 0 : 1);
    }
    close(fds[1]);
    long peak = -1;
    ssize_t n = 0;
    while ((n = read(fds[0], &peak, sizeof peak)) < 0 && errno == EINTR) {}
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return n == static_cast<ssize_t>(sizeof peak) ? peak : -1;
}

long g_heldBackMiB = -1, g_freeMiB = -1;

void SlowMainThread(benchmark::State& state) {
    Fixture& f = Files();
    const bool holdBack = state.range(0) != 0;
    for (auto _ : state) {
        const long peak = SlowMainThreadPeakMiB(f.paths, holdBack);
        if (peak < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        (holdBack ? g_heldBackMiB : g_freeMiB) = peak;
        state.counters["peak_rss_MiB"] = static_cast<double>(peak);
    }
}
BENCHMARK(SlowMainThread)->ArgName("hold_back")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same encoded bytes in memory for both decoders: distinct pictures, each decoded `repeats`
// times, so that the memory held stays that of a few files.
struct Encoded {
    std::vector<std::vector<uint8_t>> files;
    int repeats = 1;
};

const Encoded& Jpegs() {
    static const Encoded e = [] {
        Encoded out;
        for (uint32_t seed = 1; seed <= 5; ++seed) out.files.push_back(pinwall::EncodeJpeg(SyntheticPhoto(seed), 90));
        out.repeats = 10;
        return out;
    }();
    return e;
}

const Encoded& Pngs() {
    static const Encoded e = [] {
        Encoded out;
        for (uint32_t seed = 1; seed <= 2; ++seed) out.files.push_back(pinwall::EncodePng(SyntheticPhoto(seed)));
        out.repeats = 5;
        return out;
    }();
    return e;
}

void DecodeWithStb(benchmark::State& state, const Encoded& e) {
    for (auto _ : state) {
        for (int r = 0; r < e.repeats; ++r)
            for (const std::vector<uint8_t>& bytes : e.files) {
                int w = 0, h = 0, n = 0;
                stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
                if (!px) state.SkipWithError("the general decoder refused a file");
                benchmark::DoNotOptimize(px);
                stbi_image_free(px);
            }
    }
}

void DecodeWithDecodePicture(benchmark::State& state, const Encoded& e) {
    for (auto _ : state) {
        for (int r = 0; r < e.repeats; ++r)
            for (const std::vector<uint8_t>& bytes : e.files) {
                std::optional<pinwall::RgbaImage> image = pinwall::DecodePicture(bytes);
                if (!image) state.SkipWithError("DecodePicture refused a file");
                benchmark::DoNotOptimize(image);
            }
    }
}

void JpegStb(benchmark::State& state) { DecodeWithStb(state, Jpegs()); }
void JpegDecodePicture(benchmark::State& state) { DecodeWithDecodePicture(state, Jpegs()); }
void PngStb(benchmark::State& state) { DecodeWithStb(state, Pngs()); }
void PngDecodePicture(benchmark::State& state) { DecodeWithDecodePicture(state, Pngs()); }
BENCHMARK(JpegStb)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(JpegDecodePicture)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PngStb)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PngDecodePicture)->Unit(benchmark::kMillisecond)->Iterations(1);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.benchmark_name().rfind("PlainDecode", 0) == 0) plain_ = r.GetAdjustedRealTime();
            if (r.benchmark_name().rfind("ThroughLoader", 0) == 0) loader_ = r.GetAdjustedRealTime();
            for (int k = 0; k < 4; ++k)
                if (r.benchmark_name().rfind(kDecodeNames[k], 0) == 0) decode_[k] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (plain_ > 0 && loader_ > 0)
            std::printf(
                "ratio: loading 50 pictures of 4000 x 3000 through the loader takes %.2f x a plain stbi_load_from_memory; "
                "peak memory %ld MiB\n",
                loader_ / plain_, PeakRssMiB());
        if (decode_[0] > 0 && decode_[1] > 0)
            std::printf("ratio: 50 JPEGs of 4000 x 3000 through DecodePicture take %.2f x stbi_load_from_memory "
                        "(%.2f x faster)\n",
                        decode_[1] / decode_[0], decode_[0] / decode_[1]);
        if (decode_[2] > 0 && decode_[3] > 0)
            std::printf("ratio: 10 PNGs of 4000 x 3000 through DecodePicture take %.2f x stbi_load_from_memory "
                        "(%.2f x faster)\n",
                        decode_[3] / decode_[2], decode_[2] / decode_[3]);
        if (g_heldBackMiB > 0 && g_freeMiB > 0)
            std::printf("ratio: 50 pictures of 4000 x 3000 with a slow main thread peak at %ld MiB with the loader "
                        "holding back (result budget %llu MiB) against %ld MiB decoding ahead (%.2f x)\n",
                        g_heldBackMiB, static_cast<unsigned long long>(pinwall::kResultBudgetBytes >> 20), g_freeMiB,
                        static_cast<double>(g_heldBackMiB) / static_cast<double>(g_freeMiB));
    }

private:
    static constexpr const char* kDecodeNames[4] = {"JpegStb", "JpegDecodePicture", "PngStb", "PngDecodePicture"};
    double plain_ = 0, loader_ = 0;
    double decode_[4] = {0, 0, 0, 0};
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
