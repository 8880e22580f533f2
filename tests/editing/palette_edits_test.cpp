#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editing/palette_edits.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

constexpr Rgba kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kOrange{1, 0.5f, 0, 1};

// A board with one 200 × 100 picture at the origin.
struct PaletteBoard {
    Board board;
    UndoHistory history;
    Selection selection;
    uint64_t picture = 0;
    PaletteBoard() {
        Item p = Box(ItemKind::Picture, 0, 0, 200, 100);
        p.name = "sky.png";
        picture = board.Add(p)->id;
    }
    // Looks the palette up afresh at each call, and gives null while the picture has none, as
    // before the first pick or after undoing it.
    Item* Palette() { return PaletteOf(board, picture); }
    // A free palette of the colours at (x, y) with the given swatch edge.
    uint64_t AddFreePalette(std::vector<Rgba> colours, float x, float y, float swatch = 40) {
        // The first argument of MakePalette is the item to attach to; 0 leaves the palette free,
        // so its x and y are its own.
        Item p = MakePalette(0, std::move(colours));
        p.x = x;
        p.y = y;
        p.swatchSize = swatch;
        const uint64_t id = board.Add(p)->id;
        board.Normalize();
        return id;
    }
};

TEST(PaletteTextTest, RgbTextAndHexCodes) {
    // Channels are clamped to 0..1, NaN counts as 0, and the result is rounded: 0.5 × 255 = 127.5
    // gives 128. Alpha plays no part, as the second row with alpha 0 shows.
    struct Case {
        Rgba colour;
        const char* rgb;
    } cases[] = {
        {{1, 0.5f, 0, 1}, "255, 128, 0"},
        {{0.2f, 0.4f, 0.6f, 0}, "51, 102, 153"},
        {{-1, 2, std::nanf(""), 1}, "0, 255, 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(RgbText(c.colour), c.rgb);

    // Each code ends in a newline, the last one included, so an empty palette gives an empty text
    // and not a blank line.
    EXPECT_EQ(AllHexCodes(MakePalette(0, {kOrange, {0.2f, 0.4f, 0.6f, 1}})), "#FF8000\n#336699\n");
    EXPECT_EQ(AllHexCodes(MakePalette(0, {})), "");
}

TEST(AddPickedColourTest, CreatesPlacesAndAddsTheSameColourTwice) {
    PaletteBoard f;
    const EditResult first = AddPickedColour(f.board, f.history, f.picture, kOrange);
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.message, "#FF8000 added to the palette and copied");
    Item* palette = f.Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->kind, ItemKind::Palette);
    EXPECT_EQ(f.board.items.back()->id, palette->id);  // on top
    EXPECT_GT(palette->x, 200.0f);                     // to the right of the picture
    EXPECT_NEAR(palette->y, 0.0f, 1e-3f);

    palette->hidden = true;
    EXPECT_TRUE(AddPickedColour(f.board, f.history, f.picture, kOrange).changed);
    EXPECT_EQ(f.board.PalettesOf(f.picture).size(), 1u);
    EXPECT_EQ(palette->colours, (std::vector<Rgba>{kOrange, kOrange}));  // picking never skips
    EXPECT_FALSE(palette->hidden);

    // Straight into a palette given as the target.
    EXPECT_TRUE(AddPickedColour(f.board, f.history, palette->id, kBlue).changed);
    EXPECT_EQ(palette->colours.size(), 3u);
    EXPECT_EQ(f.history.undo.size(), 3u);

    ASSERT_TRUE(Undo(f.history, f.board).changed);
    ASSERT_TRUE(Undo(f.history, f.board).changed);
    ASSERT_TRUE(Undo(f.history, f.board).changed);
    EXPECT_EQ(f.Palette(), nullptr);
    EXPECT_EQ(f.board.items.size(), 1u);
}

TEST(AddPickedColourTest, NewPaletteJoinsTheTargetsContainerAndFollowsIt) {
    PaletteBoard f;
    const uint64_t group = f.board.Add(Box(ItemKind::Group, 0, 0, 1, 1))->id;
    f.board.Find(f.picture)->parent = group;
    AddPickedColour(f.board, f.history, f.picture, kRed);
    Item* palette = f.Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->parent, group);
    // Kept as a copy, because Normalize writes the new position into the palette itself.
    const float x = palette->x;
    f.board.Find(f.picture)->x += 500;
    f.board.Normalize();
    EXPECT_NEAR(palette->x, x + 500, 1e-3f);
}

TEST(AddPickedColourTest, NothingForMissingOrUnsuitableTargets) {
    PaletteBoard f;
    const uint64_t table = f.board.Add(MakeTable({0, 300, 100, 100}, 1, 1, Rgba{}, 3))->id;
    // No id, an id that is not on the board, and an item of a kind that takes no palette. None of
    // them may leave an undo step or a message.
    for (uint64_t target : {uint64_t{0}, uint64_t{999}, table}) {
        const EditResult r = AddPickedColour(f.board, f.history, target, kRed);
        EXPECT_FALSE(r.changed);
        EXPECT_TRUE(r.message.empty());
    }
    EXPECT_TRUE(f.history.undo.empty());
}

TEST(PlaceNewPaletteTest, TakesTheFirstFreeSideAndStaysRightWhenAllAreTaken) {
    // The picture spans (0, 0)–(200, 100). A one-colour palette has a swatch of 16 and a gap of
    // 2.88 to its picture. Drawings, groups, tables and hidden items never block.
    enum Side { Right, Below, Left, Above };
    struct Case {
        const char* what;
        std::vector<Item> blockers;
        Side expected;
    };
    Item hiddenNote = Box(ItemKind::Note, 210, 0, 50, 50);
    hiddenNote.hidden = true;
    const Item right = Box(ItemKind::Note, 210, 0, 50, 50), below = Box(ItemKind::Picture, 0, 110, 50, 50),
               left = Box(ItemKind::Model, -60, 0, 50, 50), above = Box(ItemKind::Video, 0, -60, 50, 50);
    const Item touching = Box(ItemKind::Note, 205, -50, 50, 50);  // its bottom edge meets the spot's top
    const std::vector<Case> cases = {
        {"nothing around", {}, Right},
        {"right taken", {right}, Below},
        {"right and below taken", {right, below}, Left},
        {"three sides taken", {right, below, left}, Above},
        {"all four taken", {right, below, left, above}, Right},
        {"non-blocking kinds",
         {Box(ItemKind::Drawing, 210, 0, 50, 50), Box(ItemKind::Group, 210, 0, 50, 50),
          MakeTable({210, 0, 50, 50}, 1, 1, Rgba{}, 3), hiddenNote},
         Right},
        {"a neighbour that only touches", {touching}, Right},
    };
    for (const Case& c : cases) {
        PaletteBoard f;
        for (const Item& b : c.blockers) f.board.Add(b);
        AddPickedColour(f.board, f.history, f.picture, kRed);
        const Item* p = f.Palette();
        ASSERT_NE(p, nullptr) << c.what;
        ASSERT_NEAR(p->w, 19.84f, 1e-3f);
        const Vec2 expected[4] = {{202.88f, 0}, {0, 102.88f}, {-2.88f - 19.84f, 0}, {0, -2.88f - 19.84f}};
        EXPECT_NEAR(p->x, expected[c.expected].x, 1e-3f) << c.what;
        EXPECT_NEAR(p->y, expected[c.expected].y, 1e-3f) << c.what;
        // The place is kept in the picture's own space, so it survives the next layout.
        const Vec2 corner = LocalToBoard(*f.board.Find(f.picture), {p->attachU, p->attachV});
        EXPECT_NEAR(corner.x, p->x, 1e-3f) << c.what;
        EXPECT_NEAR(corner.y, p->y, 1e-3f) << c.what;
    }
}

TEST(AddExtractedColoursTest, SkipsNearDuplicatesAndSaysWhenNothingIsNew) {
    PaletteBoard f;
    const EditResult first = AddExtractedColours(f.board, f.history, f.picture, {kRed, kGreen, kBlue});
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.message, "Extracted 3 colours");
    ASSERT_NE(f.Palette(), nullptr);
    EXPECT_EQ(f.Palette()->colours, (std::vector<Rgba>{kRed, kGreen, kBlue}));
    EXPECT_EQ(f.history.undo.size(), 1u);

    const EditResult again = AddExtractedColours(f.board, f.history, f.picture, {kRed, kGreen, kBlue});
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.message, "Palette already has these colours");
    EXPECT_EQ(f.Palette()->colours.size(), 3u);
    EXPECT_EQ(f.history.undo.size(), 1u);  // no undo step for nothing

    // Channel differences summing under 0.04 count as the same colour; 0.045 does not.
    const EditResult near =
        AddExtractedColours(f.board, f.history, f.picture, {{0.99f, 0.01f, 0.01f, 1}, {0.985f, 0.015f, 0.015f, 1}});
    EXPECT_EQ(near.message, "Extracted 1 colours");
    EXPECT_EQ(f.Palette()->colours.size(), 4u);

    // A hidden palette is shown again even when nothing is new.
    f.Palette()->hidden = true;
    const EditResult shown = AddExtractedColours(f.board, f.history, f.picture, {kRed});
    EXPECT_TRUE(shown.changed);
    EXPECT_FALSE(f.Palette()->hidden);

    const size_t steps = f.history.undo.size();
    EXPECT_FALSE(AddExtractedColours(f.board, f.history, f.picture, {}).changed);
    EXPECT_EQ(f.history.undo.size(), steps);
}

TEST(RemovePaletteColourTest, RemovesOneAndTheLastTakesThePaletteWhichUndoBringsBack) {
    PaletteBoard f;
    AddExtractedColours(f.board, f.history, f.picture, {kRed, kGreen});
    const uint64_t id = f.Palette()->id;
    f.selection = {f.picture, id};

    // Just outside the valid indices 0 and 1 of a palette with two colours.
    for (int bad : {-1, 2}) EXPECT_FALSE(RemovePaletteColour(f.board, f.history, f.selection, id, bad).changed);
    EXPECT_FALSE(RemovePaletteColour(f.board, f.history, f.selection, f.picture, 0).changed);
    EXPECT_EQ(f.history.undo.size(), 1u);

    EXPECT_EQ(RemovePaletteColour(f.board, f.history, f.selection, id, 0).message, "#FF0000 removed");
    EXPECT_EQ(f.Palette()->colours, std::vector<Rgba>{kGreen});

    // Index 0 again: green moved up when red was removed. As it is the last colour, the palette
    // goes with it, since an empty palette is not kept.
    const EditResult last = RemovePaletteColour(f.board, f.history, f.selection, id, 0);
    EXPECT_TRUE(last.changed);
    EXPECT_EQ(last.message, "#00FF00 removed");
    EXPECT_EQ(f.board.Find(id), nullptr);
    // The id of the removed palette must not linger in the selection. The picture stays selected.
    EXPECT_EQ(f.selection, Selection{f.picture});

    ASSERT_TRUE(Undo(f.history, f.board).changed);
    ASSERT_NE(f.board.Find(id), nullptr);
    // Undo restores the palette under its old id, with the one colour it held just before the last
    // removal and still attached to the picture.
    EXPECT_EQ(f.board.Find(id)->colours, std::vector<Rgba>{kGreen});
    EXPECT_EQ(f.board.Find(id)->attachedTo, f.picture);
}

TEST(TogglePalettesOfTest, HidesAndShowsAllOfTheTargetsPalettes) {
    PaletteBoard f;
    AddPickedColour(f.board, f.history, f.picture, kRed);
    const uint64_t first = f.Palette()->id;
    Item second = MakePalette(f.picture, {kBlue});
    second.hidden = true;  // follows the first one's state, not its own
    const uint64_t secondId = f.board.Add(second)->id;
    f.board.Normalize();
    // With both ids selected, the check below can tell that hiding deselects the palette but
    // leaves its picture alone.
    f.selection = {first, f.picture};

    const EditResult hidden = TogglePalettesOf(f.board, f.history, f.selection, f.picture);
    EXPECT_TRUE(hidden.changed);
    EXPECT_EQ(hidden.message, "Palette hidden");
    EXPECT_TRUE(f.board.Find(first)->hidden);
    EXPECT_TRUE(f.board.Find(secondId)->hidden);
    EXPECT_EQ(f.selection, Selection{f.picture});

    const EditResult shown = TogglePalettesOf(f.board, f.history, f.selection, f.picture);
    EXPECT_EQ(shown.message, "Palette shown");
    EXPECT_FALSE(f.board.Find(first)->hidden);
    EXPECT_FALSE(f.board.Find(secondId)->hidden);

    const size_t steps = f.history.undo.size();
    // A picture without palettes has nothing to toggle, so neither the board nor the history may
    // change.
    const uint64_t bare = f.board.Add(Box(ItemKind::Picture, 0, 500, 50, 50))->id;
    EXPECT_FALSE(TogglePalettesOf(f.board, f.history, f.selection, bare).changed);
    EXPECT_EQ(f.history.undo.size(), steps);
}

TEST(DetachAttachTest, DetachFreesInPlaceAndAttachPicksTheNearestByCentre) {
    PaletteBoard f;
    AddPickedColour(f.board, f.history, f.picture, kRed);
    Item* palette = f.Palette();
    const uint64_t id = palette->id;
    // Copies to compare with later, because the palette pointer shows the position after each
    // edit.
    const float x = palette->x, y = palette->y;

    const EditResult detached = DetachPalette(f.board, f.history, id);
    EXPECT_TRUE(detached.changed);
    EXPECT_EQ(detached.message, "The palette is a free block now");
    EXPECT_EQ(palette->attachedTo, 0u);
    EXPECT_NEAR(palette->x, x, 1e-3f);
    EXPECT_NEAR(palette->y, y, 1e-3f);
    EXPECT_FALSE(DetachPalette(f.board, f.history, id).changed);  // already free

    // A closer model; a note even closer does not count.
    Item model = Box(ItemKind::Model, 240, 0, 60, 60);
    model.name = "teapot.glb";
    const uint64_t modelId = f.board.Add(model)->id;
    f.board.Add(Box(ItemKind::Note, 205, 5, 10, 10));
    // Attaching must set this back to 1.
    palette->paletteScale = 2;
    const EditResult attached = AttachPaletteToNearest(f.board, f.history, id);
    EXPECT_TRUE(attached.changed);
    EXPECT_EQ(attached.message, "Attached to teapot.glb");
    EXPECT_EQ(palette->attachedTo, modelId);
    EXPECT_EQ(palette->paletteScale, 1.0f);
    EXPECT_NEAR(palette->x, x, 1e-3f);
    EXPECT_NEAR(palette->y, y, 1e-3f);
    EXPECT_FALSE(AttachPaletteToNearest(f.board, f.history, id).changed);  // already attached

    // Only the model moves here. That the palette follows after Normalize proves it is now placed
    // relative to the model and no longer to the picture.
    f.board.Find(modelId)->y += 100;
    f.board.Normalize();
    EXPECT_NEAR(palette->y, y + 100, 1e-3f);
}

TEST(DetachAttachTest, AttachDoesNothingWithoutAPictureModelOrVideo) {
    Board board;
    UndoHistory history;
    // The note is the only other item, and neither it nor the palette itself can be attached to.
    board.Add(Box(ItemKind::Note, 0, 0, 50, 50));
    const uint64_t id = board.Add(MakePalette(0, {kRed}))->id;
    board.Normalize();
    EXPECT_FALSE(AttachPaletteToNearest(board, history, id).changed);
    EXPECT_TRUE(history.undo.empty());
}

TEST(DeletePaletteTest, DeletesDeselectsAndOnlyTakesPalettes) {
    PaletteBoard f;
    AddPickedColour(f.board, f.history, f.picture, kRed);
    const uint64_t id = f.Palette()->id;
    f.selection = {id};
    // The picture's id is refused, and the last check makes sure that the picture is still on the
    // board.
    EXPECT_FALSE(DeletePalette(f.board, f.history, f.selection, f.picture));
    EXPECT_TRUE(DeletePalette(f.board, f.history, f.selection, id));
    EXPECT_EQ(f.board.Find(id), nullptr);
    EXPECT_TRUE(f.selection.empty());
    EXPECT_NE(f.board.Find(f.picture), nullptr);
}

TEST(SwatchRemoveMarkTest, RadiusIsClampedAndSitsInTheTopRightCorner) {
    struct Case {
        Rect swatch;
        float scale, radius;
        Vec2 centre;
    } cases[] = {
        {{0, 0, 50, 50}, 1, 8, {40, 10}},        // 0.16 × 50
        {{100, 20, 200, 120}, 1, 9, {189, 31}},  // capped at 9 s
        {{0, 0, 25, 25}, 2, 12, {9, 16}},        // raised to 6 s
    };
    for (const Case& c : cases) {
        const RemoveMark m = SwatchRemoveMark(c.swatch, c.scale);
        EXPECT_FLOAT_EQ(m.radius, c.radius);
        EXPECT_FLOAT_EQ(m.centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(m.centre.y, c.centre.y);
    }
}

TEST(SwatchAtTest, FindsTheSwatchAndItsRemoveMark) {
    PaletteBoard f;
    // A free palette of three swatches of 40 in one column: swatch i spans x 4.8–44.8 and
    // y 4.8 + 44.8 i to 44.8 + 44.8 i.
    const uint64_t id = f.AddFreePalette({kRed, kGreen, kBlue}, 1000, 0);
    struct Case {
        const char* what;
        Vec2 p;
        float zoom, scale;
        uint64_t palette;
        int index;
        bool onMark;
    } cases[] = {
        {"middle of swatch 1", {1024.8f, 69.6f}, 1, 1, id, 1, false},
        {"mark of swatch 1", {1036.4f, 58.0f}, 1, 1, id, 1, true},
        {"mark of swatch 2", {1037, 102}, 1, 1, id, 2, true},
        {"too small on screen for a mark", {1036.4f, 58.0f}, 0.5f, 1, id, 1, false},
        {"mark of the larger UI scale", {1034.8f, 59.6f}, 2, 1.5f, id, 1, true},
        {"beside the mark of UI scale 1", {1034.8f, 59.6f}, 2, 1, id, 1, false},
        {"the gap between swatches", {1024.8f, 47}, 1, 1, 0, -1, false},
        {"outside", {900, 0}, 1, 1, 0, -1, false},
    };
    for (const Case& c : cases) {
        const SwatchHit hit = SwatchAt(f.board, c.p, c.zoom, c.scale);
        EXPECT_EQ(hit.paletteId, c.palette) << c.what;
        EXPECT_EQ(hit.index, c.index) << c.what;
        EXPECT_EQ(hit.onRemoveMark, c.onMark) << c.what;
    }
    // A note laid over the palette hides the swatch under it.
    Item note = MakeNote("over", {1000, 50}, 20);
    note.w = note.h = 60;
    const uint64_t over = f.board.Add(note)->id;
    EXPECT_EQ(SwatchAt(f.board, {1024.8f, 69.6f}, 1, 1).paletteId, 0u);
    EXPECT_EQ(SwatchAt(f.board, {1024.8f, 25}, 1, 1).paletteId, id) << "the swatch above the note";
    f.board.Erase(over);
    f.board.Find(id)->hidden = true;
    EXPECT_EQ(SwatchAt(f.board, {1024.8f, 69.6f}, 1, 1).paletteId, 0u);
}

TEST(SwatchAtTest, TheTopmostPaletteWins) {
    PaletteBoard f;
    f.AddFreePalette({kRed}, 0, 300);
    // Same place as the first palette, but added later and therefore on top. The point (20, 320)
    // lies in the first swatch of both.
    const uint64_t top = f.AddFreePalette({kBlue, kGreen}, 0, 300);
    const SwatchHit hit = SwatchAt(f.board, {20, 320}, 1, 1);
    EXPECT_EQ(hit.paletteId, top);
    EXPECT_EQ(hit.index, 0);
}

}  // namespace
}  // namespace pinwall
