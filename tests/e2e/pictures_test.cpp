// Pictures of every format, made by ImageMagick or by hand, dropped on the board through the
// command line and found again in the screenshot.
#include <filesystem>

#include "e2e/e2e_support.h"

namespace pinwall::test {
namespace {

struct Colour {
    int r, g, b;
};

// A Softimage PIC file: the 88-byte header, one uncompressed RGB packet, then the rows.
std::string SoftimagePic(int w, int h, Colour c) {
    std::string f;
    f += std::string("\x53\x80\xF6\x34", 4);
    f += std::string(84, '\0');
    f += "PICT";
    auto be16 = [&](int v) { f += static_cast<char>((v >> 8) & 0xff), f += static_cast<char>(v & 0xff); };
    be16(w);
    be16(h);
    f += std::string(4, '\0');                // aspect ratio
    be16(0);                                  // fields
    be16(0);                                  // padding
    f += std::string("\x00\x08\x00\xE0", 4);  // last packet, 8 bits, uncompressed, R G B
    for (int i = 0; i < w * h; ++i)
        f += static_cast<char>(c.r), f += static_cast<char>(c.g), f += static_cast<char>(c.b);
    return f;
}

int CountNear(const Picture& p, Colour c, int tolerance) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), c.r, c.g, c.b) <= tolerance) ++n;
    return n;
}

bool Convert(const std::vector<std::string>& args) {
    return RunProgram("/usr/bin/convert", args, {}, 60).exitCode == 0;
}

std::string Hex(Colour c) {
    char s[16];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
    return s;
}

using Pictures = E2eRun;

TEST_F(Pictures, EveryFormatLandsOnTheBoard) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/convert"));
    struct Case {
        std::string file;
        Colour colour;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"red.png", {255, 0, 0}, 6},        {"green.jpg", {0, 255, 0}, 24},    {"blue.bmp", {0, 0, 255}, 6},
        {"yellow.tga", {255, 255, 0}, 6},   {"magenta.psd", {255, 0, 255}, 6}, {"cyan.hdr", {0, 255, 255}, 10},
        {"orange.ppm", {255, 128, 0}, 6},   {"grey.pgm", {200, 200, 200}, 6},  {"sky.gif", {0, 128, 255}, 6},
        {"violet.jpeg", {128, 0, 255}, 24}, {"purple.pic", {160, 32, 200}, 6}, {"teal.pnm", {0, 128, 128}, 6},
        {"olive16.psd", {128, 128, 0}, 6},  // 16 bits a sample, run-length coded, as Photoshop saves them
    };
    std::vector<std::string> args{"--shot", home / "formats.png"};
    for (const Case& c : cases) {
        const std::string path = home / c.file;
        if (c.file.ends_with(".pic")) {
            ASSERT_TRUE(WriteBytes(path, SoftimagePic(120, 90, c.colour)));
        } else {
            std::string target = path;
            if (c.file.ends_with(".pgm")) target = "pgm:" + path;
            if (c.file.ends_with(".pnm")) target = "ppm:" + path;
            std::vector<std::string> convert = {"-size", "120x90", "xc:" + Hex(c.colour)};
            if (c.file == "olive16.psd") convert.insert(convert.end(), {"-depth", "16", "-compress", "RLE"});
            convert.push_back(target);
            ASSERT_TRUE(Convert(convert)) << c.file;
        }
        args.push_back(path);
    }
    ProgramResult r = Pinwall(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = LoadPicture(home / "formats.png");
    ASSERT_FALSE(p.Empty());
    for (const Case& c : cases) EXPECT_GT(CountNear(p, c.colour, c.tolerance), 1500) << c.file;
    // No error message: its red dot is nowhere.
    EXPECT_EQ(CountNear(p, {255, 107, 97}, 10), 0);
}

// A Targa of w x h whose colour map of two 24-bit entries starts at index 10, every pixel index 11.
std::string MappedTarga(int w, int h, Colour c) {
    std::string f = {0, 1, 1, 10, 0, 2, 0, 24, 0, 0, 0, 0};
    f += static_cast<char>(w & 0xff), f += static_cast<char>(w >> 8), f += static_cast<char>(h & 0xff);
    f += static_cast<char>(h >> 8), f += static_cast<char>(8), f += static_cast<char>(0);
    f += std::string(3, '\0');
    f += static_cast<char>(c.b), f += static_cast<char>(c.g), f += static_cast<char>(c.r);
    f += std::string(size_t(w) * h, static_cast<char>(11));
    return f;
}

// An RGB Photoshop file of w x h, no layers, whose fourth channel is a saved selection of zeros.
std::string PsdWithSelection(int w, int h, Colour c) {
    std::string f = "8BPS";
    auto be = [&](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) f += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    be(1, 2), f += std::string(6, '\0');
    be(4, 2), be(h, 4), be(w, 4), be(8, 2), be(3, 2);
    be(0, 4), be(0, 4), be(0, 4), be(0, 2);
    for (int plane : {c.r, c.g, c.b, 0}) f += std::string(size_t(w) * h, static_cast<char>(plane));
    return f;
}

// The kinds the general decoder refused or misdrew, each in its colour.
TEST_F(Pictures, PhotoshopBitmapTargaAndJpegKindsShowTheirColours) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/convert"));
    struct Case {
        std::string file;
        Colour colour;
        std::vector<std::string> args;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"cmyk.psd", {255, 0, 0}, {"-colorspace", "CMYK", "-depth", "8"}, 6},
        {"grey.psd", {200, 200, 200}, {"-colorspace", "Gray", "-depth", "16"}, 6},
        {"runs.bmp", {0, 0, 255}, {"-type", "palette", "-compress", "RLE", "BMP3"}, 6},
        {"os2.bmp", {255, 128, 0}, {"-type", "palette", "BMP2"}, 6},
        {"stray.jpg", {128, 0, 255}, {}, 24},
        {"mapped.tga", {0, 200, 0}, {}, 6},
        {"selection.psd", {0, 128, 128}, {}, 6},
    };
    std::vector<std::string> args{"--shot", home / "kinds.png"};
    for (const Case& c : cases) {
        const std::string path = home / c.file;
        if (c.file == "mapped.tga") {
            ASSERT_TRUE(WriteBytes(path, MappedTarga(120, 90, c.colour)));
        } else if (c.file == "selection.psd") {
            ASSERT_TRUE(WriteBytes(path, PsdWithSelection(120, 90, c.colour)));
        } else {
            std::vector<std::string> convert = {"-size", "120x90", "xc:" + Hex(c.colour)};
            std::string format;
            for (const std::string& a : c.args) {
                if (a == "BMP2" || a == "BMP3")
                    format = a == "BMP2" ? "bmp2:" : "bmp3:";
                else
                    convert.push_back(a);
            }
            convert.push_back(format + path);
            ASSERT_TRUE(Convert(convert)) << c.file;
        }
        if (c.file == "stray.jpg") {
            // Three stray bytes before the first quantisation table.
            std::string jpeg = ReadBytes(path);
            const size_t at = jpeg.find("\xFF\xDB");
            ASSERT_NE(at, std::string::npos);
            jpeg.insert(at, std::string("\x00\x11\x22", 3));
            ASSERT_TRUE(WriteBytes(path, jpeg));
        }
        args.push_back(path);
    }
    ProgramResult r = Pinwall(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = LoadPicture(home / "kinds.png");
    ASSERT_FALSE(p.Empty());
    for (const Case& c : cases) EXPECT_GT(CountNear(p, c.colour, c.tolerance), 1500) << c.file;
    EXPECT_EQ(CountNear(p, {255, 107, 97}, 10), 0) << "no error message";
}

TEST_F(Pictures, BrokenFilesGiveMessagesAndTheRestStillLands) {
    ASSERT_TRUE(Convert({"-size", "64x48", "xc:#ff0000", home / "good.png"}));
    ASSERT_TRUE(Convert({"-size", "64x48", "xc:#00ff00", home / "whole.png"}));
    std::string whole = ReadBytes(home / "whole.png");
    ASSERT_TRUE(WriteBytes(home / "cut.png", whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(WriteBytes(home / "empty.png", ""));
    ASSERT_TRUE(WriteBytes(home / "text.png", "this is not a picture\n"));
    std::filesystem::create_directory(home / "folder.png");
    ASSERT_TRUE(WriteBytes(home / "notes.xyz", "x"));

    ProgramResult r = Pinwall({"--shot", home / "broken.png", home / "cut.png", home / "good.png", home / "empty.png",
                               home / "text.png", home / "folder.png", home / "notes.xyz"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = LoadPicture(home / "broken.png");
    ASSERT_FALSE(p.Empty());
    // The good picture fills the fitted view; the half file shows none of its green.
    EXPECT_GT(CountNear(p, {255, 0, 0}, 6), 100000);
    EXPECT_EQ(CountNear(p, {0, 255, 0}, 30), 0);
    // Error messages show their red dots (four at most are on screen at once).
    EXPECT_GT(CountNear(p, {255, 107, 97}, 12), 4 * 20);
}

}  // namespace
}  // namespace pinwall::test
