#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/content_hash.h"
#include "media/media_items.h"
#include "media/texture_retirement.h"
#include "media/video/make_video_asset.h"
#include "media/video/video_asset.h"
#include "media/video/video_decoder.h"
#include "media/video/video_reader.h"
#include "media/video/video_watch.h"
#include "support/run_program.h"

extern "C" {
#include <libavutil/display.h>
}

namespace pinwall {
namespace {

// The race detector slows the decoder many times over: its runs look for races, not for pacing.
#if defined(__SANITIZE_THREAD__)
constexpr bool kPacingMeasurable = false;
#else
constexpr bool kPacingMeasurable = true;
#endif

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

// Every clip is 160 × 120, 10 frames at 10 per second. Frame n is one flat colour with
// R = 40 + 20·n, G = 100, B = 200, so a decoded pixel tells which frame it came from.
constexpr int kClipWidth = 160, kClipHeight = 120, kClipFrames = 10;
constexpr double kClipStep = 0.1;

struct Container {
    const char* extension;
    std::vector<std::string> codec;  // ffmpeg output arguments
};

// The clips, made with ffmpeg once per run and kept in a temporary folder.
struct Clips {
    test::TempDir dir;
    bool haveFfmpeg = access(kFfmpeg, X_OK) == 0;
    std::string encoders;
    std::map<std::string, std::vector<uint8_t>> made;

    Clips() {
        if (haveFfmpeg) encoders = test::RunProgram(kFfmpeg, {"-hide_banner", "-encoders"}, {}, 30).out;
    }
    bool HasEncoder(const std::string& name) const { return encoders.find(" " + name + " ") != std::string::npos; }

    std::vector<std::string> H264() const {
        if (HasEncoder("libx264")) return {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "12"};
        return {"-c:v", "mpeg4", "-q:v", "2"};
    }

    std::vector<Container> Containers() const {
        std::vector<Container> out = {{".mp4", H264()},
                                      {".mov", H264()},
                                      {".m4v", H264()},
                                      {".wmv", {"-c:v", "wmv2", "-q:v", "2"}},
                                      {".avi", {"-c:v", "mpeg4", "-q:v", "2"}},
                                      {".mkv", H264()}};
        if (HasEncoder("libvpx"))
            out.push_back({".webm", {"-c:v", "libvpx", "-deadline", "realtime", "-b:v", "1M", "-crf", "4"}});
        else if (HasEncoder("libvpx-vp9"))
            out.push_back({".webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-b:v", "1M"}});
        return out;
    }

    // Runs ffmpeg with the given arguments around an output file name; returns its bytes.
    std::vector<uint8_t> Make(const std::string& key, const std::vector<std::string>& args, const std::string& name) {
        if (auto found = made.find(key); found != made.end()) return found->second;
        std::vector<std::string> all = {"-hide_banner", "-loglevel", "error", "-y"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(dir / name);
        const test::ProgramResult run = test::RunProgram(kFfmpeg, all, {}, 60);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string bytes = test::ReadBytes(dir / name);
        return made[key] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    std::vector<uint8_t> Clip(const Container& c) {
        std::vector<std::string> args = {"-f",  "lavfi",
                                         "-i",  "color=c=black:s=160x120:d=1:r=10",
                                         "-vf", "geq=r='40+20*N':g=100:b=200,format=yuv420p",
                                         "-g",  "5"};
        args.insert(args.end(), c.codec.begin(), c.codec.end());
        return Make(c.extension, args, std::string("clip") + c.extension);
    }
    std::vector<uint8_t> Mp4() { return Clip(Containers().front()); }

    // A clip of the given size and pixel format with the same frames as the others, in the codec and
    // container given (H.264 in MP4 when none). The planes are filled in the pixel format itself:
    // a conversion to 4:2:0 would blend the last chroma sample of an odd width with black.
    std::vector<uint8_t> SizedClip(int width, int height, const std::string& pixelFormat,
                                   std::vector<std::string> codec, const std::string& extension) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string r = "(40+20*N)";
        // BT.601, limited range, or full range (and said to be so) for the JPEG formats.
        const std::string planes =
            pixelFormat.rfind("yuvj", 0) == 0
                ? "lum='0.299*" + r + "+0.587*100+0.114*200':cb='128-0.168736*" + r +
                      "-0.331264*100+0.5*200':cr='128+0.5*" + r + "-0.418688*100-0.081312*200',setparams=range=pc"
                : "lum='16+(65.481*" + r + "+128.553*100+24.966*200)/255':cb='128+(-37.797*" + r +
                      "-74.203*100+112*200)/255':cr='128+(112*" + r + "-93.786*100-18.214*200)/255'";
        std::vector<std::string> args = {
            "-f",  "lavfi",         "-i", "nullsrc=s=" + size + ":d=1:r=10,format=" + pixelFormat,
            "-vf", "geq=" + planes, "-g", "5"};
        if (codec.empty()) codec = H264();
        args.insert(args.end(), codec.begin(), codec.end());
        args.insert(args.end(), {"-pix_fmt", pixelFormat});
        return Make(size + pixelFormat + extension, args, "sized" + size + pixelFormat + extension);
    }
};

Clips& SharedClips() {
    static Clips clips;
    return clips;
}

#define REQUIRE_FFMPEG() \
    if (!SharedClips().haveFfmpeg) GTEST_SKIP() << "no " << kFfmpeg << " to make the clips"

// The frame a decoded picture shows, from its centre pixel (B,G,R,X order), or -1 when the
// pixel is not one of the clip's colours.
int FrameIndexOf(const std::vector<uint8_t>& bgrx, int width, int height) {
    if (width <= 0 || height <= 0 || bgrx.size() != static_cast<size_t>(width) * height * 4) return -1;
    const uint8_t* p = &bgrx[(static_cast<size_t>(height / 2) * width + width / 2) * 4];
    if (std::abs(p[0] - 200) > 10 || std::abs(p[1] - 100) > 10) return -1;
    const double n = (p[2] - 40) / 20.0;
    const int rounded = static_cast<int>(std::lround(n));
    return std::abs(n - rounded) < 0.4 ? rounded : -1;
}

std::shared_ptr<const std::vector<uint8_t>> Shared(std::vector<uint8_t> bytes) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

// The frame a decoded picture shows when every one of its pixels has that frame's colour (B,G,R,X
// order), else -1 with the first stray pixel in where.
int UniformFrameIndexOf(const std::vector<uint8_t>& bgrx, int width, int height, std::string& where) {
    where.clear();
    const int index = FrameIndexOf(bgrx, width, height);
    if (index < 0) {
        const uint8_t* p = &bgrx[(static_cast<size_t>(height / 2) * width + width / 2) * 4];
        where = "the centre pixel, B,G,R " + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                std::to_string(p[2]) + ", is none of the clip's colours";
        return -1;
    }
    const int r = 40 + 20 * index;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &bgrx[(static_cast<size_t>(y) * width + x) * 4];
            if (std::abs(p[0] - 200) > 12 || std::abs(p[1] - 100) > 12 || std::abs(p[2] - r) > 12) {
                where = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is B,G,R " + std::to_string(p[0]) +
                        "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + " in frame " + std::to_string(index);
                return -1;
            }
        }
    return index;
}

// Frame sizes that suit no vector width: odd, tiny, portrait, and sides that are not multiples of
// 2, 16 or 32, in several codecs, pixel formats and containers.
struct AwkwardSize {
    int width, height;
    const char* pixelFormat = "yuv420p";
    std::vector<std::string> codec = {};  // H.264 when empty
    const char* extension = ".mp4";
};

const std::vector<AwkwardSize>& AwkwardSizes() {
    static const std::vector<AwkwardSize> sizes = {
        {2, 2},
        {8, 8},
        {24, 16},
        {200, 200},
        {360, 240},
        {426, 240},
        {508, 254},
        {636, 360},
        {1080, 1080},
        {1080, 1920},
        {1, 1, "yuv444p", {"-c:v", "ffv1"}, ".mkv"},
        {17, 9, "yuv420p", {"-c:v", "mpeg4", "-q:v", "2"}, ".avi"},
        {33, 31, "yuv420p", {"-c:v", "ffv1"}, ".mkv"},
        {45, 7, "yuvj420p", {"-c:v", "mjpeg", "-q:v", "2"}, ".avi"},
        {101, 3, "yuv444p", {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "12"}, ".mkv"},
        {638, 357, "yuv420p", {"-c:v", "ffv1"}, ".mkv"},
    };
    return sizes;
}

std::string SizeName(const AwkwardSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Waits for the decoder's next frame; returns its frame index, or -2 after the time-out (long
// enough for a loaded machine: a frame that does come returns at once).
int NextFrame(VideoDecoder& decoder, std::chrono::milliseconds timeout = 20000ms) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        if (decoder.TakeFrame(pixels, width, height)) {
            EXPECT_EQ(width, kClipWidth);
            EXPECT_EQ(height, kClipHeight);
            return FrameIndexOf(pixels, width, height);
        }
        std::this_thread::sleep_for(2ms);
    }
    return -2;
}

// Context switches of every thread of this process but the calling one: a thread blocked on a
// condition variable adds none, a polling thread adds some on every turn.
std::map<std::string, std::string> OtherThreadSwitches() {
    std::map<std::string, std::string> out;
    const std::string self = std::to_string(gettid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::string tid = entry.path().filename();
        if (tid == self) continue;
        std::ifstream status(entry.path() / "status");
        std::string line, switches;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches", 0) == 0)
                switches += line + " ";
        out[tid] = switches;
    }
    return out;
}

// Soon no thread of the process turns over 250 ms (a thread that ends meanwhile is no longer
// turning either). A thread on its way to rest, slow to get there on a busy machine, has 10 s to
// arrive; one that polls turns in every 250 ms and never passes.
void ExpectThreadsIdle() {
    // The race detector keeps a thread of its own turning.
    if (!kPacingMeasurable) return;
    std::string turning;
    for (const auto until = Clock::now() + 10s;;) {
        const auto before = OtherThreadSwitches();
        std::this_thread::sleep_for(250ms);
        turning.clear();
        for (const auto& [tid, switches] : OtherThreadSwitches()) {
            auto was = before.find(tid);
            if (was != before.end() && switches != was->second) turning += "thread " + tid + " ";
        }
        if (turning.empty() || Clock::now() >= until) break;
    }
    EXPECT_EQ(turning, "") << "kept running";
}

// ---- Reading every container ----

TEST(VideoReaderTest, EveryContainerOpensDecodesSeeksAndRewinds) {
    REQUIRE_FFMPEG();
    Clips& clips = SharedClips();
    for (const Container& c : clips.Containers()) {
        SCOPED_TRACE(c.extension);
        std::vector<uint8_t> bytes = clips.Clip(c);
        ASSERT_FALSE(bytes.empty());
        const uint64_t expectedHash = ContentHash(bytes, kContentHashSeed);

        std::string error;
        std::shared_ptr<VideoAsset> asset = MakeVideoAsset(std::move(bytes), c.extension, error);
        ASSERT_TRUE(asset) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(asset->width, kClipWidth);
        EXPECT_EQ(asset->height, kClipHeight);
        EXPECT_NEAR(asset->duration, 1.0, 0.05);  // Matroska, WebM and WMV give it per container only
        EXPECT_EQ(asset->hash, expectedHash);
        EXPECT_EQ(asset->extension, c.extension);
        EXPECT_FALSE(asset->decoder);

        std::unique_ptr<VideoReader> reader = OpenVideoReader(asset->data, c.extension, error);
        ASSERT_TRUE(reader) << error;
        EXPECT_NEAR(reader->frameDuration, kClipStep, 1e-6);

        // Every frame comes out, the last ones drained from the decoder, in order and on time.
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        int count = 0;
        while (ReadVideoFrame(*reader) == VideoRead::Frame) {
            ASSERT_TRUE(ConvertVideoFrame(*reader, pixels, width, height));
            ASSERT_EQ(width, kClipWidth);
            ASSERT_EQ(height, kClipHeight);
            EXPECT_EQ(FrameIndexOf(pixels, width, height), count);
            EXPECT_NEAR(reader->frameTime, count * kClipStep, 0.02);
            ++count;
            ASSERT_LE(count, kClipFrames);
        }
        EXPECT_EQ(count, kClipFrames);
        EXPECT_EQ(ReadVideoFrame(*reader), VideoRead::End);

        // A seek lands at or before the time; the frames before it are the caller's to drop.
        ASSERT_TRUE(SeekVideoReader(*reader, 0.5));
        ASSERT_EQ(ReadVideoFrame(*reader), VideoRead::Frame);
        EXPECT_LE(reader->frameTime, 0.5 + 0.01);
        while (reader->frameTime < 0.45) ASSERT_EQ(ReadVideoFrame(*reader), VideoRead::Frame);
        ASSERT_TRUE(ConvertVideoFrame(*reader, pixels, width, height));
        EXPECT_EQ(FrameIndexOf(pixels, width, height), 5);

        // Back to the start after the end, as looping does.
        while (ReadVideoFrame(*reader) == VideoRead::Frame) {}
        ASSERT_TRUE(SeekVideoReader(*reader, 0));
        ASSERT_EQ(ReadVideoFrame(*reader), VideoRead::Frame);
        EXPECT_NEAR(reader->frameTime, 0, 0.01);
        ASSERT_TRUE(ConvertVideoFrame(*reader, pixels, width, height));
        EXPECT_EQ(FrameIndexOf(pixels, width, height), 0);
        // B,G,R,X order, the corner included.
        const uint8_t* corner = pixels.data();
        EXPECT_NEAR(corner[0], 200, 10);  // B
        EXPECT_NEAR(corner[1], 100, 10);  // G
        EXPECT_NEAR(corner[2], 40, 10);   // R
    }
}

// Every frame of every awkward size converts in full: each pixel has its frame's colour, and
// nothing is written outside the frame (the sanitized build watches that).
TEST(VideoReaderTest, AwkwardFrameSizesConvertEveryPixel) {
    REQUIRE_FFMPEG();
    Clips& clips = SharedClips();
    for (const AwkwardSize& size : AwkwardSizes()) {
        SCOPED_TRACE(SizeName(size));
        if (!size.codec.empty() && !clips.HasEncoder(size.codec[1])) continue;
        const std::string extension = size.extension;
        std::vector<uint8_t> bytes = clips.SizedClip(size.width, size.height, size.pixelFormat, size.codec, extension);
        ASSERT_FALSE(bytes.empty());
        std::string error;
        std::shared_ptr<VideoAsset> asset = MakeVideoAsset(std::move(bytes), extension, error);
        ASSERT_TRUE(asset) << error;
        EXPECT_EQ(asset->width, size.width);
        EXPECT_EQ(asset->height, size.height);

        std::unique_ptr<VideoReader> reader = OpenVideoReader(asset->data, extension, error);
        ASSERT_TRUE(reader) << error;
        int width = 0, height = 0, count = 0;
        while (ReadVideoFrame(*reader) == VideoRead::Frame) {
            // A buffer of its own for every frame, freed at once: a write past its end is seen
            // sooner by the allocator.
            std::vector<uint8_t> pixels;
            // From the second frame on, the room behind the scaler's rows stays as it was: the
            // rows it is given are wide enough for what it writes.
            const size_t rows = (static_cast<size_t>(size.width) + 63) / 64 * 64 * 4 * size.height;
            const bool guarded = count > 0;
            if (guarded) {
                ASSERT_GT(reader->convertedSize, rows);
                std::fill(reader->converted + rows, reader->converted + reader->convertedSize, 0xA5);
            }
            ASSERT_TRUE(ConvertVideoFrame(*reader, pixels, width, height));
            if (guarded)
                EXPECT_EQ(std::count(reader->converted + rows, reader->converted + reader->convertedSize, 0xA5),
                          static_cast<std::ptrdiff_t>(reader->convertedSize - rows));
            ASSERT_EQ(width, size.width);
            ASSERT_EQ(height, size.height);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height * 4);
            std::string where;
            EXPECT_EQ(UniformFrameIndexOf(pixels, width, height, where), count) << where;
            ++count;
            ASSERT_LE(count, kClipFrames);
        }
        EXPECT_EQ(count, kClipFrames);
    }
}

// The B,G,R bytes of pixel (x, y) of a converted frame.
std::array<int, 3> BgrAt(const std::vector<uint8_t>& bgrx, int width, int x, int y) {
    const uint8_t* p = &bgrx[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

// A phone clip recorded turned (a display matrix) shows upright, compared with the first frame
// ffmpeg itself turns upright; a clip with wide pixels (a sample aspect ratio) gets a card of its
// display proportions.
TEST(VideoReaderTest, RotatedAndStretchedClipsShowAsRecorded) {
    REQUIRE_FFMPEG();
    Clips& clips = SharedClips();
    // 160 x 120: red top left, green top right, blue bottom left, white bottom right.
    const std::vector<std::string> quadrants = {
        "-f",
        "lavfi",
        "-i",
        "nullsrc=s=160x120:d=0.5:r=10",
        "-vf",
        "format=gbrp,geq=r='255*lt(Y\\,60)*lt(X\\,80)+255*gte(Y\\,60)*gte(X\\,80)':"
        "g='255*lt(Y\\,60)*gte(X\\,80)+255*gte(Y\\,60)*gte(X\\,80)':b='255*gte(Y\\,60)',format=yuv420p"};
    std::vector<std::string> plain = quadrants;
    for (const std::string& a : clips.H264()) plain.push_back(a);
    clips.Make("quadrants", plain, "quadrants.mp4");
    for (int rotate : {0, 90, 180, 270}) {
        SCOPED_TRACE("rotate " + std::to_string(rotate));
        const std::string name = "rotated" + std::to_string(rotate) + ".mp4";
        std::vector<uint8_t> bytes = clips.Make(
            name,
            {"-i", clips.dir / "quadrants.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=" + std::to_string(rotate)},
            name);
        ASSERT_FALSE(bytes.empty());
        // ffmpeg's own upright first frame, as RGB.
        const std::string oracle = clips.dir / ("upright" + std::to_string(rotate) + ".rgb");
        const test::ProgramResult run =
            test::RunProgram(kFfmpeg,
                             {"-hide_banner", "-loglevel", "error", "-y", "-i", clips.dir / name, "-frames:v", "1",
                              "-f", "rawvideo", "-pix_fmt", "rgb24", oracle},
                             {}, 60);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string upright = test::ReadBytes(oracle);
        const bool quarter = rotate == 90 || rotate == 270;
        const int w = quarter ? 120 : 160, h = quarter ? 160 : 120;
        ASSERT_EQ(upright.size(), size_t(w) * h * 3);

        std::string error;
        std::shared_ptr<VideoAsset> asset = MakeVideoAsset(bytes, ".mp4", error);
        ASSERT_TRUE(asset) << error;
        EXPECT_EQ(asset->width, w);
        EXPECT_EQ(asset->height, h);
        std::unique_ptr<VideoReader> reader = OpenVideoReader(asset->data, ".mp4", error);
        ASSERT_TRUE(reader) << error;
        // FFmpeg's muxer stores the rotate tag as an anticlockwise turn (its own player, the oracle
        // here, turns a rotate=90 clip anticlockwise): the reader follows the matrix.
        EXPECT_EQ(reader->rotation, (360 - rotate) % 360);
        ASSERT_EQ(ReadVideoFrame(*reader), VideoRead::Frame);
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(ConvertVideoFrame(*reader, pixels, width, height));
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        // The middle of each quadrant, away from the chroma blur at the edges.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                 {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}}) {
            const auto bgr = BgrAt(pixels, width, x, y);
            const auto* want = reinterpret_cast<const uint8_t*>(upright.data()) + (size_t(y) * w + x) * 3;
            EXPECT_NEAR(bgr[2], want[0], 24) << x << "," << y;
            EXPECT_NEAR(bgr[1], want[1], 24) << x << "," << y;
            EXPECT_NEAR(bgr[0], want[2], 24) << x << "," << y;
        }
    }

    // 160 x 120 pixels said to show at 16:9: pixels a third wider than high.
    std::vector<std::string> wide = quadrants;
    wide[5] += ",setdar=16/9";
    for (const std::string& a : clips.H264()) wide.push_back(a);
    std::vector<uint8_t> bytes = clips.Make("wide", wide, "wide.mp4");
    std::string error;
    std::shared_ptr<VideoAsset> asset = MakeVideoAsset(bytes, ".mp4", error);
    ASSERT_TRUE(asset) << error;
    EXPECT_EQ(asset->height, 120);
    EXPECT_NEAR(double(asset->width) / asset->height, 16.0 / 9.0, 0.01);
    // The frames keep their pixels: the card stretches them.
    std::unique_ptr<VideoReader> reader = OpenVideoReader(asset->data, ".mp4", error);
    ASSERT_TRUE(reader) << error;
    ASSERT_EQ(ReadVideoFrame(*reader), VideoRead::Frame);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ConvertVideoFrame(*reader, pixels, width, height));
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
}

TEST(VideoReaderTest, DisplayMatricesGiveQuarterTurnsOnly) {
    EXPECT_EQ(DisplayMatrixRotation(nullptr), 0);
    for (int degrees : {0, 90, 180, 270, -90, 450}) {
        int32_t m[9];
        // FFmpeg's own matrices: a clockwise turn by the angle given, the turn that shows the frame.
        av_display_rotation_set(m, double(degrees));
        EXPECT_EQ(DisplayMatrixRotation(m), ((degrees % 360) + 360) % 360) << degrees;
    }
    int32_t tilted[9];
    av_display_rotation_set(tilted, 30);
    EXPECT_EQ(DisplayMatrixRotation(tilted), 0);
    const int32_t zero[9] = {};
    EXPECT_EQ(DisplayMatrixRotation(zero), 0);
}

TEST(VideoReaderTest, BrokenAndForeignFilesGiveTheirMessagesPromptly) {
    REQUIRE_FFMPEG();
    Clips& clips = SharedClips();
    const std::vector<uint8_t> mp4 = clips.Mp4();
    const std::vector<uint8_t> audioOnly =
        clips.Make("audio", {"-f", "lavfi", "-i", "sine=d=0.2", "-c:a", "pcm_s16le"}, "audio.mkv");
    const std::string text = "Shopping list\nmilk\nbread\n";
    const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile:///etc/hostname\n#EXT-X-ENDLIST\n";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string extension, message;
    };
    const std::vector<Case> cases = {
        {"empty", {}, ".mp4", "Video is empty or too large"},
        {"text", {text.begin(), text.end()}, ".mp4", "Unsupported video format (.mp4)"},
        {"text as mkv", {text.begin(), text.end()}, ".mkv", "Unsupported video format (.mkv)"},
        // The index of this MP4 sits at its end.
        {"truncated mp4", {mp4.begin(), mp4.begin() + mp4.size() / 2}, ".mp4", "Unsupported video format (.mp4)"},
        // A playlist is not a video file, whatever it names.
        {"playlist", {playlist.begin(), playlist.end()}, ".mp4", "Unsupported video format (.mp4)"},
        {"audio only", audioOnly, ".mkv", "No decoder for this video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = Clock::now();
        std::string error;
        EXPECT_FALSE(MakeVideoAsset(c.bytes, c.extension, error));
        EXPECT_EQ(error, c.message);
        EXPECT_LT(Clock::now() - start, 10s);

        // A decoder given the same file fails instead of playing.
        VideoDecoder decoder(Shared(c.bytes), c.extension);
        for (auto until = Clock::now() + 30s; !decoder.failed && Clock::now() < until;)
            std::this_thread::sleep_for(2ms);
        EXPECT_TRUE(decoder.failed);
    }
}

// Matroska keeps its header in front: a file cut inside its first frame opens, and the decoder
// finds nothing to show. It must fail rather than loop over an empty stream.
TEST(VideoDecoderTest, StreamWithoutADecodableFrameFails) {
    REQUIRE_FFMPEG();
    const std::vector<uint8_t> mkv = SharedClips().Clip({".mkv", SharedClips().H264()});
    const uint8_t cluster[4] = {0x1F, 0x43, 0xB6, 0x75};
    const auto at = std::search(mkv.begin(), mkv.end(), cluster, cluster + 4);
    ASSERT_NE(at, mkv.end());
    std::vector<uint8_t> cut(mkv.begin(), at + 24);

    std::string error;
    std::shared_ptr<VideoAsset> asset = MakeVideoAsset(cut, ".mkv", error);
    ASSERT_TRUE(asset) << error;
    StartDecoder(*asset);
    asset->decoder->SetPaused(false);
    for (auto until = Clock::now() + 30s; !asset->decoder->failed && Clock::now() < until;)
        std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(asset->decoder->failed);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    EXPECT_FALSE(asset->decoder->TakeFrame(pixels, width, height));
    ExpectThreadsIdle();
}

// A file cut in the middle plays the frames it holds and loops over them.
TEST(VideoDecoderTest, TruncatedMatroskaPlaysWhatItHolds) {
    REQUIRE_FFMPEG();
    const std::vector<uint8_t> mkv = SharedClips().Clip({".mkv", SharedClips().H264()});
    std::string error;
    std::shared_ptr<VideoAsset> asset = MakeVideoAsset({mkv.begin(), mkv.begin() + mkv.size() * 6 / 10}, ".mkv", error);
    ASSERT_TRUE(asset) << error;
    StartDecoder(*asset);
    ASSERT_EQ(NextFrame(*asset->decoder), 0);
    asset->decoder->Seek(100);
    const int last = NextFrame(*asset->decoder);
    EXPECT_GT(last, 0);
    EXPECT_LT(last, kClipFrames - 1);
    EXPECT_FALSE(asset->decoder->failed);
}

// ---- Playing ----

std::atomic<int> g_wakes{0};
void CountWake() { ++g_wakes; }

TEST(VideoDecoderTest, StartsPausedOnTheFirstFrameAndThenSleeps) {
    REQUIRE_FFMPEG();
    std::string error;
    std::shared_ptr<VideoAsset> asset = MakeVideoAsset(SharedClips().Mp4(), ".mp4", error);
    ASSERT_TRUE(asset) << error;
    g_wakes = 0;
    SetVideoWakeHook(&CountWake);
    StartDecoder(*asset);
    VideoDecoder* decoder = asset->decoder.get();
    ASSERT_TRUE(decoder);
    StartDecoder(*asset);  // a second start keeps the running decoder
    EXPECT_EQ(asset->decoder.get(), decoder);

    EXPECT_EQ(NextFrame(*decoder), 0);
    EXPECT_TRUE(decoder->paused);
    EXPECT_FALSE(decoder->failed);
    EXPECT_EQ(decoder->position, 0.0);
    EXPECT_NEAR(decoder->frameDuration, kClipStep, 1e-6);
    EXPECT_EQ(g_wakes, 1);
    // Paused: no further frame and no thread turning.
    ExpectThreadsIdle();
    EXPECT_EQ(NextFrame(*decoder, 100ms), -2);
    SetVideoWakeHook(nullptr);
}

TEST(VideoDecoderTest, UnwatchedPlayingVideoKeepsTimeWithoutWakingTheLoop) {
    REQUIRE_FFMPEG();
    std::string error;
    std::shared_ptr<VideoAsset> asset = MakeVideoAsset(SharedClips().Mp4(), ".mp4", error);
    ASSERT_TRUE(asset) << error;
    StartDecoder(*asset);
    VideoDecoder& decoder = *asset->decoder;
    ASSERT_EQ(NextFrame(decoder), 0);

    // The board decides who watches: an item in view, then the same item far outside the view.
    Board board;
    board.camera.viewW = 800;
    board.camera.viewH = 600;
    Item video = MakeVideoItem(asset, "clip.mp4");
    video.x = -50, video.y = -50, video.w = 100, video.h = 100;
    Item* onBoard = board.Add(video);
    UpdateVideoWatchers(board);
    EXPECT_TRUE(decoder.watched);
    onBoard->x = 5000;
    UpdateVideoWatchers(board);
    EXPECT_FALSE(decoder.watched);

    g_wakes = 0;
    SetVideoWakeHook(&CountWake);
    decoder.SetPaused(false);
    // Until it has played on a few frames (a busy machine may take longer than their 0.15 s).
    for (auto until = Clock::now() + 20s; decoder.position <= 0.15 && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(g_wakes, 0) << "frames of a video nobody sees woke the main loop";
    EXPECT_GT(decoder.position, 0.15) << "the video stopped instead of playing on";
    // A seek is an answer the user waits for: it wakes the loop even out of view.
    decoder.SetPaused(true);
    decoder.Seek(0.2);
    for (auto until = Clock::now() + 20s; g_wakes == 0 && Clock::now() < until;) std::this_thread::sleep_for(10ms);
    EXPECT_GE(g_wakes, 1);
    // Seen again, every frame wakes it.
    onBoard->x = 0;
    UpdateVideoWatchers(board);
    EXPECT_TRUE(decoder.watched);
    const int before = g_wakes;
    decoder.SetPaused(false);
    for (auto until = Clock::now() + 20s; g_wakes - before < 2 && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(g_wakes - before, 2);
    SetVideoWakeHook(nullptr);
}

TEST(VideoDecoderTest, PlaysAtTheFrameRateAndLoops) {
    REQUIRE_FFMPEG();
    VideoDecoder decoder(Shared(SharedClips().Mp4()), ".mp4");
    ASSERT_EQ(NextFrame(decoder), 0);
    decoder.SetPaused(false);
    const auto start = Clock::now();
    std::vector<int> shown;
    double lastSeen = -1;
    // Until the loop has started again.
    while (Clock::now() - start < 3s) {
        const int index = NextFrame(decoder);
        ASSERT_GE(index, 0);
        shown.push_back(index);
        if (index == kClipFrames - 1) lastSeen = std::chrono::duration<double>(Clock::now() - start).count();
        if (lastSeen >= 0 && index < kClipFrames - 1) break;
    }
    ASSERT_GE(lastSeen, 0) << "never reached the last frame";
    // Frames 1..9 are paced at 0.1 s, not decoded flat out.
    if (kPacingMeasurable) {
        EXPECT_GT(lastSeen, 0.7);
        EXPECT_LT(lastSeen, 2.0);
    }
    ASSERT_GE(shown.size(), 3u);
    EXPECT_LE(shown.back(), 1) << "the loop restarts from the beginning";
    for (size_t i = 1; i + 1 < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
    EXPECT_FALSE(decoder.paused);
    EXPECT_FALSE(decoder.failed);
}

// Videos of every awkward size play side by side for a few seconds, through the end and into the
// loop, and every frame handed over is whole and of the right colour.
TEST(VideoDecoderTest, AwkwardFrameSizesPlayAndLoop) {
    REQUIRE_FFMPEG();
    Clips& clips = SharedClips();
    struct Playing {
        const AwkwardSize* size;
        std::unique_ptr<VideoDecoder> decoder;
        std::vector<int> shown;
        bool looped = false;
    };
    std::vector<Playing> playing;
    for (const AwkwardSize& size : AwkwardSizes()) {
        if (!size.codec.empty() && !clips.HasEncoder(size.codec[1])) continue;
        const std::string extension = size.extension;
        std::vector<uint8_t> bytes = clips.SizedClip(size.width, size.height, size.pixelFormat, size.codec, extension);
        ASSERT_FALSE(bytes.empty()) << SizeName(size);
        playing.push_back({&size, std::make_unique<VideoDecoder>(Shared(std::move(bytes)), extension), {}, false});
        playing.back().decoder->SetPaused(false);
    }
    const auto start = Clock::now();
    std::vector<uint8_t> pixels;
    for (;;) {
        bool allLooped = true;
        for (Playing& p : playing) {
            SCOPED_TRACE(SizeName(*p.size));
            int width = 0, height = 0;
            if (p.decoder->TakeFrame(pixels, width, height)) {
                ASSERT_EQ(width, p.size->width);
                ASSERT_EQ(height, p.size->height);
                ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height * 4);
                std::string where;
                const int index = UniformFrameIndexOf(pixels, width, height, where);
                ASSERT_GE(index, 0) << where;
                if (!p.shown.empty() && index < p.shown.back()) p.looped = true;
                p.shown.push_back(index);
            }
            ASSERT_FALSE(p.decoder->failed);
            allLooped = allLooped && p.looped;
        }
        const auto elapsed = Clock::now() - start;
        if ((allLooped && elapsed > 2s) || elapsed > 20s) break;
        std::this_thread::sleep_for(2ms);
    }
    for (const Playing& p : playing) {
        SCOPED_TRACE(SizeName(*p.size));
        EXPECT_TRUE(p.looped) << "never came back to the start";
        EXPECT_GE(p.shown.size(), 5u);
        EXPECT_FALSE(p.decoder->paused);
    }
}

TEST(VideoDecoderTest, PauseHoldsTheFrameAndResumeContinuesFromIt) {
    REQUIRE_FFMPEG();
    VideoDecoder decoder(Shared(SharedClips().Mp4()), ".mp4");
    ASSERT_EQ(NextFrame(decoder), 0);
    decoder.SetPaused(false);
    // A frame may come too late to be shown at all (under the race detector's slowdown, or when
    // this thread is kept waiting on a busy machine).
    const int first = NextFrame(decoder);
    ASSERT_GE(first, 1);
    decoder.SetPaused(true);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    decoder.TakeFrame(pixels, width, height);  // a frame that was due as the pause came
    ExpectThreadsIdle();
    EXPECT_FALSE(decoder.TakeFrame(pixels, width, height));
    const double held = decoder.position;
    EXPECT_LE(held, first * kClipStep + 0.15);

    // The next frame comes one frame duration after playing resumes, not at once to catch up.
    const auto resumed = Clock::now();
    decoder.SetPaused(false);
    const int next = NextFrame(decoder);
    EXPECT_EQ(next, static_cast<int>(std::lround(held / kClipStep)) + 1);
    if (kPacingMeasurable) EXPECT_GT(Clock::now() - resumed, 50ms);
}

TEST(VideoDecoderTest, SeekShowsTheFrameAtTheTimeWhilePaused) {
    REQUIRE_FFMPEG();
    VideoDecoder decoder(Shared(SharedClips().Mp4()), ".mp4");
    ASSERT_EQ(NextFrame(decoder), 0);
    decoder.Seek(0.5);
    EXPECT_EQ(NextFrame(decoder), 5);
    EXPECT_NEAR(decoder.position, 0.5, 1e-6);
    EXPECT_TRUE(decoder.paused);
    decoder.Seek(0.72);  // between frames: the nearest one at or after the time
    EXPECT_EQ(NextFrame(decoder), 7);
    decoder.Seek(-3);
    EXPECT_EQ(NextFrame(decoder), 0);
    EXPECT_EQ(decoder.position, 0.0);
    ExpectThreadsIdle();
}

TEST(VideoDecoderTest, SeekPastTheEndStopsAtTheLastFrame) {
    REQUIRE_FFMPEG();
    for (const Container& c : SharedClips().Containers()) {
        SCOPED_TRACE(c.extension);
        VideoDecoder decoder(Shared(SharedClips().Clip(c)), c.extension);
        ASSERT_EQ(NextFrame(decoder), 0);
        decoder.Seek(100);
        EXPECT_EQ(NextFrame(decoder), kClipFrames - 1);
        EXPECT_NEAR(decoder.position, (kClipFrames - 1) * kClipStep, 0.01);
        EXPECT_FALSE(decoder.failed);
    }
    VideoDecoder decoder(Shared(SharedClips().Mp4()), ".mp4");
    ASSERT_EQ(NextFrame(decoder), 0);
    decoder.Seek(100);
    ASSERT_EQ(NextFrame(decoder), kClipFrames - 1);
    // The thread rests there instead of hunting for the target.
    ExpectThreadsIdle();
    // A step forward from the last frame stays on it; a step back leaves it.
    decoder.StepFrames(+1);
    EXPECT_EQ(NextFrame(decoder), kClipFrames - 1);
    decoder.StepFrames(-1);
    EXPECT_EQ(NextFrame(decoder), kClipFrames - 2);
}

TEST(VideoDecoderTest, StepsMoveOneFrameAndPause) {
    REQUIRE_FFMPEG();
    VideoDecoder decoder(Shared(SharedClips().Mp4()), ".mp4");
    ASSERT_EQ(NextFrame(decoder), 0);
    const struct {
        int step;
        int frame;
    } steps[] = {{+1, 1}, {+1, 2}, {+1, 3}, {-1, 2}, {-1, 1}, {-1, 0}, {-1, 0}, {+1, 1}};
    for (const auto& s : steps) {
        decoder.StepFrames(s.step);
        ASSERT_EQ(NextFrame(decoder), s.frame);
        EXPECT_NEAR(decoder.position, s.frame * kClipStep, 0.01);
    }
    // A step while playing pauses.
    decoder.SetPaused(false);
    decoder.StepFrames(+1);
    EXPECT_TRUE(decoder.paused);
    // Two steps before the thread takes the first add up.
    VideoDecoder quick(Shared(SharedClips().Mp4()), ".mp4");
    ASSERT_EQ(NextFrame(quick), 0);
    quick.StepFrames(+1);
    quick.StepFrames(+1);
    int last = -2;
    while (last < 2 && (last = NextFrame(quick)) >= 0) {}
    EXPECT_EQ(last, 2);
    EXPECT_EQ(NextFrame(quick, 300ms), -2) << "went on past the two steps";
}

TEST(VideoDecoderTest, DestroyingAPlayingAssetJoinsPromptlyAndRetiresItsTexture) {
    REQUIRE_FFMPEG();
    std::string error;
    std::shared_ptr<VideoAsset> asset = MakeVideoAsset(SharedClips().Mp4(), ".mp4", error);
    ASSERT_TRUE(asset) << error;
    StartDecoder(*asset);
    ASSERT_EQ(NextFrame(*asset->decoder), 0);
    asset->decoder->SetPaused(false);
    std::this_thread::sleep_for(150ms);
    TakeRetiredGpuObjects();
    asset->texture.name = 4242;  // as if the main thread had uploaded a frame
    const size_t threadsWhilePlaying = OtherThreadSwitches().size();

    const auto start = Clock::now();
    asset.reset();
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_LT(OtherThreadSwitches().size(), threadsWhilePlaying);
    const RetiredGpuObjects retired = TakeRetiredGpuObjects();
    EXPECT_EQ(retired.textures, std::vector<unsigned>{4242});
}

}  // namespace
}  // namespace pinwall
