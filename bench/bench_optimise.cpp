// Optimising a heavy picture (a 4000 x 3000 photo-like PNG scaled to 2048 and re-encoded as JPEG)
// against a plain decode of the same file plus a JPEG encode of it at full size, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "media/picture/jpeg_encode.h"
#include "media/picture/optimise_picture.h"
#include "media/picture/picture_decode.h"
#include "media/picture/png_encode.h"

namespace {

// Times picture optimisation beside a plain decode and full-size JPEG encode of the same PNG, then
// prints one time divided by the other. Both benchmarks call HeavyPng ahead of their timed loops;
// the first call synthesises and encodes the picture, and later calls return the same bytes.
// Decoding is inside both loops, so what differs is the work that follows it.
const std::vector<uint8_t>& HeavyPng() {
    static const std::vector<uint8_t> png = [] {
        pinwall::RgbaImage img;
        img.width = 4000;
        img.height = 3000;
        img.pixels.resize(4ull * img.width * img.height);
        uint32_t seed = 7;
        for (size_t i = 0; i < img.pixels.size(); i += 4) {
            const size_t p = i / 4;
            // A small generator adds noise from its top bits, so the gradients are not perfectly
            // smooth. The start value 7 gives a first pixel of (3, 1, 135).
            seed = seed * 1664525u + 1013904223u;
            img.pixels[i] = static_cast<uint8_t>((p % 4000) / 16 + (seed >> 28));
            img.pixels[i + 1] = static_cast<uint8_t>((p / 4000) / 12 + (seed >> 29));
            img.pixels[i + 2] = static_cast<uint8_t>(128 + (seed >> 27));
            img.pixels[i + 3] = 255;
        }
        return pinwall::EncodePng(img);
    }();
    return png;
}

void PlainDecodeAndEncode(benchmark::State& state) {
    const std::vector<uint8_t>& png = HeavyPng();
    for (auto _ : state) {
        std::optional<pinwall::RgbaImage> img = pinwall::DecodePicture(png);
        std::vector<uint8_t> jpeg = pinwall::EncodeJpeg(*img, 92);
        benchmark::DoNotOptimize(jpeg.data());
    }
}
BENCHMARK(PlainDecodeAndEncode)->Unit(benchmark::kMillisecond)->Iterations(3);

void Optimise(benchmark::State& state) {
    const std::vector<uint8_t>& png = HeavyPng();
    for (auto _ : state) {
        std::optional<pinwall::RgbaImage> img = pinwall::DecodePicture(png);
        // A fresh buffer in each iteration, so none starts with the previous output or its
        // capacity.
        std::vector<uint8_t> out;
        const bool replaced = pinwall::OptimisePicture(png, *img, 2048, out);
        benchmark::DoNotOptimize(replaced);
    }
}
BENCHMARK(Optimise)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return pinwall::bench::RunWithRatios(argc, argv, [](const pinwall::bench::TimesReporter& t) {
        const double plain = t.Time("PlainDecodeAndEncode"), optimise = t.Time("Optimise");
        // Both times are needed, and the check keeps plain from being a zero divisor; 300 ms
        // against a plain 600 ms prints 0.50 x.
        if (plain > 0 && optimise > 0)
            std::printf(
                "ratio: optimising a 4000 x 3000 PNG (decode, scale to 2048, JPEG) takes %.2f x a plain decode "
                "and full-size JPEG encode\n",
                optimise / plain);
    });
}
