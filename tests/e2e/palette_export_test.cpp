// --export-palettes writes every palette of the board in the three formats, named after the
// picture it follows.
#include <filesystem>

#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "formats/palette_files.h"
#include "media/media_items.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/png_encode.h"

namespace pinwall::test {
namespace {

using PaletteExport = E2eRun;

// Builds a board in memory with one picture, one palette tied to it and one tied to nothing, saves
// it as in.wall and runs the program on that file. The exported files are then compared with what
// the encoders return for the same colours and name, so the test covers the naming and the
// colours' trip through the board file.
TEST_F(PaletteExport, EveryPaletteIsWrittenInTheThreeFormats) {
    const uint8_t pixel[4] = {200, 40, 40, 255};
    std::string error;
    std::shared_ptr<ImageAsset> image = MakeImageAsset(EncodePng(pixel, 1, 1), error);
    ASSERT_TRUE(image) << error;
    Item picture = MakePictureItem(image, "Sunset.png");
    picture.id = 1;
    picture.w = picture.h = 200;
    const std::vector<Rgba> warm = {{1, 0, 0, 1}, {0.8f, 0.4f, 0.1f, 1}};
    // The 1 is picture.id from above, so this palette's files are named Sunset, the picture's name
    // without its extension. The 0 below ties the other palette to no picture.
    Item attached = MakePalette(1, warm);
    attached.id = 2;
    Item free = MakePalette(0, {{0, 0, 1, 1}});
    free.id = 3;
    free.x = 400;
    const std::vector<const Item*> items{&picture, &attached, &free};
    const std::vector<uint8_t> bytes = SerializeBoard(items);
    ASSERT_TRUE(WriteBytes(home / "in.wall", std::string(bytes.begin(), bytes.end())));

    const std::string out = home / "palettes";
    const ProgramResult r = Pinwall({"--shot", home / "shot.png", "--export-palettes", out, home / "in.wall"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Two palettes times three formats make 6.
    EXPECT_NE(r.out.find("export-palettes: 6 file(s) written"), std::string::npos) << r.out;
    for (const char* name : {"Sunset.aco", "Sunset.ase", "Sunset.gpl", "Pinwall palette.aco", "Pinwall palette.ase",
                             "Pinwall palette.gpl"})
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + name)) << name;
    EXPECT_EQ(ReadBytes(out + "/Sunset.gpl"), EncodeGpl(warm, "Sunset"));
    const std::vector<uint8_t> ase = EncodeAse({{0, 0, 1, 1}}, kFreePaletteName);
    EXPECT_EQ(ReadBytes(out + "/Pinwall palette.ase"), std::string(ase.begin(), ase.end()));
}

}  // namespace
}  // namespace pinwall::test
