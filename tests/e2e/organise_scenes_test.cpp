// The screenshot scenes that organise a board: --palette, --group, --table and --arrange, each
// checked in its picture and in the board it saved.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "formats/palette_files.h"
#include "media/media_items.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/png_encode.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

// Runs the program's board-organising options and checks the outcome twice: in the items of the
// board it saved and in the pixels of its screenshot. Inputs are flat colours or small generated
// files, so the expected cells, distances and colours can be worked out beforehand. A typical test
// makes its pictures, takes a shot with --save, reads that board back and picks out the items of
// one kind. The crop test has its screenshot alone to go by, and the export test compares files
// byte by byte.
struct Rgb {
    int r, g, b;
};
// Six flat colours, far apart.
constexpr Rgb kSix[6] = {{220, 40, 40}, {40, 180, 60}, {40, 80, 220}, {240, 200, 40}, {140, 60, 180}, {240, 240, 240}};

// The parse result and message are dropped, and a file that cannot be read gives a default
// BoardLoad. Callers therefore assert how many items of a kind they got before they use one.
BoardLoad ReadBoard(const std::string& path) {
    BoardLoad load;
    std::string message;
    const FileBytes bytes = ReadWholeFile(path);
    if (bytes.ok) ParseBoard(bytes.bytes, load, message);
    return load;
}

// The pointers lead into the board's own item list, so the board must outlive them and its list
// must not change meanwhile. Items keep their order in the board.
std::vector<const Item*> OfKind(const BoardLoad& load, uint8_t kind) {
    std::vector<const Item*> out;
    for (const Item& it : load.items)
        if (it.kind == kind) out.push_back(&it);
    return out;
}

// Starts inside out, with minimums above any pixel position and maximums at -1, so the first pixel
// added sets all four sides. A box that got no pixel keeps x1 below x0, which the crop test's
// assertions catch.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

struct Organise : E2eRun {
    ProgramResult Shot(const std::string& name, std::vector<std::string> args) {
        args.insert(args.begin(), {"--shot", home / name, "--grid", "0"});
        ProgramResult r = Pinwall(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }
    std::string Flat(const std::string& name, const char* colour, const char* size = "300x200") {
        const std::string path = home / name;
        // EXPECT, since a function that returns a value cannot use ASSERT; a failed conversion is
        // recorded and the path is returned all the same.
        EXPECT_EQ(RunProgram("/usr/bin/convert", {"-size", size, std::string("xc:") + colour, path}).exitCode, 0);
        return path;
    }
};

TEST_F(Organise, PaletteOfSixFlatColoursHoldsThoseColoursBesideThePicture) {
    // Six vertical stripes, left to right, written by ImageMagick.
    std::vector<std::string> args = {"-size", "60x240"};
    // The -size given first applies to each xc: image after it, so six stripes of 60 by 240 make a
    // picture of 360 by 240.
    for (const Rgb& c : kSix) {
        // The longest text, "xc:rgb(255,255,255)", has 19 characters and needs 20 bytes with its
        // end mark.
        char colour[32];
        std::snprintf(colour, sizeof colour, "xc:rgb(%d,%d,%d)", c.r, c.g, c.b);
        args.push_back(colour);
    }
    const std::string stripes = home / "stripes.png";
    // The +append has to follow the six images, because ImageMagick applies it to those already
    // read; it joins them from left to right.
    args.insert(args.end(), {"+append", stripes});
    ASSERT_EQ(RunProgram("/usr/bin/convert", args).exitCode, 0);

    const ProgramResult r = Shot("palette.png", {"--palette", stripes, "--save", home / "palette.wall"});
    EXPECT_NE(r.out.find("palette:"), std::string::npos) << r.out;

    const BoardLoad saved = ReadBoard(home / "palette.wall");
    const std::vector<const Item*> palettes = OfKind(saved, ItemKind::Palette);
    ASSERT_EQ(palettes.size(), 1u);
    const std::vector<Rgba>& colours = palettes[0]->colours;
    ASSERT_EQ(colours.size(), 6u);
    for (const Rgb& want : kSix) {
        // Board colours run from 0 to 1, hence the factor 255. The three differences are added up:
        // (222, 41, 40) against (220, 40, 40) gives 3 and passes. The order of the swatches is
        // left open.
        const bool found = std::any_of(colours.begin(), colours.end(), [&](const Rgba& c) {
            return std::abs(c.r * 255 - want.r) + std::abs(c.g * 255 - want.g) + std::abs(c.b * 255 - want.b) < 6;
        });
        EXPECT_TRUE(found) << want.r << "," << want.g << "," << want.b;
    }
    EXPECT_NE(palettes[0]->attachedTo, 0u) << "the palette follows its picture";

    // On screen: right of the picture's last (white) stripe, swatches of the five other colours.
    const Picture shot = LoadPicture(home / "palette.png");
    // Finds the last column in which near-white fills more than a quarter of the height, over 200
    // rows in a shot 800 high. The palette has a white of its own further right, and the height
    // limit is there to keep a small swatch or lettering from passing for the stripe.
    int stripeRight = -1;
    for (int x = 0; x < shot.width; ++x) {
        int run = 0;
        for (int y = 0; y < shot.height; ++y)
            if (ChannelDistance(shot.At(x, y), 240, 240, 240) <= 12) ++run;
        if (run > shot.height / 4) stripeRight = x;
    }
    ASSERT_GT(stripeRight, 0);
    // Stops before the sixth colour, the white that served as the landmark. The search starts
    // right of the stripes, so the picture's own colours cannot be counted as swatches.
    for (int i = 0; i < 5; ++i) {
        int n = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = stripeRight + 1; x < shot.width; ++x)
                if (ChannelDistance(shot.At(x, y), kSix[i].r, kSix[i].g, kSix[i].b) <= 12) ++n;
        EXPECT_GT(n, 100) << "swatch " << i;
    }
}

TEST_F(Organise, GroupFramesEverythingUnderATitleAndReopensWithIt) {
    const std::string red = Flat("red.png", "#ff0000"), blue = Flat("blue.png", "#0000ff", "200x200");
    Shot("plain.png", {red, blue});
    Shot("group.png", {"--group", red, blue, "--save", home / "group.wall"});
    const BoardLoad saved = ReadBoard(home / "group.wall");
    const std::vector<const Item*> groups = OfKind(saved, ItemKind::Group);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->name, "Reference set");
    int members = 0;
    for (const Item& it : saved.items)
        if (it.parent == groups[0]->id) ++members;
    EXPECT_EQ(members, 2);

    // The title band sits above the pictures: rows above the red picture's top hold the band's
    // colour and the title's light text, where the plain board shows only background.
    const Picture plain = LoadPicture(home / "plain.png"), grouped = LoadPicture(home / "group.png");
    int redTop = grouped.height;
    for (int y = 0; y < grouped.height && redTop == grouped.height; ++y)
        for (int x = 0; x < grouped.width; ++x)
            if (ChannelDistance(grouped.At(x, y), 255, 0, 0) <= 10) {
                redTop = y;
                break;
            }
    ASSERT_LT(redTop, grouped.height);
    int light = 0;
    for (int y = 45; y < redTop; ++y)
        for (int x = 0; x < grouped.width; ++x)
            if (grouped.At(x, y)[0] > 200 && grouped.At(x, y)[1] > 200 && grouped.At(x, y)[2] > 200) ++light;
    EXPECT_GT(light, 40) << "the title's letters";
    int differ = 0;
    for (int y = 45; y < redTop; ++y)
        for (int x = 0; x < grouped.width; ++x)
            if (ChannelDistance(grouped.At(x, y), plain.At(x, y)[0], plain.At(x, y)[1], plain.At(x, y)[2]) > 8)
                ++differ;
    EXPECT_GT(differ, 2000) << "the band";
}

TEST_F(Organise, TableTakesThePicturesIntoItsCellsAndKeepsThemThroughReopen) {
    const std::string red = Flat("red.png", "#ff0000"), blue = Flat("blue.png", "#0000ff", "200x200");
    Shot("table.png", {"--table", red, blue, "--save", home / "table.wall"});
    const BoardLoad saved = ReadBoard(home / "table.wall");
    const std::vector<const Item*> tables = OfKind(saved, ItemKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    // Column first, then row. Sorting makes the order of the items in the file irrelevant, and the
    // expected pairs are the two cells of the first row.
    std::vector<std::pair<int, int>> cells;
    for (const Item& it : saved.items)
        if (it.parent == tables[0]->id) cells.push_back({it.cellColumn, it.cellRow});
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    // The list holds one entry fewer than the table has columns: one entry here, for two columns.
    EXPECT_EQ(tables[0]->columns.size() + 1, 2u) << "the settings' two columns";

    // Reopened and drawn again, the same grid: the line colour (153, 157, 166) at 85 % shows.
    Shot("again.png", {home / "table.wall", "--save", home / "again.wall"});
    const BoardLoad again = ReadBoard(home / "again.wall");
    ASSERT_EQ(OfKind(again, ItemKind::Table).size(), 1u);
    EXPECT_EQ(OfKind(again, ItemKind::Table)[0]->columns, tables[0]->columns);
    const Picture shot = LoadPicture(home / "again.png");
    int line = 0;
    // At 85 % the line's red of 153 gives 130, and the dark board showing through adds about 4,
    // hence 134. The second condition asks for more blue than red, so a neutral grey such as (137,
    // 137, 137) is left out although it is close enough.
    for (int y = 45; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (ChannelDistance(shot.At(x, y), 134, 137, 145) <= 30 && shot.At(x, y)[2] > shot.At(x, y)[0]) ++line;
    EXPECT_GT(line, 500);
}

TEST_F(Organise, ArrangePacksFourSquaresIntoTwoRows) {
    // Four pictures of 100 × 100 scattered over the board.
    const uint8_t pixel[4] = {90, 160, 90, 255};
    std::string error;
    // One pixel is enough, since the size on the board is set per item below; the four items share
    // this image.
    std::shared_ptr<ImageAsset> image = MakeImageAsset(EncodePng(pixel, 1, 1), error);
    ASSERT_TRUE(image) << error;
    std::vector<Item> items;
    // Placed unevenly, with no two sharing a row or column, so the neat rows checked below must
    // come from --arrange.
    const Vec2 places[4] = {{0, 0}, {900, 40}, {300, 700}, {-500, 300}};
    for (int i = 0; i < 4; ++i) {
        Item it = MakePictureItem(image, "square.png");
        it.id = static_cast<uint64_t>(i + 1);
        it.x = places[i].x, it.y = places[i].y, it.w = it.h = 100;
        items.push_back(it);
    }
    // The pointers are taken after the list is complete: a push_back may move the items and would
    // leave earlier pointers dangling.
    std::vector<const Item*> refs;
    for (const Item& it : items) refs.push_back(&it);
    const std::vector<uint8_t> bytes = SerializeBoard(refs);
    ASSERT_TRUE(WriteBytes(home / "scattered.wall", std::string(bytes.begin(), bytes.end())));

    Shot("arranged.png", {"--arrange", home / "scattered.wall", "--save", home / "arranged.wall"});
    const BoardLoad saved = ReadBoard(home / "arranged.wall");
    std::vector<std::pair<float, float>> at;
    // Stored as y, then x, so that sorting puts the upper row in the first two places and the
    // lower row in the last two.
    for (const Item* it : OfKind(saved, ItemKind::Picture)) at.push_back({it->y, it->x});
    ASSERT_EQ(at.size(), 4u);
    std::sort(at.begin(), at.end());
    // Two rows of two, a gap of 6 between neighbours.
    EXPECT_NEAR(at[0].first, at[1].first, 0.01);
    EXPECT_NEAR(at[2].first, at[3].first, 0.01);
    // The side of 100 plus the gap of 6 gives 106 from one row's top to the next.
    EXPECT_NEAR(at[2].first - at[0].first, 106, 0.01);
    // The absolute value is needed because y values in a row may differ by a hair, and the sort
    // could then put the right-hand square first.
    EXPECT_NEAR(std::fabs(at[1].second - at[0].second), 106, 0.01);
}

TEST_F(Organise, CropShowsTheKeptPartWholeAndTheRestFaintInsideItsFrame) {
    const std::string red = Flat("red.png", "#ff0000", "400x300");
    const ProgramResult r = Shot("crop.png", {"--crop", red});
    const Picture shot = LoadPicture(home / "crop.png");
    // Full red inside the frame, faint red (the whole picture, faint) around it.
    Box full{}, faint{};
    for (int y = 45; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* c = shot.At(x, y);
            Box* b = ChannelDistance(c, 255, 0, 0) <= 12                   ? &full
                     : (c[0] > 70 && c[0] < 160 && c[1] < 50 && c[2] < 60) ? &faint
                                                                           : nullptr;
            if (!b) continue;
            b->x0 = std::min(b->x0, x), b->y0 = std::min(b->y0, y);
            b->x1 = std::max(b->x1, x), b->y1 = std::max(b->y1, y);
        }
    ASSERT_GT(full.x1, full.x0);
    ASSERT_GT(faint.x1, faint.x0);
    const double w = faint.x1 - faint.x0, h = faint.y1 - faint.y0;
    EXPECT_NEAR((full.x0 - faint.x0) / w, 0.15, 0.02);
    EXPECT_NEAR((full.x1 - faint.x0) / w, 0.80, 0.02);
    EXPECT_NEAR((full.y0 - faint.y0) / h, 0.10, 0.02);
    EXPECT_NEAR((full.y1 - faint.y0) / h, 0.85, 0.02);
    // The faint part is the whole picture at 0.28 over the board: measured in the strip left of the
    // kept part, against the board just left of the picture.
    const int midY = (full.y0 + full.y1) / 2, stripX = (faint.x0 + full.x0) / 2;
    const uint8_t* board = shot.At(faint.x0 - 6, midY);
    const uint8_t* shown = shot.At(stripX, midY);
    EXPECT_NEAR(shown[0], board[0] * 0.72 + 255 * 0.28, 4) << "red over the board at 0.28";
    EXPECT_NEAR(shown[1], board[1] * 0.72, 4);
    // The frame's white outline runs along the kept part's top edge.
    int white = 0;
    for (int x = full.x0 + 30; x < full.x1 - 30; ++x)
        for (int y = full.y0 - 3; y <= full.y0 + 3; ++y)
            if (shot.At(x, y)[1] > 150 && shot.At(x, y)[2] > 150) {
                ++white;
                break;
            }
    EXPECT_GT(white, (full.x1 - full.x0 - 60) * 9 / 10);
    (void)r;
}

TEST_F(Organise, ExportFilesWritesPicturesVideosAndModelsAsFiles) {
    const std::string red = Flat("red.png", "#ff0000");
    const std::string jpeg = home / "photo.jpg";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"rose:", jpeg}).exitCode, 0);
    const std::string clip = home / "clip.mkv";
    ASSERT_EQ(RunProgram("/usr/bin/ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                             "testsrc=duration=1:size=160x120:rate=10", clip})
                  .exitCode,
              0);
    // Files given twice, or under another name, are one picture, video or model on the board.
    const std::string sameRed = home / "same red.png";
    std::filesystem::copy_file(red, sameRed);
    std::vector<std::string> args = {"--export-files", home / "out", red, jpeg, clip, red, sameRed, clip};
    const std::string box = "/usr/share/assimp/models/OBJ/box.obj";
    const bool model = std::filesystem::exists(box);
    if (model) args.insert(args.end(), {box, box});
    const ProgramResult r = Shot("export.png", args);
    const std::string expected = std::to_string(model ? 4 : 3) + " files";
    EXPECT_NE(r.out.find("export-files: " + expected), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(home / "out/red (2).png")) << "the shared picture is written once";
    EXPECT_FALSE(std::filesystem::exists(home / "out/same red.png"));
    EXPECT_FALSE(std::filesystem::exists(home / "out/clip (2).mkv"));
    EXPECT_FALSE(std::filesystem::exists(home / "out/box (2).glb"));
    EXPECT_EQ(ReadBytes(home / "out/red.png"), ReadBytes(red)) << "pictures keep their bytes";
    EXPECT_EQ(ReadBytes(home / "out/photo.jpg"), ReadBytes(jpeg));
    EXPECT_EQ(ReadBytes(home / "out/clip.mkv"), ReadBytes(clip)) << "videos too";
    if (model) {
        const std::string glb = ReadBytes(home / "out/box.glb");
        ASSERT_GE(glb.size(), 12u);
        EXPECT_EQ(glb.substr(0, 4), "glTF");
    }
    // A second export into the same folder keeps the first set and writes a numbered second one.
    const ProgramResult again = Shot("export2.png", args);
    EXPECT_NE(again.out.find("export-files: " + expected), std::string::npos) << again.out;
    EXPECT_EQ(ReadBytes(home / "out/red.png"), ReadBytes(red));
    EXPECT_EQ(ReadBytes(home / "out/red (2).png"), ReadBytes(red));
    EXPECT_EQ(ReadBytes(home / "out/clip (2).mkv"), ReadBytes(clip));
    EXPECT_EQ(ReadBytes(home / "out/photo (2).jpg"), ReadBytes(jpeg));
}

}  // namespace
}  // namespace pinwall::test
