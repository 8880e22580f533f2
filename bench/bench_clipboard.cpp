// What a copied 12-megapixel photo costs before other programs can paste it: its JPEG decoded and
// made into the clipboard's PNG, against the plain PNG encoding the program uses for files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/core/clipboard_copy.h"
#include "bench_support.h"
#include "media/picture/image_asset.h"
#include "media/picture/jpeg_encode.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/png_encode.h"

namespace {

const pinwall::ImageAsset& Asset() {
    static const std::shared_ptr<pinwall::ImageAsset> asset = [] {
        std::string error;
        return pinwall::MakeImageAsset(pinwall::EncodeJpeg(pinwall::bench::SyntheticPhoto(7), 90), error);
    }();
    return *asset;
}

// The baseline: the same JPEG decoded and encoded as the program encodes PNG files.
void FilePng(benchmark::State& state) {
    for (auto _ : state) {
        const auto image = pinwall::DecodePicture(Asset().bytes);
        if (!image) state.SkipWithError("the photo did not decode");
        benchmark::DoNotOptimize(pinwall::EncodePng(*image));
    }
}

void ClipboardPng(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> png = pinwall::ClipboardPng(Asset());
        if (png.empty()) state.SkipWithError("no PNG was made");
        bytes = png.size();
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(FilePng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ClipboardPng)->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.benchmark_name().rfind("FilePng", 0) == 0) file_ = r.GetAdjustedRealTime();
            if (r.benchmark_name().rfind("ClipboardPng", 0) == 0) clip_ = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (file_ > 0 && clip_ > 0)
            std::printf(
                "ratio: a copied 12-megapixel JPEG is offered as PNG in %.2f x the time of a file PNG "
                "(%.0f ms; other programs can paste it once it is there)\n",
                clip_ / file_, clip_);
    }

private:
    double file_ = 0, clip_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
