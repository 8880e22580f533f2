// Hostile pictures, GIFs and models dropped on the board through the real program: it stays up,
// says what it refused or simplified, shows what it could, and stays far below the memory the
// files claim.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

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

// A 100 x 100 grey PNG whose compressed rows go on with `extra` zero bytes.
std::string InflatingPng(uint8_t level, size_t extra) {
    auto chunk = [](std::string& png, const char* type, const std::string& data) {
        std::string length;
        for (int k = 3; k >= 0; --k) length += static_cast<char>((data.size() >> (8 * k)) & 0xFF);
        const std::string body = std::string(type, 4) + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        std::string sum;
        for (int k = 3; k >= 0; --k) sum += static_cast<char>((crc >> (8 * k)) & 0xFF);
        png += length + body + sum;
    };
    std::string png = "\x89PNG\r\n\x1A\n";
    chunk(png, "IHDR", std::string("\x00\x00\x00\x64\x00\x00\x00\x64\x08\x00\x00\x00\x00", 13));
    std::string rows;
    for (int y = 0; y < 100; ++y) rows += '\0' + std::string(100, static_cast<char>(level));
    std::string packed;
    z_stream z{};
    deflateInit(&z, 9);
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
    feed(rows, Z_NO_FLUSH);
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

using HostileMedia = E2eRun;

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

TEST_F(HostileMedia, RefusedOrSimplifiedWithMessagesInBoundedMemory) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"deep.gltf", DeepGltf(20000)},          {"lie.glb", LyingGlb()},
        {"lie.pgm", "P5\n16384 16384\n255\n"},   {"frames.gif", ManyFrameGif(64, 5000)},
        {"polygon.obj", HugePolygonObj(100000)}, {"inflating.png", InflatingPng(0x50, size_t(512) << 20)},
    };
    std::vector<std::string> args = {"--shot", home / "shot.png", "--grid", "0"};
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(WriteBytes(home / name, bytes)) << name;
        args.push_back(home / name);
    }
    const Measured m = MeasuredPinwall(*this, args);
    ASSERT_EQ(m.result.signal, 0) << m.result.err;
    ASSERT_EQ(m.result.exitCode, 0) << m.result.err;
    ASSERT_GT(m.peakKiB, 0);
    EXPECT_LT(m.peakKiB, 1024L * 1024) << "peak resident size in KiB";

    const Picture p = LoadPicture(home / "shot.png");
    ASSERT_FALSE(p.Empty());
    // Five messages (four refused files and the animation shown still); the status area holds
    // the last four, each with its dot.
    EXPECT_GT(CountNear(p, 255, 107, 97, 12), 4 * 20);
    // The inflating picture is shown with its own rows.
    EXPECT_GT(CountNear(p, 0x50, 0x50, 0x50, 3), 1000);
}

}  // namespace
}  // namespace pinwall::test
