#include "media/picture/plain_pnm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"

namespace pinwall {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Rgb(const RgbaImage& image) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        EXPECT_EQ(image.pixels[i + 3], 255);
        out.insert(out.end(), {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]});
    }
    return out;
}

// RGB of a bitmap drawn as text: 'B' black, anything else white.
std::vector<uint8_t> Bitmap(const std::string& rows) {
    std::vector<uint8_t> out;
    for (char c : rows) out.insert(out.end(), 3, c == 'B' ? 0 : 255);
    return out;
}

TEST(PlainPnm, EachKindDecodes) {
    struct Case {
        const char* name;
        std::string file;
        int width, height;
        std::vector<uint8_t> rgb;
    } cases[] = {
        // Plain bitmap: 1 is black; digits may touch.
        {"P1", "P1\n# a comment\n3 1\n101", 3, 1, {0, 0, 0, 255, 255, 255, 0, 0, 0}},
        // Plain grey with its own maximum value.
        {"P2", "P2 2 1 15\n0 15", 2, 1, {0, 0, 0, 255, 255, 255}},
        // Plain colour with 16-bit samples; a sample above the maximum counts as the maximum.
        {"P3", "P3\n1 2\n65535\n65535 0 32768\n70000 1 0\n", 1, 2, {255, 0, 128, 255, 0, 0}},
        // Binary bitmap: rows are padded to whole bytes.
        {"P4", std::string("P4\n10 2\n") + char(0x80) + char(0x40) + char(0x00) + char(0xFF), 10, 2,
         Bitmap("B--------B"
                "--------BB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Bytes(c.file);
        const std::optional<PixelSize> size = PictureSize(bytes.data(), bytes.size());
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
        const std::optional<RgbaImage> image = DecodePicture(bytes.data(), bytes.size());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(Rgb(*image), c.rgb);
    }
}

TEST(PlainPnm, DamagedFilesAreRefusedWithoutBigAllocations) {
    for (const char* file : {
             "P3\n2 2\n255\n1 2 3 4 5 6",    // the raster ends early
             "P2 1 1 0\n0",                  // maximum value 0
             "P2 1 1 70000\n0",              // above 65535
             "P1\n0 1\n",                    // no width
             "P3\n40000 40000\n255\n1 2 3",  // more pixels than the bytes could hold
             "P4\n16 2\n\x01",               // binary rows missing
             "P1 99999999999 1 0",           // a size too long to be one
         }) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = Bytes(file);
        EXPECT_FALSE(DecodePicture(bytes.data(), bytes.size()));
    }
    // Through the asset maker an oversized header is refused as too large before decoding.
    std::string error;
    EXPECT_FALSE(MakeImageAsset(Bytes("P2 20000 1 255\n1"), error));
    EXPECT_EQ(error, kImageTooLargeMessage);
}

}  // namespace
}  // namespace pinwall
