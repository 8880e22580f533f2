// WebP, TIFF, AVIF, HEIC, OpenEXR and SVG pictures through the real program: each shows its colour
// on the board, a saved board keeps each file as it came and shows it again, and the PureRef
// export writes each as PNG.
#include <sqlite3.h>
#include <stb_image_write.h>

#include <cstring>
#include <map>

#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "formats/pureref_wrapping.h"
#include "media/picture/format_fixtures.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

struct Shown {
    std::string file;
    Rgba8 colour;  // as the board shows it
    int tolerance;
};

int CountNear(const Picture& p, Rgba8 c, int tolerance) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), c.r, c.g, c.b) <= tolerance) ++n;
    return n;
}

std::vector<uint8_t> Read(const std::string& path) {
    FileBytes file = ReadWholeFile(path);
    EXPECT_TRUE(file.ok) << path;
    return file.bytes;
}

// The format column and picture data of every image row of a PureRef database.
std::vector<std::pair<std::string, std::vector<uint8_t>>> PureRefImages(std::vector<uint8_t> database) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> rows;
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    if (sqlite3_deserialize(db, "main", database.data(), sqlite3_int64(database.size()), sqlite3_int64(database.size()),
                            SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT format, data FROM images", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(s, 1));
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                  std::vector<uint8_t>(blob, blob + sqlite3_column_bytes(s, 1)));
            }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

using PictureFormats = E2eRun;

TEST_F(PictureFormats, EachFormatShowsItsColourIsSavedAsItCameAndExportsToPureRefAsPng) {
    for (const char* tool : {"cwebp", "img2webp", "avifenc", "heif-enc"})
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
    const int w = 400, h = 300;
    std::map<std::string, std::vector<uint8_t>> files = {
        {"orange.webp", WebpFile(SolidImage(w, h, {255, 128, 0, 255}))},
        {"green.tif", TiffFile({"rgb", PHOTOMETRIC_RGB, 8, false, COMPRESSION_LZW}, w, h, 0, 200, 0)},
        {"blue.avif", AvifFile(SolidImage(w, h, {0, 0, 255, 255}))},
        {"yellow.heic", HeicFile(SolidImage(w, h, {255, 255, 0, 255}))},
        {"light.exr", ExrFile(w, h, 1.0f, 0.0f, 1.0f)},
        {"violet.svg", SolidSvg("120", "90", "#8000ff")},
        {"cyan.webp",
         AnimatedWebp({SolidImage(w, h, {0, 255, 255, 255}), SolidImage(w, h, {0, 0, 0, 255})}, {200, 200})},
    };
    const std::vector<Shown> shown = {
        {"orange.webp", {255, 128, 0}, 6},  {"green.tif", {0, 200, 0}, 6},   {"blue.avif", {0, 0, 255}, 12},
        {"yellow.heic", {255, 255, 0}, 24}, {"light.exr", {255, 0, 255}, 6}, {"violet.svg", {128, 0, 255}, 6},
        {"cyan.webp", {0, 255, 255}, 6},
    };
    std::vector<std::string> args = {"--shot", home / "shot.png"};
    for (const auto& [name, bytes] : files) {
        ASSERT_FALSE(bytes.empty()) << name;
        ASSERT_TRUE(WriteBytes(home / name, std::string(bytes.begin(), bytes.end())));
        args.push_back(home / name);
    }
    args.insert(args.end(), {"--save", home / "board.wall", "--export-pur", home / "board.pur"});
    ProgramResult r = Pinwall(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture shot = LoadPicture(home / "shot.png");
    ASSERT_FALSE(shot.Empty());
    for (const Shown& s : shown) EXPECT_GT(CountNear(shot, s.colour, s.tolerance), 1500) << s.file;
    EXPECT_EQ(CountNear(shot, {255, 107, 97}, 10), 0) << "an error message is on the board";

    // The saved board holds every file byte for byte and shows them all again.
    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(Read(home / "board.wall"), load, message)) << message;
    int pictures = 0;
    for (const Item& it : load.items) {
        if (it.kind != ItemKind::Picture || !it.image) continue;
        ++pictures;
        ASSERT_TRUE(files.count(it.name)) << it.name;
        EXPECT_EQ(it.image->bytes, files[it.name]) << it.name;
    }
    EXPECT_EQ(pictures, int(files.size()));
    r = Pinwall({"--shot", home / "again.png", home / "board.wall"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture again = LoadPicture(home / "again.png");
    for (const Shown& s : shown) EXPECT_GT(CountNear(again, s.colour, s.tolerance), 1500) << s.file;

    // PureRef reads none of these formats: every picture goes as a PNG of what the board shows.
    const PurUnwrapped pur = UnwrapPureRef(Read(home / "board.pur"));
    ASSERT_EQ(pur.layout, PurLayout::Wrapped) << pur.error;
    const auto images = PureRefImages(pur.database);
    EXPECT_EQ(images.size(), files.size());
    for (const auto& [format, data] : images) {
        EXPECT_EQ(format, "PNG");
        ASSERT_GE(data.size(), 8u);
        EXPECT_EQ(std::memcmp(data.data(), "\x89PNG", 4), 0);
        EXPECT_TRUE(DecodePicture(data).has_value());
    }
}

// The colours taken from an OpenEXR are those taken from a Radiance picture of the same light.
TEST_F(PictureFormats, OpenExrColoursArePickedAsRadianceOnesAre) {
    std::vector<float> light;
    for (int i = 0; i < 64 * 48; ++i) {
        const bool left = i % 64 < 32;
        light.insert(light.end(), {left ? 0.5f : 0.125f, 0.25f, left ? 0.125f : 0.5f});
    }
    std::vector<uint8_t> hdr;
    ASSERT_TRUE(stbi_write_hdr_to_func(AppendToVector, &hdr, 64, 48, 3, light.data()));
    ASSERT_TRUE(WriteBytes(home / "light.hdr", std::string(hdr.begin(), hdr.end())));
    {
        std::vector<Imf::Rgba> pixels;
        for (size_t i = 0; i < light.size(); i += 3) pixels.emplace_back(light[i], light[i + 1], light[i + 2], 1.0f);
        Imf::RgbaOutputFile file((home / "light.exr").c_str(), 64, 48, Imf::WRITE_RGBA);
        file.setFrameBuffer(pixels.data(), 1, 64);
        file.writePixels(48);
    }
    auto palette = [&](const std::string& file) {
        const ProgramResult r = Pinwall({"--shot", home / (file + ".png"), "--palette", home / file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const size_t at = r.out.find("palette:");
        return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
    };
    const std::string fromHdr = palette("light.hdr");
    EXPECT_NE(fromHdr.find("#"), std::string::npos) << fromHdr;
    EXPECT_EQ(palette("light.exr"), fromHdr);
}

}  // namespace
}  // namespace pinwall::test
