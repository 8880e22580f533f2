// Hostile pictures, GIFs and models dropped on the board through the real program: it stays up,
// says what it refused or simplified, shows what it could, and stays far below the memory the
// files claim.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "media/picture/format_fixtures.h"
#include "media/picture/picture_fixtures.h"

namespace pinwall::test {
namespace {

void Le16(std::string& out, int v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); }
void Le32(std::string& out, uint32_t v) { Le16(out, v & 0xFFFF), Le16(out, v >> 16); }

// An animation of `frames` frames of 1 x 1 pixel on a side x side screen (LZW codes of 3 bits: clear,
// the pixel, end).
std::string ManyFrameGif(int side, int frames) {
    std::string gif = "GIF89a";
    Le16(gif, side);
    Le16(gif, side);
    gif += std::string("\x81\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 15);
    for (int i = 0; i < frames; ++i) {
        gif += std::string("\x21\xF9\x04\x00\x02\x00\x00\x00", 8);
        gif += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        const int bits = 4 | ((i % 4) << 3) | (5 << 6);
        gif += std::string("\x02\x02", 2) + static_cast<char>(bits & 0xFF) + static_cast<char>(bits >> 8) + '\0';
    }
    return gif + ";";
}

// A grey PNG of width x height whose row y is all level(y), its compressed rows going on with
// `extra` zero bytes.
std::string GreyPng(uint32_t width, uint32_t height, const std::function<uint8_t(uint32_t)>& level, size_t extra) {
    auto chunk = [](std::string& png, const char* type, const std::string& data) {
        std::string length;
        for (int k = 3; k >= 0; --k) length += static_cast<char>((data.size() >> (8 * k)) & 0xFF);
        const std::string body = std::string(type, 4) + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        std::string sum;
        for (int k = 3; k >= 0; --k) sum += static_cast<char>((crc >> (8 * k)) & 0xFF);
        png += length + body + sum;
    };
    auto be32 = [](uint32_t v) {
        std::string b;
        for (int k = 3; k >= 0; --k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
        return b;
    };
    std::string png = "\x89PNG\r\n\x1A\n";
    chunk(png, "IHDR", be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5));
    std::string packed;
    z_stream z{};
    deflateInit(&z, 1);
    const std::string zeros(1 << 20, '\0');
    auto feed = [&](const std::string& data, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        char out[1 << 16];
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (uint32_t y = 0; y < height; ++y) feed('\0' + std::string(width, static_cast<char>(level(y))), Z_NO_FLUSH);
    for (size_t left = extra; left > 0; left -= zeros.size()) feed(zeros, Z_NO_FLUSH);
    feed("", Z_FINISH);
    deflateEnd(&z);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

// A binary glTF whose JSON chunk claims nearly 4 GiB in a file of a few kilobytes.
std::string LyingGlb() {
    std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":36}]})";
    json += std::string(4600, ' ');
    std::string glb = "glTF";
    Le32(glb, 2);
    Le32(glb, static_cast<uint32_t>(12 + 8 + json.size()));
    Le32(glb, 0xF0000000u);
    return glb + "JSON" + json;
}

// Nodes nested depth deep; the innermost holds a triangle.
std::string DeepGltf(int depth) {
    std::string nodes;
    for (int i = 0; i + 1 < depth; ++i) nodes += "{\"children\":[" + std::to_string(i + 1) + "]},";
    nodes += "{\"mesh\":0}";
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)" + nodes +
           R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":36,)"
           R"("uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],)"
           R"("bufferViews":[{"buffer":0,"byteLength":36}],"accessors":[{"bufferView":0,"componentType":5126,)"
           R"("count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})";
}

std::string HugePolygonObj(int corners) {
    std::string obj;
    for (int i = 0; i < corners; ++i) obj += "v " + std::to_string(i % 101) + " " + std::to_string(i % 37) + " 0\n";
    obj += "f";
    for (int i = 1; i <= corners; ++i) obj += " " + std::to_string(i);
    return obj + "\n";
}

int CountNear(const Picture& p, int r, int g, int b, int tolerance) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) ++n;
    return n;
}

struct Measured {
    ProgramResult result;
    long peakKiB = -1;  // largest resident size the program reached
};

struct HostileMedia : E2eRun {
    // A screenshot of the files on a board, taken by a run that ended well and whose resident size
    // never reached a gigabyte.
    void ShotWithinAGigabyte(const std::vector<std::string>& files, Picture& shot);
};

// Runs the program in a child of this process, so that the resident-size peak of its children
// is the program's own, whatever ran before in this test process.
Measured MeasuredPinwall(const E2eRun& run, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t helper = fork();
    if (helper == 0) {
        close(fds[0]);
        ProgramResult r = RunProgram(PinwallExe(), args, run.Env(), 240);
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const std::string report = std::to_string(r.exitCode) + " " + std::to_string(r.signal) + " " +
                                   std::to_string(usage.ru_maxrss) + "\n" + r.err;
        ssize_t written = write(fds[1], report.data(), report.size());
        (void)written;
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(helper, &status, 0);
    Measured m;
    const size_t line = report.find('\n');
    if (line == std::string::npos) return m;
    if (sscanf(report.c_str(), "%d %d %ld", &m.result.exitCode, &m.result.signal, &m.peakKiB) != 3) m.peakKiB = -1;
    m.result.err = report.substr(line + 1);
    return m;
}

void HostileMedia::ShotWithinAGigabyte(const std::vector<std::string>& files, Picture& shot) {
    std::vector<std::string> args = {"--shot", home / "shot.png", "--grid", "0"};
    args.insert(args.end(), files.begin(), files.end());
    const Measured m = MeasuredPinwall(*this, args);
    ASSERT_EQ(m.result.signal, 0) << m.result.err;
    ASSERT_EQ(m.result.exitCode, 0) << m.result.err;
    ASSERT_GT(m.peakKiB, 0);
    EXPECT_LT(m.peakKiB, 1024L * 1024) << "peak resident size in KiB";
    shot = LoadPicture(home / "shot.png");
    ASSERT_FALSE(shot.Empty());
}

TEST_F(HostileMedia, RefusedOrSimplifiedWithMessagesInBoundedMemory) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"deep.gltf", DeepGltf(20000)},
        {"lie.glb", LyingGlb()},
        {"lie.pgm", "P5\n16384 16384\n255\n"},
        {"frames.gif", ManyFrameGif(64, 5000)},
        {"polygon.obj", HugePolygonObj(100000)},
        {"inflating.png", GreyPng(
                              100, 100, [](uint32_t) { return uint8_t(0x50); }, size_t(512) << 20)},
    };
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(WriteBytes(home / name, bytes)) << name;
        paths.push_back(home / name);
    }
    Picture p;
    ShotWithinAGigabyte(paths, p);
    if (HasFatalFailure()) return;
    // Five messages (four refused files and the animation shown still); the status area holds
    // the last four, each with its dot.
    EXPECT_GT(CountNear(p, 255, 107, 97, 12), 4 * 20);
    // The inflating picture is shown with its own rows.
    EXPECT_GT(CountNear(p, 0x50, 0x50, 0x50, 3), 1000);
}

// WebP, TIFF, AVIF, HEIC, OpenEXR and SVG files that are cut short or claim far more pixels than
// their bytes hold: each gives its message, costs only itself, and a good picture beside them lands.
TEST_F(HostileMedia, CutAndLyingFilesOfTheLibraryFormatsCostOnlyThemselves) {
    for (const char* tool : {"cwebp", "avifenc", "heif-enc"})
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
    const RgbaImage small = SolidImage(64, 48, {10, 20, 30, 255});
    const auto cut = [](std::vector<uint8_t> b) { return b.resize(b.size() / 2), b; };
    const TiffLayout deflated = {"rgb", PHOTOMETRIC_RGB, 8, false, COMPRESSION_ADOBE_DEFLATE};
    std::vector<uint8_t> webp = WebpFile(small), tiff = TiffFile(deflated, 64, 48, 1, 2, 3);
    std::vector<uint8_t> avif = AvifFile(small), heic = HeicFile(small), exr = ExrFile(64, 48, 0.5f, 0.5f, 0.5f);
    ASSERT_FALSE(webp.empty() || tiff.empty() || avif.empty() || heic.empty() || exr.empty());
    std::vector<uint8_t> bigWebp = webp, bigTiff = tiff, bigAvif = avif, bigHeic = heic, bigExr = exr;
    PatchWebpSize(bigWebp, 16384, 16384);
    PatchTiffTag(bigTiff, 256, 16384), PatchTiffTag(bigTiff, 257, 16384);
    PatchBox(bigAvif, "ispe", 4, {16384, 16384});
    PatchBox(bigHeic, "ispe", 4, {16384, 16384});
    PatchExrWindow(bigExr, 16383, 16383);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"cut.webp", cut(webp)},
        {"lie.webp", bigWebp},
        {"cut.tif", cut(tiff)},
        {"lie.tif", bigTiff},
        {"cut.avif", cut(avif)},
        {"lie.avif", bigAvif},
        {"cut.heic", cut(heic)},
        {"lie.heic", bigHeic},
        {"cut.exr", cut(exr)},
        {"lie.exr", bigExr},
        {"cut.svg", cut(SolidSvg("64", "48", "red"))},
        {"good.png", EncodePng(SolidImage(300, 200, {40, 200, 90, 255}))},
    };
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(WriteBytes(home / name, std::string(bytes.begin(), bytes.end()))) << name;
        paths.push_back(home / name);
    }
    Picture p;
    ShotWithinAGigabyte(paths, p);
    if (HasFatalFailure()) return;
    EXPECT_GT(CountNear(p, 40, 200, 90, 6), 100000) << "the good picture fills the view";
    EXPECT_GT(CountNear(p, 255, 107, 97, 12), 4 * 20) << "the messages show";
    EXPECT_EQ(CountNear(p, 10, 20, 30, 4), 0) << "no damaged file shows";
}

TEST_F(HostileMedia, AHugeGreyPictureCostsLessThanItsColourSize) {
    // 16384 x 16384 grey, dark at the top and light at the bottom: 1 GiB as RGBA, a quarter as grey.
    const std::string path = home / "grey.png";
    ASSERT_TRUE(WriteBytes(path, GreyPng(
                                     16384, 16384, [](uint32_t y) { return uint8_t(y / 64); }, 0)));
    Picture p;
    ShotWithinAGigabyte({path}, p);
    if (HasFatalFailure()) return;
    // Grey from dark to light down the middle column of the picture.
    const int x = p.width / 2;
    int previous = -1, rising = 0;
    for (int y = p.height / 8; y < p.height * 7 / 8; y += p.height / 16) {
        const uint8_t* c = p.At(x, y);
        EXPECT_LE(std::abs(c[0] - c[1]) + std::abs(c[1] - c[2]), 2) << "grey at " << y;
        rising += c[0] > previous;
        previous = c[0];
    }
    EXPECT_GE(rising, 10);
}

}  // namespace
}  // namespace pinwall::test
