/*
 * Builds small boards in memory, calls Board::Normalize on them and checks the geometry and links
 * it leaves behind. Helpers add items with known sizes and deliberately remote positions, so a
 * changed coordinate shows that a layout step touched the item. The fixed cases take palettes,
 * tables, comments, group frames and membership in turn, with expected values worked out by hand.
 * The random boards at the end then check rules that must hold together after one pass and again
 * after a second. Items are edited through the pointers that Add returns, and an item that
 * Normalize may delete is looked up by id afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "board/board.h"
#include "board/model_mark.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

std::vector<Rgba> Colours(int n) { return std::vector<Rgba>(n, Rgba{0.5f, 0.5f, 0.5f, 1}); }

// The note starts at (-500, -500), so a test can tell a stacked comment from one left alone. Width
// and height are set after the note is made, which lets the stacking sums use known heights
// instead of measured text.
Item Comment(uint64_t model, uint32_t number, std::string text, float h) {
    Item note = test::AsComment(MakeNote(std::move(text), {-500, -500}, 18), model, number);
    note.w = 80;
    note.h = h;
    return note;
}

// ---- Palette layout -------------------------------------------------------------------------

TEST(PaletteLayoutTest, TenColoursBesideASquarePicture) {
    Board board;
    const uint64_t picture = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    Item* palette = board.Add(MakePalette(picture, Colours(10)));
    board.Normalize();
    // The swatch is 0.16 of min(2 * 100, 100). One swatch and its gap take 16 * 1.12 = 17.92, so
    // 100 / 17.92 = 5.58 gives five whole rows, and ten colours then need two columns.
    EXPECT_FLOAT_EQ(palette->swatchSize, 16);
    EXPECT_EQ(palette->paletteRows, 5);
    const float gap = 16 * 0.12f;
    // There is one gap between the two columns and one more along each outer edge, so the width is
    // 1.92 + 32 + 3.84 = 37.76. The height below follows the same pattern with five rows.
    EXPECT_FLOAT_EQ(palette->w, 1 * gap + 2 * 16 + 2 * gap);  // two columns
    EXPECT_FLOAT_EQ(palette->h, 4 * gap + 5 * 16 + 2 * gap);
    // An attached palette starts at 1.03 times the picture's width, level with its top edge.
    EXPECT_FLOAT_EQ(palette->x, 103);
    EXPECT_FLOAT_EQ(palette->y, 0);
    // Swatches fill column by column: swatch 7 is the third of the second column.
    const Rect swatch = PaletteSwatch(*palette, 7, board.paletteGap);
    // Index 7 with five rows gives column 7 / 5 = 1 and row 7 % 5 = 2. The first gap in each sum
    // is the outer margin, the later ones lie between swatches.
    EXPECT_FLOAT_EQ(swatch.x0, 103 + gap + 16 + gap);
    EXPECT_FLOAT_EQ(swatch.y0, gap + 2 * (16 + gap));
    EXPECT_FLOAT_EQ(swatch.Width(), 16);
}

// Each row gives the expected grid, and the sizes are then checked against the swatch size that
// Normalize chose, so the table needs no pixel values. The row count is capped by the number of
// colours: the 100 x 1000 picture has room for 27 rows but ten colours use ten. It also never
// drops below one, as the picture of no height shows. Fixed columns take precedence over the
// picture's height.
TEST(PaletteLayoutTest, SwatchesPerColumn) {
    struct Case {
        const char* what;
        int colours;
        int fixedColumns;
        float targetW, targetH;  // 0 for a free palette
        int rows, columns;
    };
    const Case cases[] = {
        {"free, fewer than six", 3, 0, 0, 0, 3, 1},
        {"free, wraps at six", 10, 0, 0, 0, 6, 2},
        {"fixed three columns", 10, 3, 0, 0, 4, 3},
        {"fixed columns beyond the count", 2, 5, 100, 100, 1, 2},
        {"tall picture holds all", 10, 0, 100, 1000, 10, 1},
        {"wide flat picture", 4, 0, 1000, 10, 4, 1},
        {"picture of no height", 4, 0, 100, 0, 1, 4},
        {"huge narrow picture", 3, 0, 1, 1e30f, 3, 1},  // L would overflow an int
    };
    for (const Case& c : cases) {
        Board board;
        board.paletteColumns = c.fixedColumns;
        uint64_t target = 0;
        // Width decides whether there is a target, so the picture of zero height is still attached
        // to, while the free cases pass id 0.
        if (c.targetW > 0) target = board.Add(Box(ItemKind::Picture, 0, 0, c.targetW, c.targetH))->id;
        Item* palette = board.Add(MakePalette(target, Colours(c.colours)));
        board.Normalize();
        const float e = palette->swatchSize, f = e * board.paletteGap;
        EXPECT_EQ(palette->paletteRows, c.rows) << c.what;
        EXPECT_FLOAT_EQ(palette->w, (c.columns - 1) * f + c.columns * e + 2 * f) << c.what;
        EXPECT_FLOAT_EQ(palette->h, (c.rows - 1) * f + c.rows * e + 2 * f) << c.what;
    }
}

// An attached palette takes its position, group and upright orientation from its target at each
// normalize, so values set on the palette itself are overwritten. Its own scale is kept and
// multiplies the swatch size: 100 * 0.2 * 2 = 40.
TEST(PaletteLayoutTest, AttachedPaletteFollowsItsTarget) {
    Board board;
    board.paletteSize = 0.2f;
    const uint64_t group = board.Add(Box(ItemKind::Group))->id;
    Item pictureItem = Box(ItemKind::Picture, 0, 0, 400, 100);
    pictureItem.parent = group;
    pictureItem.rotation = 0.4f;
    Item* picture = board.Add(pictureItem);
    Item paletteItem = MakePalette(picture->id, Colours(2));
    paletteItem.paletteScale = 2;
    paletteItem.rotation = 1;
    paletteItem.flipX = true;
    Item* palette = board.Add(paletteItem);
    board.Normalize();
    EXPECT_FLOAT_EQ(palette->swatchSize, 100 * 0.2f * 2);  // min(2 * 400, 100) x S x scale
    EXPECT_EQ(palette->parent, group);
    EXPECT_EQ(palette->rotation, 0);
    EXPECT_FALSE(palette->flipX);
    // The corner is given as a fraction of the picture's box and mapped through its rotation. The
    // palette therefore starts beside the turned edge although it stays unrotated itself.
    const Vec2 corner = LocalToBoard(*picture, {1.03f, 0});
    EXPECT_FLOAT_EQ(palette->x, corner.x);
    EXPECT_FLOAT_EQ(palette->y, corner.y);

    // Moving the picture alone does not move the palette; the next Normalize does. The comparison
    // has a tolerance because the rotated corner is computed afresh from different floats.
    picture->x += 50;
    board.Normalize();
    EXPECT_NEAR(palette->x, corner.x + 50, 1e-3);
}

// A link to a missing id or to another palette is cleared, and the palette is then sized as a free
// one. It keeps its own position, here x = 70, since there is no target to place it by.
TEST(PaletteLayoutTest, MissingOrPaletteTargetsSetThePaletteFree) {
    Board board;
    Item lost = MakePalette(999, Colours(3));
    lost.x = 70;
    Item* orphan = board.Add(lost);
    Item* first = board.Add(MakePalette(0, Colours(1)));
    Item* onPalette = board.Add(MakePalette(first->id, Colours(1)));
    board.Normalize();
    EXPECT_EQ(orphan->attachedTo, 0u);
    EXPECT_FLOAT_EQ(orphan->x, 70);
    EXPECT_FLOAT_EQ(orphan->swatchSize, 40);
    EXPECT_EQ(onPalette->attachedTo, 0u);
}

TEST(PaletteLayoutTest, EmptyPaletteIsDeletedWithoutDividingByZero) {
    // Run under the sanitizers: an empty palette must never reach the R and N divisions.
    for (int fixedColumns : {0, 4}) {
        for (float targetH : {100.0f, 0.0f}) {
            Board board;
            board.paletteColumns = fixedColumns;
            const uint64_t picture = board.Add(Box(ItemKind::Picture, 0, 0, 100, targetH))->id;
            const uint64_t attached = board.Add(MakePalette(picture, {}))->id;
            const uint64_t free = board.Add(MakePalette(0, {}))->id;
            Item* kept = board.Add(MakePalette(0, Colours(1)));
            board.Normalize();
            EXPECT_EQ(board.Find(attached), nullptr);
            EXPECT_EQ(board.Find(free), nullptr);
            // Comparing with the old pointer shows that deleting the two neighbours leaves the
            // surviving item at the same address.
            EXPECT_EQ(board.Find(kept->id), kept);
            EXPECT_TRUE(std::isfinite(kept->w) && std::isfinite(kept->h));
        }
    }
    // A palette whose colours are emptied later goes at the next normalize.
    Board board;
    Item* palette = board.Add(MakePalette(0, Colours(2)));
    board.Normalize();
    palette->colours.clear();
    // The id is read before Normalize, because the palette is destroyed there and its pointer must
    // not be used afterwards.
    const uint64_t id = palette->id;
    board.Normalize();
    EXPECT_EQ(board.Find(id), nullptr);
}

// ---- Table layout ---------------------------------------------------------------------------

Item* AddTable(Board& board, float w, float h, std::vector<float> columns, std::vector<float> rows,
               float lineWidth = 3) {
    // Splits are inner boundaries given as rising fractions of the table's size, so {0.5} makes
    // two columns and an empty list makes a single one.
    Item table = Box(ItemKind::Table, 0, 0, w, h);
    table.columns = std::move(columns);
    table.rows = std::move(rows);
    table.lineWidth = lineWidth;
    return board.Add(table);
}

// Members start at (1000, 1000), outside the tables used here, so a coordinate still at 1000 means
// that the layout skipped the item.
Item* AddMember(Board& board, const Item& table, uint8_t kind, float w, float h, int column, int row) {
    Item item = Box(kind, 1000, 1000, w, h);
    item.parent = table.id;
    item.cellColumn = column;
    item.cellRow = row;
    return board.Add(item);
}

TEST(TableLayoutTest, ColumnFitsASmallPicture) {
    Board board;
    Item* table = AddTable(board, 200, 100, {0.5f}, {});
    Item* picture = AddMember(board, *table, ItemKind::Picture, 10, 10, 0, 0);
    board.Normalize();
    // J = 2 * max(0.6, 9) = 18: the column becomes max(24, 28) = 28; the empty one keeps 100.
    EXPECT_FLOAT_EQ(table->w, 128);
    // The row shrinks from 100 to 10 + 18 = 28, so spans with content are fitted in both
    // directions and not just enlarged.
    EXPECT_FLOAT_EQ(table->h, 28);
    ASSERT_EQ(table->columns.size(), 1u);
    EXPECT_FLOAT_EQ(table->columns[0], 28.0f / 128);
    EXPECT_FLOAT_EQ(table->x, 0);
    EXPECT_FLOAT_EQ(table->y, 0);
    // The picture is centred in its 28 wide cell: (28 - 10) / 2 = 9.
    EXPECT_FLOAT_EQ(picture->x, 9);
    EXPECT_FLOAT_EQ(picture->y, 9);
    // The layout is stable: running it again changes nothing.
    board.Normalize();
    EXPECT_FLOAT_EQ(table->w, 128);
    EXPECT_FLOAT_EQ(picture->x, 9);
}

// Column 0 holds a 200 wide picture and a narrower picture with its palette, and the wider content
// sets the span. Column 1 is empty and keeps its old 100. The padding is shared by all spans and
// comes from the largest content on the table, which is why the small note's column also gets 24.
TEST(TableLayoutTest, SpansTakeTheLargestContentAndCellsAreCentred) {
    Board board;
    board.paletteSize = 0.1f;
    Item* table = AddTable(board, 300, 300, {1.0f / 3, 2.0f / 3}, {0.5f}, 1);
    Item* wide = AddMember(board, *table, ItemKind::Picture, 200, 50, 0, 0);
    Item* tall = AddMember(board, *table, ItemKind::Picture, 40, 100, 0, 1);
    Item* far = AddMember(board, *table, ItemKind::Note, 20, 20, 2, 1);
    // The picture's palette shares its cell and is centred together with it.
    Item* palette = board.Add(MakePalette(tall->id, Colours(1)));
    board.Normalize();
    EXPECT_EQ(palette->parent, table->id);
    EXPECT_EQ(palette->cellRow, 1);

    // F = 200, J = 2 * max(12, 3) = 24.
    const float pairW = palette->x + palette->w - tall->x;
    const float col0 = 200 + 24, col1 = 100, col2 = 20 + 24;
    const float row0 = 50 + 24, row1 = 100 + 24;
    // The spans add up to 224 + 100 + 44 = 368 wide and 74 + 124 = 198 high. Splits are stored as
    // running sums over these new totals, so the second column split is 324 / 368.
    EXPECT_NEAR(table->w, col0 + col1 + col2, 1e-3);
    EXPECT_NEAR(table->h, row0 + row1, 1e-3);
    EXPECT_NEAR(table->columns[0], col0 / table->w, 1e-6);
    EXPECT_NEAR(table->columns[1], (col0 + col1) / table->w, 1e-6);
    EXPECT_NEAR(table->rows[0], row0 / table->h, 1e-6);
    EXPECT_NEAR(wide->x + 100, col0 / 2, 1e-3);
    EXPECT_NEAR(wide->y + 25, row0 / 2, 1e-3);
    EXPECT_NEAR(tall->x + pairW / 2, col0 / 2, 1e-3);
    EXPECT_NEAR(tall->y + 50, row0 + row1 / 2, 1e-3);
    EXPECT_NEAR(far->x + 10, col0 + col1 + col2 / 2, 1e-3);
    EXPECT_NEAR(far->y + 10, row0 + row1 / 2, 1e-3);
}

TEST(TableLayoutTest, CellsAreClampedIntoTheGrid) {
    Board board;
    Item* table = AddTable(board, 200, 100, {0.5f}, {});
    Item* beyond = AddMember(board, *table, ItemKind::Picture, 10, 10, 5, -1);
    Item* hidden = AddMember(board, *table, ItemKind::Picture, 10, 10, 7, 7);
    hidden->hidden = true;
    board.Normalize();
    // One split makes two columns, so column 5 becomes the last valid index, 1. There is a single
    // row, so row -1 becomes 0.
    EXPECT_EQ(beyond->cellColumn, 1);
    EXPECT_EQ(beyond->cellRow, 0);
    EXPECT_EQ(hidden->cellColumn, 7);  // hidden members are left alone
    EXPECT_FLOAT_EQ(hidden->x, 1000);
}

// Each case breaks one condition for layout, and then both the table and its member must keep
// their geometry. Even a rotation of 0.01 is enough to leave the table alone.
TEST(TableLayoutTest, TablesThatAreNotLaidOut) {
    struct Case {
        const char* what;
        float rotation;
        bool heldTable;
        float w;
        bool member;
    };
    const Case cases[] = {
        {"rotated", 0.01f, false, 200, true},
        {"held", 0, true, 200, true},
        {"no width", 0, false, 0, true},
        {"empty", 0, false, 200, false},
    };
    for (const Case& c : cases) {
        Board board;
        Item* table = AddTable(board, c.w, 100, {0.5f}, {});
        table->rotation = c.rotation;
        Item* picture = c.member ? AddMember(board, *table, ItemKind::Picture, 10, 10, 0, 0) : nullptr;
        if (c.heldTable) board.heldTables = {table->id};
        board.Normalize();
        EXPECT_FLOAT_EQ(table->w, c.w) << c.what;
        EXPECT_FLOAT_EQ(table->h, 100) << c.what;
        EXPECT_FLOAT_EQ(table->columns[0], 0.5f) << c.what;
        if (picture) EXPECT_FLOAT_EQ(picture->x, 1000) << c.what;
    }
}

// The held list may also carry a member's id. Had the 500 wide picture counted, its column would
// have grown far beyond 100; instead the width is 28 + 100 = 128, as if that cell were empty. The
// held item keeps its parent, so it can take part again once released.
TEST(TableLayoutTest, HeldMembersNeitherCountNorMove) {
    Board board;
    Item* table = AddTable(board, 200, 100, {0.5f}, {});
    Item* dragged = AddMember(board, *table, ItemKind::Picture, 500, 500, 1, 0);
    Item* picture = AddMember(board, *table, ItemKind::Picture, 10, 10, 0, 0);
    board.heldTables = {dragged->id};
    board.Normalize();
    EXPECT_FLOAT_EQ(dragged->x, 1000);
    EXPECT_FLOAT_EQ(table->w, 128);
    EXPECT_FLOAT_EQ(picture->x, 9);
    EXPECT_EQ(dragged->parent, table->id);
}

TEST(TableLayoutTest, ZeroSizedContentWithoutLinesKeepsFiniteSplits) {
    // Zero-sized members and a zero line width would make every span zero and the split
    // positions 0 / 0; the table keeps its sizes instead.
    Board board;
    Item* table = AddTable(board, 200, 100, {0.5f}, {0.5f}, 0);
    Item* a = AddMember(board, *table, ItemKind::Note, 0, 0, 0, 0);
    AddMember(board, *table, ItemKind::Note, 0, 0, 1, 1);
    board.Normalize();
    EXPECT_FLOAT_EQ(table->w, 200);
    EXPECT_FLOAT_EQ(table->h, 100);
    EXPECT_FLOAT_EQ(table->columns[0], 0.5f);
    EXPECT_FLOAT_EQ(table->rows[0], 0.5f);
    // The member has no size, so its position is the centre of its cell: half of the 100 wide
    // column and half of the 50 high row.
    EXPECT_FLOAT_EQ(a->x, 50);
    EXPECT_FLOAT_EQ(a->y, 25);
}

// ---- Comment layout -------------------------------------------------------------------------

TEST(CommentLayoutTest, CommentsWithTextStackBesideTheirModel) {
    Board board;
    const uint64_t model = board.Add(Box(ItemKind::Model, 0, 0, 100, 100))->id;
    // Comment 2 is added before comment 1, so the expected order can come only from the mark's
    // number and not from the order of insertion.
    Item* second = board.Add(Comment(model, 2, "second", 30));
    Item* first = board.Add(Comment(model, 1, "first", 20));
    first->rotation = 0.5f;
    Item* blank = board.Add(Comment(model, 3, "", 10));
    board.Normalize();
    const float s = 1.5f;
    EXPECT_FLOAT_EQ(first->x, 100 + 2.5f * s);
    EXPECT_FLOAT_EQ(first->y, 0);
    EXPECT_EQ(first->rotation, 0);
    EXPECT_FLOAT_EQ(second->x, 100 + 2.5f * s);
    // The second comment starts below the first one's height of 20 plus one spacing of 1.5, at
    // 21.5. The blank comment takes no place in the stack.
    EXPECT_FLOAT_EQ(second->y, s + 20);
    EXPECT_FLOAT_EQ(blank->x, -500);  // stays by its drawing
}

// A note may stay attached only to a model and only with a mark. The last note has a valid target
// but no mark, so its link is cleared as well.
TEST(CommentLayoutTest, NotesLoseMarksWithoutAModel) {
    Board board;
    const uint64_t picture = board.Add(Box(ItemKind::Picture))->id;
    Item* onPicture = board.Add(Comment(picture, 1, "a", 10));
    Item* onMissing = board.Add(Comment(4242, 1, "b", 10));
    Item* unattached = board.Add(Comment(0, 1, "c", 10));
    Item plain = Box(ItemKind::Note);
    plain.attachedTo = picture;
    Item* plainNote = board.Add(plain);
    board.Normalize();
    for (Item* note : {onPicture, onMissing, unattached, plainNote}) {
        EXPECT_EQ(note->attachedTo, 0u);
        EXPECT_EQ(note->mark, nullptr);
    }
}

// ---- Group frames and membership ------------------------------------------------------------

TEST(GroupFrameTest, FrameWrapsMembersWithMarginAndTitleBand) {
    struct Case {
        float w, h, margin, title;
    };
    // With the longer side of the content at 300, the margin is 0.03 * 300 = 9 and the title 0.044
    // * 300 = 13.2. At 10 both results fall under the limits of 4 and 8, and at 100000 they would
    // be 3000 and 4400, so 600 and 800 apply.
    const Case cases[] = {
        {300, 200, 9, 13.2f},    // E = 300
        {10, 10, 4, 8},          // the lower limits
        {100000, 10, 600, 800},  // the upper limits
    };
    for (const Case& c : cases) {
        Board board;
        Item* group = board.Add(Box(ItemKind::Group, 5, 5, 1, 1));
        group->rotation = 1;
        group->flipY = true;
        // Two half-sized members at opposite corners span exactly w by h, so the frame has to come
        // from their union and not from one member.
        Item a = Box(ItemKind::Picture, 0, 0, c.w / 2, c.h / 2);
        a.parent = group->id;
        Item b = Box(ItemKind::Picture, c.w / 2, c.h / 2, c.w / 2, c.h / 2);
        b.parent = group->id;
        Item far = Box(ItemKind::Picture, -9000, -9000, 1, 1);
        far.parent = group->id;
        far.hidden = true;  // hidden members do not count
        board.Add(a);
        board.Add(b);
        board.Add(far);
        board.Normalize();
        EXPECT_NEAR(group->fontSize, c.title, 1e-3) << c.w;
        EXPECT_NEAR(group->x, -c.margin, 1e-3) << c.w;
        // The title band lies above the content and is 1.7 title sizes high. In the first case the
        // top is -9 - 22.44 = -31.44 and the height 200 + 18 + 22.44 = 240.44.
        EXPECT_NEAR(group->y, -c.margin - 1.7f * c.title, 1e-3) << c.w;
        // Sizes get a wider tolerance than positions, since neighbouring floats near 100000 are
        // already about 0.008 apart.
        EXPECT_NEAR(group->w, c.w + 2 * c.margin, 1e-2) << c.w;
        EXPECT_NEAR(group->h, c.h + 2 * c.margin + 1.7f * c.title, 1e-2) << c.w;
        EXPECT_EQ(group->rotation, 0);
        EXPECT_FALSE(group->flipY);
    }
}

TEST(GroupFrameTest, FrameUsesRotatedMemberBounds) {
    Board board;
    Item* group = board.Add(Box(ItemKind::Group));
    Item member = Box(ItemKind::Picture, 0, 0, 400, 200);
    // The turn is about the centre (200, 100), which swaps the two sides of the bounds. An
    // unrotated box would have put the frame's left edge at -12.
    member.rotation = std::numbers::pi_v<float> / 2;  // spans x 100..300, y -100..300
    member.parent = group->id;
    board.Add(member);
    board.Normalize();
    EXPECT_NEAR(group->x, 100 - 12, 1e-3);  // E = 400: margin 12
    EXPECT_NEAR(group->w, 200 + 24, 1e-3);
}

// Nested parents have to be cleared before empty groups are looked for, otherwise the outer group
// would still count the inner one as a member and survive this pass. A hidden member does not keep
// its group alive, but it outlives the group and has its parent reset to 0.
TEST(GroupFrameTest, GroupsWithoutVisibleMembersAreDeleted) {
    Board board;
    const uint64_t empty = board.Add(Box(ItemKind::Group))->id;
    const uint64_t onlyHidden = board.Add(Box(ItemKind::Group))->id;
    Item hidden = Box(ItemKind::Picture);
    hidden.parent = onlyHidden;
    hidden.hidden = true;
    Item* hiddenMember = board.Add(hidden);
    const uint64_t outer = board.Add(Box(ItemKind::Group))->id;
    Item inner = Box(ItemKind::Group);
    inner.parent = outer;  // groups do not nest: the inner group leaves, the outer is empty
    const uint64_t innerId = board.Add(inner)->id;
    Item member = Box(ItemKind::Picture);
    member.parent = innerId;
    board.Add(member);
    board.Normalize();
    EXPECT_EQ(board.Find(empty), nullptr);
    EXPECT_EQ(board.Find(onlyHidden), nullptr);
    EXPECT_EQ(hiddenMember->parent, 0u);
    EXPECT_EQ(board.Find(outer), nullptr);
    ASSERT_NE(board.Find(innerId), nullptr);
    EXPECT_EQ(board.Find(innerId)->parent, 0u);
}

TEST(GroupFrameTest, DeletingTheLastMemberDeletesTheGroupAtTheNextNormalize) {
    Board board;
    const uint64_t group = board.Add(Box(ItemKind::Group))->id;
    Item member = Box(ItemKind::Picture);
    member.parent = group;
    const uint64_t only = board.Add(member)->id;
    board.Normalize();
    ASSERT_NE(board.Find(group), nullptr);
    board.Erase(only);
    // Erase leaves the emptied group in place; only Normalize removes it.
    ASSERT_NE(board.Find(group), nullptr);
    board.Normalize();
    EXPECT_EQ(board.Find(group), nullptr);
}

// Cell indices mean something only inside a table, so they return to -1 both when the parent link
// is dropped and when the parent is a group. The inner table is given a cell in the outer one to
// show that the link is cut before tables are laid out.
TEST(MembershipTest, ParentsMustNameAContainer) {
    Board board;
    const uint64_t group = board.Add(Box(ItemKind::Group))->id;
    Item* outer = board.Add(Box(ItemKind::Table, 0, 0, 100, 100));
    Item* innerTable = board.Add(Box(ItemKind::Table, 0, 0, 50, 50));
    innerTable->parent = outer->id;
    innerTable->cellColumn = innerTable->cellRow = 0;
    const uint64_t picture = board.Add(Box(ItemKind::Picture))->id;
    Item* onPicture = board.Add(Box(ItemKind::Note));
    onPicture->parent = picture;
    onPicture->cellColumn = 0;
    Item* onMissing = board.Add(Box(ItemKind::Note));
    onMissing->parent = 777;
    onMissing->cellRow = 3;
    Item* inGroup = board.Add(Box(ItemKind::Note));
    inGroup->parent = group;
    inGroup->cellColumn = inGroup->cellRow = 1;
    Item* tableInGroup = board.Add(Box(ItemKind::Table, 0, 0, 50, 50));
    tableInGroup->parent = group;
    board.Normalize();

    for (Item* item : {innerTable, onPicture, onMissing}) {
        EXPECT_EQ(item->parent, 0u);
        EXPECT_EQ(item->cellColumn, -1);
        EXPECT_EQ(item->cellRow, -1);
    }
    EXPECT_EQ(inGroup->parent, group);
    EXPECT_EQ(inGroup->cellColumn, -1);
    EXPECT_EQ(inGroup->cellRow, -1);
    EXPECT_EQ(tableInGroup->parent, group);  // a table may sit in a group
    // The inner table never took part in the outer table's layout.
    EXPECT_FLOAT_EQ(innerTable->x, 0);
    EXPECT_FLOAT_EQ(outer->w, 100);
}

// ---- The invariants over many random boards -------------------------------------------------

void ExpectInvariants(const Board& board, int seed) {
    for (const auto& p : board.items) {
        const Item& item = *p;
        const Item* parent = board.Find(item.parent);
        if (item.parent != 0) {
            ASSERT_NE(parent, nullptr) << seed;
            EXPECT_TRUE(parent->kind == ItemKind::Group || parent->kind == ItemKind::Table) << seed;
            EXPECT_FALSE(item.kind == ItemKind::Table && parent->kind == ItemKind::Table) << seed;
        }
        if (item.kind == ItemKind::Group) {
            EXPECT_EQ(item.parent, 0u) << seed;
            bool visibleMember = false;
            // Members are looked up through the board's own list, and one that is not hidden is
            // enough to justify the group.
            for (uint64_t id : board.MembersOf(item.id)) visibleMember |= !board.Find(id)->hidden;
            EXPECT_TRUE(visibleMember) << seed;
        }
        // This also covers items without a parent, for which the lookup gives null.
        if (!parent || parent->kind != ItemKind::Table) {
            EXPECT_EQ(item.cellColumn, -1) << seed;
            EXPECT_EQ(item.cellRow, -1) << seed;
        }
        if (item.kind == ItemKind::Palette) EXPECT_FALSE(item.colours.empty()) << seed;
        if (item.kind == ItemKind::Note && item.mark) {
            const Item* model = board.Find(item.attachedTo);
            ASSERT_NE(model, nullptr) << seed;
            EXPECT_EQ(model->kind, ItemKind::Model) << seed;
        }
        for (float v : {item.x, item.y, item.w, item.h, item.swatchSize, item.fontSize})
            EXPECT_TRUE(std::isfinite(v)) << seed << " kind " << int(item.kind);
        for (float v : item.columns) EXPECT_TRUE(std::isfinite(v)) << seed;
        for (float v : item.rows) EXPECT_TRUE(std::isfinite(v)) << seed;
    }
}

TEST(NormalizeTest, InvariantsHoldOnRandomBoards) {
    for (int seed = 0; seed < 300; ++seed) {
        // Each seed starts its own generator, so one board can be replayed alone. The
        // distributions and the order in which the arguments of Box are drawn depend on the
        // compiler and library, so the same seed may give another board elsewhere.
        std::mt19937 rng(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        Board board;
        board.paletteColumns = pick(3);
        // There are 2 to 15 items with ids from 1 upward. References are drawn up to count + 2, so
        // the top two values name no item.
        const int count = 2 + pick(14);
        for (int i = 0; i < count; ++i) {
            Item item = Box(static_cast<uint8_t>(1 + pick(8)), uniform(-500, 500), uniform(-500, 500),
                            pick(8) == 0 ? 0 : uniform(1, 300), pick(8) == 0 ? 0 : uniform(1, 300));
            if (pick(4) == 0) item.rotation = uniform(-3, 3);
            item.hidden = pick(6) == 0;
            // References name random ids, some missing, some the item itself.
            if (pick(2) == 0) item.parent = 1 + pick(count + 2);
            if (pick(2) == 0) item.attachedTo = 1 + pick(count + 2);
            // Indices run from -1 to 4. A table here has at most four columns and two rows, so
            // both ends of the clamp are reached.
            item.cellColumn = pick(6) - 1;
            item.cellRow = pick(6) - 1;
            if (item.kind == ItemKind::Palette) item.colours = Colours(pick(12));
            if (item.kind == ItemKind::Note && pick(2) == 0) {
                auto mark = std::make_shared<ModelMark>();
                mark->number = 1 + pick(3);
                item.mark = mark;
                if (pick(2) == 0) item.text = "text";
            }
            if (item.kind == ItemKind::Table) {
                // The loop counts down and pushes 0.7, 0.5, 0.3 at most, so the sort is needed to
                // give the splits in rising order.
                for (int c = pick(4); c > 0; --c) item.columns.push_back((c + 0.5f) / 5);
                std::sort(item.columns.begin(), item.columns.end());
                if (pick(2) == 0) item.rows = {0.5f};
                item.lineWidth = pick(4) == 0 ? 0 : uniform(0.5f, 6);
            }
            board.Add(item);
        }
        // The held id may belong to an item of any kind, so tables, members and unrelated items
        // all get held.
        if (pick(3) == 0) board.heldTables = {static_cast<uint64_t>(1 + pick(count))};
        board.Normalize();
        ExpectInvariants(board, seed);
        // A second pass finds nothing left to repair.
        const size_t before = board.items.size();
        board.Normalize();
        // An equal count shows that the first pass left no group or palette for a later pass to
        // delete.
        EXPECT_EQ(board.items.size(), before) << seed;
        ExpectInvariants(board, seed);
    }
}

}  // namespace
}  // namespace pinwall
