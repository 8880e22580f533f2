// What belongs to an item (a note's text, a drawing, a palette, a pin badge) lies in the item's
// place among the others: a picture above hides it, and it shows again once it is above.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "board/stroke_data.h"
#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "library/library.h"
#include "media/media_items.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/png_encode.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0; }
};

struct ZOrder : E2eRun {
    std::shared_ptr<ImageAsset> Flat(uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t pixel[4] = {r, g, b, 255};
        std::string error;
        std::shared_ptr<ImageAsset> image = MakeImageAsset(EncodePng(pixel, 1, 1), error);
        EXPECT_TRUE(image) << error;
        return image;
    }
    Item Picture(const std::shared_ptr<ImageAsset>& image, uint64_t id, float x, float y, float w, float h) {
        Item it = MakePictureItem(image, "flat.png");
        it.id = id;
        it.x = x, it.y = y, it.w = w, it.h = h;
        return it;
    }
    // The board of the items in this order (the last on top), shot with the grid off.
    pinwall::test::Picture Shot(const std::string& name, const std::vector<const Item*>& items,
                                std::vector<std::string> extra = {}) {
        const std::vector<uint8_t> bytes = SerializeBoard(items);
        EXPECT_TRUE(WriteBytes(home / (name + ".wall"), std::string(bytes.begin(), bytes.end())));
        std::vector<std::string> args{"--shot", home / (name + ".png"), "--grid", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(home / (name + ".wall"));
        const ProgramResult r = Pinwall(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return LoadPicture(home / (name + ".png"));
    }
};

// The bounds of the pixels near a colour, below the top bar.
Box Where(const pinwall::test::Picture& p, int r, int g, int b, int tolerance = 12) {
    Box box;
    for (int y = 45; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) {
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
            }
    return box;
}

template <class Test>
int Count(const pinwall::test::Picture& p, Box in, int inset, Test test) {
    int n = 0;
    for (int y = std::max(0, in.y0 + inset); y <= std::min(p.height - 1, in.y1 - inset); ++y)
        for (int x = std::max(0, in.x0 + inset); x <= std::min(p.width - 1, in.x1 - inset); ++x)
            if (test(p.At(x, y))) ++n;
    return n;
}

bool Light(const uint8_t* c) { return c[0] > 170 && c[1] > 170 && c[2] > 170; }

TEST_F(ZOrder, ANoteUnderAnOpaquePictureShowsNoTextOnItAndAboveItShowsItsText) {
    Item note = MakeNote("HHHH HHHH", {0, 0}, 40);
    note.id = 1;
    note.w = 360, note.h = 90;
    note.ink = {1, 1, 1, 1};
    const Item red = Picture(Flat(255, 0, 0), 2, -60, -60, 480, 210);
    const auto under = Shot("under", {&note, &red});
    const Box picture = Where(under, 255, 0, 0);
    ASSERT_FALSE(picture.Empty());
    EXPECT_GT(picture.x1 - picture.x0, 200);
    EXPECT_EQ(Count(under, picture, 3, Light), 0) << "no text of the note shows through the picture";

    const auto above = Shot("above", {&red, &note});
    const Box around = Where(above, 255, 0, 0);
    ASSERT_FALSE(around.Empty());
    EXPECT_GT(Count(above, around, 3, Light), 300) << "the note over the picture shows its text";
}

TEST_F(ZOrder, APinnedPictureUnderAnotherShowsNoBadgeOnTheOneAbove) {
    const auto green = Flat(0, 200, 0);
    Item buried = Picture(green, 1, 0, 0, 300, 200);
    buried.pinned = true;
    Item free = Picture(green, 2, 700, 0, 300, 200);
    free.pinned = true;
    const Item red = Picture(Flat(255, 0, 0), 3, -40, -40, 380, 280);
    const auto shot = Shot("pinned", {&buried, &free, &red});
    auto blue = [](const uint8_t* c) { return c[2] > 200 && c[0] < 150; };
    const Box top = Where(shot, 255, 0, 0);
    ASSERT_FALSE(top.Empty());
    EXPECT_EQ(Count(shot, top, 0, blue), 0) << "the pin badge of the picture under it";
    const Box uncovered = Where(shot, 0, 200, 0);
    ASSERT_FALSE(uncovered.Empty());
    EXPECT_GT(Count(shot, uncovered, 0, blue), 100) << "the pinned picture on top shows its badge";
}

TEST_F(ZOrder, ADrawingAndAPaletteUnderAPictureAreHiddenAndShowAgainAbove) {
    Item drawing;
    drawing.kind = ItemKind::Drawing;
    drawing.id = 1;
    drawing.x = 0, drawing.y = 0, drawing.w = 300, drawing.h = 100;
    auto stroke = std::make_shared<StrokeData>();
    stroke->points = {{0, 0.5f}, {1, 0.5f}};
    stroke->colour = {1, 1, 0, 1};
    stroke->width = 16;
    stroke->refWidth = 300, stroke->refHeight = 100;
    drawing.strokes = stroke;
    Item palette = MakePalette(0, {{0, 0, 1, 1}, {0, 0, 1, 1}});
    palette.id = 2;
    palette.x = 0, palette.y = 140, palette.w = 300, palette.h = 100;
    const Item red = Picture(Flat(255, 0, 0), 3, -50, -50, 400, 340);
    auto yellow = [](const uint8_t* c) { return c[0] > 200 && c[1] > 200 && c[2] < 80; };
    auto blue = [](const uint8_t* c) { return c[2] > 200 && c[0] < 60 && c[1] < 60; };

    const auto under = Shot("under", {&drawing, &palette, &red});
    const Box top = Where(under, 255, 0, 0);
    ASSERT_FALSE(top.Empty());
    EXPECT_EQ(Count(under, top, 0, yellow), 0) << "the drawing under the picture";
    EXPECT_EQ(Count(under, top, 0, blue), 0) << "the palette under the picture";

    // Brought to front: both show over the picture.
    const auto front = Shot("front", {&red, &drawing, &palette});
    const Box behind = Where(front, 255, 0, 0);
    ASSERT_FALSE(behind.Empty());
    EXPECT_GT(Count(front, behind, 0, yellow), 1000);
    EXPECT_GT(Count(front, behind, 0, blue), 1000);
}

TEST_F(ZOrder, TheLibraryThumbnailOfABoardWithANoteShowsItsText) {
    Item note = MakeNote("HHHH HHHH", {0, 0}, 40);
    note.id = 1;
    note.w = 360, note.h = 90;
    note.ink = {1, 1, 1, 1};
    const std::string lib = home / "lib";
    Shot("note", {&note}, {"--library-dir", lib, "--save", home / "Noted.wall"});
    Library library;
    library.folderOverride = lib;
    LoadLibrary(library, "");
    const LibraryEntry* entry = FindEntry(library, home / "Noted.wall");
    ASSERT_NE(entry, nullptr);
    const auto thumbnail = LoadPicture(lib + "/" + entry->key + ".png");
    ASSERT_FALSE(thumbnail.Empty());
    const Box all{0, 0, thumbnail.width - 1, thumbnail.height - 1};
    EXPECT_GT(Count(thumbnail, all, 0, Light), 100) << "the note's text in its box";
}

// The summed brightness of a rectangle of the picture.
long Brightness(const pinwall::test::Picture& p, int x0, int y0, int x1, int y1) {
    long sum = 0;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
            sum += p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2];
    return sum;
}

TEST_F(ZOrder, AModalDialogDimsTheTopBarTheRailAndAnOpenPanel) {
    const Item red = Picture(Flat(255, 0, 0), 1, 0, 0, 400, 300);
    const auto open = Shot("open", {&red}, {"--settings"});
    const auto asked = Shot("asked", {&red}, {"--settings", "--ask"});
    ASSERT_FALSE(open.Empty() || asked.Empty());
    const int w = open.width, h = open.height;
    struct Area {
        const char* what;
        int x0, y0, x1, y1;
    } areas[] = {
        {"the settings panel", w - 380, 60, w - 20, h - 60},
        {"the top bar's buttons", w - 300, 0, w, 34},
        {"the rail", 0, 180, 60, 640},
    };
    for (const Area& a : areas) {
        const long before = Brightness(open, a.x0, a.y0, a.x1, a.y1);
        const long after = Brightness(asked, a.x0, a.y0, a.x1, a.y1);
        EXPECT_GT(before, 0) << a.what;
        EXPECT_LT(after, before * 6 / 10) << a.what << " under the dialog's dim";
    }
}

TEST_F(ZOrder, AStatusMessageKeepsClearOfTheItemToolbar) {
    // A selected picture filling the window puts its toolbar along the bottom, where messages show.
    const Item red = Picture(Flat(255, 0, 0), 1, 0, 0, 400, 300);
    const auto quiet = Shot("quiet", {&red}, {"--select-all"});
    const auto told = Shot("told", {&red}, {"--select-all", home / "missing.wall"});
    ASSERT_FALSE(quiet.Empty() || told.Empty());
    const Box picture = Where(quiet, 255, 0, 0);
    ASSERT_FALSE(picture.Empty());
    ASSERT_LT(picture.y1, quiet.height - 60) << "room for the toolbar under the picture";
    int toolbar = 0, changed = 0;
    for (int y = picture.y1 + 8; y < quiet.height; ++y)
        for (int x = quiet.width / 2 - 300; x < quiet.width / 2 + 300; ++x) {
            const uint8_t* a = quiet.At(x, y);
            if (ChannelDistance(a, 28, 29, 32) > 24) ++toolbar;
            if (ChannelDistance(told.At(x, y), a[0], a[1], a[2]) > 24) ++changed;
        }
    EXPECT_GT(toolbar, 1000) << "the toolbar under the picture";
    EXPECT_LT(changed, 20) << "the message covers none of the toolbar";
    // The message shows, above the toolbar.
    EXPECT_FALSE(Where(told, 255, 107, 97, 40).Empty()) << "the message's error dot";
}

}  // namespace
}  // namespace pinwall::test
