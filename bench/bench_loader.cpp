// Loading 50 pictures of 4000 x 3000 through the loader thread against decoding the same files
// with a plain stbi_load_from_memory in the same run; the loader's overhead should be near zero.
// Then DecodePicture against stbi_load_from_memory of the same bytes in memory: 50 JPEGs of
// 4000 x 3000 (five distinct pictures, each decoded ten times) and 10 PNGs of the same size.
// Then, for each format read by its own library (WebP, TIFF, AVIF, HEIC, OpenEXR, SVG), five
// pictures of 2000 x 1500 through DecodePicture against a plain decode with the same library.
#include <avif/avif.h>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <ImfArray.h>
#include <ImfRgbaFile.h>
#include <libheif/heif.h>
#include <librsvg/rsvg.h>
#include <stb_image.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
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
using pinwall::bench::SyntheticPhoto;

// Times two ways of decoding pictures: from files on disk, where the loader thread competes with a
// direct read and decode, and from encoded bytes in memory, where DecodePicture competes with
// stb_image. The inputs are synthetic pictures built on first use, outside the timed loops, and
// shared by both sides of a comparison. RatioReporter collects the real times as results are
// reported and prints the ratios once the run is over. kCount sets both how many files are written
// and how many results the loader benchmark waits for.
constexpr int kCount = 50;

struct Fixture {
    std::string folder;
    std::vector<std::string> paths;
    Fixture() {
        folder = std::filesystem::temp_directory_path() / ("pinwall-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Encoded once and written under fifty names, so both file benchmarks decode the same
        // bytes fifty times.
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
    // The thread starts before the timed loop and stops after it, so neither cost enters the
    // measurement.
    loader.Start();
    for (auto _ : state) {
        loader.AddFiles(f.paths, false, 420);
        int taken = 0;
        // The main thread adopts results as they come, so decoded pixels do not pile up.
        while (taken < kCount) {
            std::vector<pinwall::LoadResult> results = loader.TakeResults();
            taken += static_cast<int>(results.size());
            // Sleep only when nothing was ready; without the pause this thread would spin on
            // TakeResults while the loader works.
            if (results.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    loader.Stop();
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssMiB());
}
BENCHMARK(ThroughLoader)->Unit(benchmark::kMillisecond)->Iterations(1);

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
        // Five files times ten repeats make the 50 JPEGs that the reporter's text names; change
        // these numbers together.
        out.repeats = 10;
        return out;
    }();
    return e;
}

const Encoded& Pngs() {
    static const Encoded e = [] {
        Encoded out;
        for (uint32_t seed = 1; seed <= 2; ++seed) out.files.push_back(pinwall::EncodePng(SyntheticPhoto(seed)));
        // Two files times five repeats give the 10 PNGs.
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
                // SkipWithError does not leave the inner loops: the remaining files are still
                // decoded, and freeing a null pointer does nothing.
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
                // The image is destroyed at the end of each pass, so freeing the pixels is timed
                // here as it is in DecodeWithStb.
                std::optional<pinwall::RgbaImage> image = pinwall::DecodePicture(bytes);
                if (!image) state.SkipWithError("DecodePicture refused a file");
                benchmark::DoNotOptimize(image);
            }
    }
}

// Jpegs() and Pngs() are evaluated as arguments, before the timed loop, so encoding the inputs is
// not measured.
void JpegStb(benchmark::State& state) { DecodeWithStb(state, Jpegs()); }
void JpegDecodePicture(benchmark::State& state) { DecodeWithDecodePicture(state, Jpegs()); }
void PngStb(benchmark::State& state) { DecodeWithStb(state, Pngs()); }
void PngDecodePicture(benchmark::State& state) { DecodeWithDecodePicture(state, Pngs()); }
BENCHMARK(JpegStb)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(JpegDecodePicture)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PngStb)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PngDecodePicture)->Unit(benchmark::kMillisecond)->Iterations(1);

// The formats read by their own libraries: five distinct pictures of 2000 x 1500 each, encoded
// here by the libraries' own encoders, and the library's plain decode of one file.
constexpr int kFormatWidth = 2000, kFormatHeight = 1500;

pinwall::RgbaImage FormatPhoto(uint32_t seed) {
    pinwall::RgbaImage full = SyntheticPhoto(seed), img;
    img.width = kFormatWidth;
    img.height = kFormatHeight;
    img.pixels.resize(4ull * kFormatWidth * kFormatHeight);
    for (int y = 0; y < kFormatHeight; ++y)
        std::memcpy(&img.pixels[4ull * y * kFormatWidth], &full.pixels[4ull * y * full.width], 4ull * kFormatWidth);
    return img;
}

std::string TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("pinwall-bench-" + std::to_string(getpid()) + "-" + name);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    pinwall::FileBytes file = pinwall::ReadWholeFile(path);
    return file.bytes;
}

std::vector<uint8_t> EncodeWebp(const pinwall::RgbaImage& img) {
    uint8_t* out = nullptr;
    const size_t n = WebPEncodeRGBA(img.pixels.data(), img.width, img.height, 4 * img.width, 85, &out);
    std::vector<uint8_t> bytes(out, out + n);
    WebPFree(out);
    return bytes;
}

std::vector<uint8_t> EncodeTiff(const pinwall::RgbaImage& img) {
    const std::string path = TempPath("encode.tif");
    if (TIFF* t = TIFFOpen(path.c_str(), "w")) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(img.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(img.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16u);
        std::vector<uint8_t> row(3u * img.width);
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x)
                std::memcpy(&row[3u * x], &img.pixels[4ull * (size_t(y) * img.width + x)], 3);
            TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
        }
        TIFFClose(t);
    }
    std::vector<uint8_t> bytes = ReadAll(path);
    std::filesystem::remove(path);
    return bytes;
}

std::vector<uint8_t> EncodeAvif(const pinwall::RgbaImage& img) {
    avifImage* image = avifImageCreate(uint32_t(img.width), uint32_t(img.height), 8, AVIF_PIXEL_FORMAT_YUV420);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.pixels = const_cast<uint8_t*>(img.pixels.data());
    rgb.rowBytes = uint32_t(4 * img.width);
    avifRWData out = AVIF_DATA_EMPTY;
    std::vector<uint8_t> bytes;
    if (avifImageRGBToYUV(image, &rgb) == AVIF_RESULT_OK) {
        avifEncoder* encoder = avifEncoderCreate();
        encoder->speed = AVIF_SPEED_FASTEST;
        encoder->maxThreads = 3;
        if (avifEncoderWrite(encoder, image, &out) == AVIF_RESULT_OK) bytes.assign(out.data, out.data + out.size);
        avifEncoderDestroy(encoder);
    }
    avifRWDataFree(&out);
    avifImageDestroy(image);
    return bytes;
}

heif_error CollectHeif(heif_context*, const void* data, size_t size, void* userdata) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(userdata);
    bytes->insert(bytes->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

std::vector<uint8_t> EncodeHeic(const pinwall::RgbaImage& img) {
    std::vector<uint8_t> bytes;
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(img.width, img.height, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image).code ==
            heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, img.width, img.height, 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < img.height; ++y)
            std::memcpy(plane + size_t(y) * stride, &img.pixels[4ull * y * img.width], 4ull * img.width);
        heif_encoder_set_lossy_quality(encoder, 80);
        heif_writer writer{1, CollectHeif};
        if (heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code == heif_error_Ok)
            heif_context_write(ctx, &writer, &bytes);
    }
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(ctx);
    return bytes;
}

std::vector<uint8_t> EncodeExr(const pinwall::RgbaImage& img) {
    const std::string path = TempPath("encode.exr");
    {
        std::vector<Imf::Rgba> pixels(size_t(img.width) * img.height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint8_t* p = &img.pixels[4 * i];
            pixels[i] = Imf::Rgba(p[0] / 64.0f, p[1] / 255.0f, p[2] / 128.0f, 1.0f);
        }
        Imf::RgbaOutputFile file(path.c_str(), img.width, img.height, Imf::WRITE_RGBA);
        file.setFrameBuffer(pixels.data(), 1, size_t(img.width));
        file.writePixels(img.height);
    }
    std::vector<uint8_t> bytes = ReadAll(path);
    std::filesystem::remove(path);
    return bytes;
}

// A drawing of a few hundred overlapping shapes with gradients, 2000 x 1500 as drawn.
std::vector<uint8_t> DrawingSvg(uint32_t seed) {
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"1500\"><defs><linearGradient "
        "id=\"g\"><stop offset=\"0\" stop-color=\"#246\"/><stop offset=\"1\" stop-color=\"#fc8\"/>"
        "</linearGradient></defs><rect width=\"2000\" height=\"1500\" fill=\"url(#g)\"/>";
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1664525u + 1013904223u;
        svg += "<circle cx=\"" + std::to_string(seed % 2000) + "\" cy=\"" + std::to_string((seed >> 11) % 1500) +
               "\" r=\"" + std::to_string(10 + (seed >> 22) % 120) + "\" fill=\"#" +
               std::to_string(100 + (seed >> 3) % 899) + "\" fill-opacity=\"0.6\"/>";
    }
    svg += "</svg>";
    return std::vector<uint8_t>(svg.begin(), svg.end());
}

// A plain decode with the library alone: false when it refused the file.
using PlainDecoder = std::function<bool(const std::vector<uint8_t>&)>;

bool PlainWebp(const std::vector<uint8_t>& b) {
    int w = 0, h = 0;
    uint8_t* px = WebPDecodeRGBA(b.data(), b.size(), &w, &h);
    benchmark::DoNotOptimize(px);
    WebPFree(px);
    return px != nullptr;
}

bool PlainTiff(const std::vector<uint8_t>& b) {
    const std::string path = TempPath("plain.tif");
    pinwall::WriteFileAtomic(path, b);
    bool ok = false;
    if (TIFF* t = TIFFOpen(path.c_str(), "r")) {
        uint32_t w = 0, h = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint32_t> px(size_t(w) * h);
        ok = TIFFReadRGBAImageOriented(t, w, h, px.data(), ORIENTATION_TOPLEFT, 1);
        benchmark::DoNotOptimize(px.data());
        TIFFClose(t);
    }
    std::filesystem::remove(path);
    return ok;
}

bool PlainAvif(const std::vector<uint8_t>& b) {
    avifImage* image = avifImageCreateEmpty();
    avifDecoder* decoder = avifDecoderCreate();
    bool ok = avifDecoderReadMemory(decoder, image, b.data(), b.size()) == AVIF_RESULT_OK;
    if (ok) {
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, image);
        rgb.depth = 8;
        avifRGBImageAllocatePixels(&rgb);
        ok = avifImageYUVToRGB(image, &rgb) == AVIF_RESULT_OK;
        benchmark::DoNotOptimize(rgb.pixels);
        avifRGBImageFreePixels(&rgb);
    }
    avifDecoderDestroy(decoder);
    avifImageDestroy(image);
    return ok;
}

bool PlainHeic(const std::vector<uint8_t>& b) {
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    const bool ok =
        heif_context_read_from_memory_without_copy(ctx, b.data(), b.size(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code ==
            heif_error_Ok;
    benchmark::DoNotOptimize(image);
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    heif_context_free(ctx);
    return ok;
}

bool PlainExr(const std::vector<uint8_t>& b) {
    const std::string path = TempPath("plain.exr");
    pinwall::WriteFileAtomic(path, b);
    bool ok = false;
    try {
        Imf::RgbaInputFile file(path.c_str(), 0);
        const Imath::Box2i dw = file.dataWindow();
        const int w = dw.max.x - dw.min.x + 1, h = dw.max.y - dw.min.y + 1;
        Imf::Array2D<Imf::Rgba> px(h, w);
        file.setFrameBuffer(&px[0][0] - dw.min.x - dw.min.y * w, 1, size_t(w));
        file.readPixels(dw.min.y, dw.max.y);
        benchmark::DoNotOptimize(&px[0][0]);
        ok = true;
    } catch (...) {}
    std::filesystem::remove(path);
    return ok;
}

bool PlainSvg(const std::vector<uint8_t>& b) {
    GInputStream* stream = g_memory_input_stream_new_from_data(b.data(), gssize(b.size()), nullptr);
    RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(stream);
    if (!handle) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFormatWidth, kFormatHeight);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(kFormatWidth), double(kFormatHeight)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

struct FormatBench {
    const char* name;
    std::function<std::vector<uint8_t>(uint32_t seed)> encode;
    PlainDecoder plain;
};

const std::vector<FormatBench>& FormatBenches() {
    static const std::vector<FormatBench> benches = {
        {"Webp", [](uint32_t s) { return EncodeWebp(FormatPhoto(s)); }, PlainWebp},
        {"Tiff", [](uint32_t s) { return EncodeTiff(FormatPhoto(s)); }, PlainTiff},
        {"Avif", [](uint32_t s) { return EncodeAvif(FormatPhoto(s)); }, PlainAvif},
        {"Heic", [](uint32_t s) { return EncodeHeic(FormatPhoto(s)); }, PlainHeic},
        {"Exr", [](uint32_t s) { return EncodeExr(FormatPhoto(s)); }, PlainExr},
        {"Svg", DrawingSvg, PlainSvg},
    };
    return benches;
}

const Encoded& FormatFiles(const FormatBench& f) {
    static std::map<std::string, Encoded> files;
    Encoded& e = files[f.name];
    if (e.files.empty())
        for (uint32_t seed = 1; seed <= 5; ++seed) e.files.push_back(f.encode(seed));
    return e;
}

void RegisterFormatBenches() {
    for (const FormatBench& f : FormatBenches()) {
        benchmark::RegisterBenchmark((std::string(f.name) + "Plain").c_str(),
                                     [&f](benchmark::State& state) {
                                         const Encoded& e = FormatFiles(f);
                                         for (auto _ : state)
                                             for (const std::vector<uint8_t>& bytes : e.files)
                                                 if (!f.plain(bytes)) state.SkipWithError("the library refused a file");
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark((std::string(f.name) + "DecodePicture").c_str(),
                                     [&f](benchmark::State& state) { DecodeWithDecodePicture(state, FormatFiles(f)); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.benchmark_name().rfind("PlainDecode", 0) == 0) plain_ = r.GetAdjustedRealTime();
            if (r.benchmark_name().rfind("ThroughLoader", 0) == 0) loader_ = r.GetAdjustedRealTime();
            for (int k = 0; k < 4; ++k)
                if (r.benchmark_name().rfind(kDecodeNames[k], 0) == 0) decode_[k] = r.GetAdjustedRealTime();
            for (const FormatBench& f : FormatBenches()) {
                if (r.benchmark_name().rfind(std::string(f.name) + "Plain", 0) == 0)
                    formatPlain_[f.name] = r.GetAdjustedRealTime();
                if (r.benchmark_name().rfind(std::string(f.name) + "DecodePicture", 0) == 0)
                    formatDecode_[f.name] = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (plain_ > 0 && loader_ > 0)
            std::printf(
                "ratio: loading 50 pictures of 4000 x 3000 through the loader takes %.2f x a plain "
                "stbi_load_from_memory; "
                "peak memory %ld MiB\n",
                loader_ / plain_, PeakRssMiB());
        if (decode_[0] > 0 && decode_[1] > 0)
            std::printf(
                "ratio: 50 JPEGs of 4000 x 3000 through DecodePicture take %.2f x stbi_load_from_memory "
                "(%.2f x faster)\n",
                decode_[1] / decode_[0], decode_[0] / decode_[1]);
        if (decode_[2] > 0 && decode_[3] > 0)
            std::printf(
                "ratio: 10 PNGs of 4000 x 3000 through DecodePicture take %.2f x stbi_load_from_memory "
                "(%.2f x faster)\n",
                decode_[3] / decode_[2], decode_[2] / decode_[3]);
        for (const FormatBench& f : FormatBenches())
            if (formatPlain_[f.name] > 0 && formatDecode_[f.name] > 0)
                std::printf(
                    "ratio: 5 %s pictures of 2000 x 1500 through DecodePicture take %.2f x the library's plain "
                    "decode\n",
                    f.name, formatDecode_[f.name] / formatPlain_[f.name]);
    }

private:
    static constexpr const char* kDecodeNames[4] = {"JpegStb", "JpegDecodePicture", "PngStb", "PngDecodePicture"};
    double plain_ = 0, loader_ = 0;
    double decode_[4] = {0, 0, 0, 0};
    std::map<std::string, double> formatPlain_, formatDecode_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterFormatBenches();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
