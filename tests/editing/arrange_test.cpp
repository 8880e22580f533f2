/*
 * Checks how selected references are packed into rows and evened out in size, on small boards
 * whose results can be worked out by hand. A test fills a Board, keeps the ids of its items in a
 * Selection, passes both with an UndoHistory to ArrangeSelection or NormalizeSelection, and then
 * looks the items up again by id. Besides the geometry, it checks the EditResult and the length of
 * the undo list: a real change adds one step, and a call that changes nothing adds none, even when
 * it returns a message.
 */
#include "editing/arrange.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

// ---- Arrange --------------------------------------------------------------------------------

TEST(ArrangeSelectionTest, FourSquaresFallTwoPerRowAroundTheirCentre) {
    Board board;
    Selection selection;
    // The ids are stored in the order the squares are added, from left to right, so selection[i]
    // belongs to expected[i] below.
    for (int i = 0; i < 4; ++i) selection.push_back(board.Add(Box(ItemKind::Picture, 300.0f * i, 0, 100, 100))->id);
    UndoHistory history;

    const EditResult result = ArrangeSelection(board, history, selection);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(history.undo.size(), 1u);
    // Centre (500, 50); gap 6; rows 206 wide, block 206 high.
    const Vec2 expected[4] = {{397, -53}, {503, -53}, {397, 53}, {503, 53}};
    // The left column starts at 500 - 206 / 2 = 397 and the next one 100 + 6 further on, at 503.
    // The rows follow in the same way from 50 - 103 = -53 to 53, and the selection order is also
    // the reading order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(board.Find(selection[i])->x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(board.Find(selection[i])->y, expected[i].y) << i;
    }

    // Arranging again finds them tidy: no further step.
    EXPECT_FALSE(ArrangeSelection(board, history, selection).changed);
    EXPECT_EQ(history.undo.size(), 1u);
}

// Four items are selected, but the pinned picture, the drawing and the table are not counted. That
// leaves one reference, which is below the minimum of two.
TEST(ArrangeSelectionTest, FewerThanTwoReferencesOnlySaysSo) {
    Board board;
    const uint64_t picture = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    Item pinned = Box(ItemKind::Picture, 300, 0, 100, 100);
    pinned.pinned = true;
    const uint64_t pin = board.Add(pinned)->id;
    const uint64_t drawing = board.Add(Box(ItemKind::Drawing, 600, 0, 100, 100))->id;
    const uint64_t table = board.Add(MakeTable({0, 400, 100, 100}, 1, 1, Rgba{}, 1))->id;
    UndoHistory history;
    const EditResult result = ArrangeSelection(board, history, Selection{picture, pin, drawing, table});
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.message, "Select two or more references to arrange (pinned ones stay put)");
    EXPECT_TRUE(history.undo.empty());
    EXPECT_EQ(board.Find(pin)->x, 300.0f);
}

TEST(ArrangeSelectionTest, CommentsStayWithTheirModelAndPalettesWithTheirPicture) {
    Board board;
    const uint64_t model = board.Add(Box(ItemKind::Model, 0, 0, 100, 100))->id;
    Item note = test::AsComment(Box(ItemKind::Note, 0, 0, 60, 30), model, 1);
    note.text = "check the hinge";
    const uint64_t comment = board.Add(note)->id;
    const uint64_t picture = board.Add(Box(ItemKind::Picture, 2000, 800, 100, 100))->id;
    const uint64_t palette = board.Add(MakePalette(picture, {Rgba{1, 0, 0, 1}, Rgba{0, 0, 1, 1}}))->id;
    // The palette's offset is read only after Normalize, so that it describes the settled layout
    // that arranging has to preserve.
    board.Normalize();
    const Vec2 paletteOffset{board.Find(palette)->x - board.Find(picture)->x,
                             board.Find(palette)->y - board.Find(picture)->y};
    UndoHistory history;

    ASSERT_TRUE(ArrangeSelection(board, history, Selection{model, picture}).changed);
    const Item& m = *board.Find(model);
    // With a model 100 high, the gap expected at its right edge is 2.5 * 0.015 * 100 = 3.75 units.
    const Item& c = *board.Find(comment);
    // Still stacked at the model's right edge, not packed as a third reference.
    EXPECT_FLOAT_EQ(c.x, m.x + m.w + 2.5f * 0.015f * m.h);
    EXPECT_FLOAT_EQ(c.y, m.y);
    const Item& p = *board.Find(picture);
    EXPECT_NEAR(board.Find(palette)->x - p.x, paletteOffset.x, 1e-3f);
    EXPECT_NEAR(board.Find(palette)->y - p.y, paletteOffset.y, 1e-3f);
    // Model and picture alone share one row, 6 apart, about the centre (1050, 450) of where
    // they were; a packed comment would have widened the row.
    const Rect feet = Footprint(board, p);
    // The row is 100 for the model, 6 for the gap and the picture's footprint, so half of 106 plus
    // that footprint lies left of the centre. The footprint is measured rather than written as 100
    // because the row must leave room for all that Footprint counts with the picture.
    EXPECT_FLOAT_EQ(m.x, 1050 - (106 + feet.Width()) / 2);
    EXPECT_FLOAT_EQ(feet.x0, m.x + 106);
    EXPECT_FLOAT_EQ(m.y, 400);
    EXPECT_FLOAT_EQ(p.y, 400);
}

// ---- Normalize ------------------------------------------------------------------------------

TEST(NormalizeSelectionTest, TheUpperMiddleWinsAndCentresStay) {
    // With two heights, 100 and 300, the upper middle is 300, so the small picture grows threefold
    // and the video is left as it is.
    Board board;
    const uint64_t small = board.Add(Box(ItemKind::Picture, 0, 0, 50, 100))->id;
    const uint64_t large = board.Add(Box(ItemKind::Video, 500, 0, 150, 300))->id;
    UndoHistory history;

    const EditResult result = NormalizeSelection(board, history, Selection{small, large}, NormalizeMode::Height);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.message, "Normalized height of 2 references");
    EXPECT_EQ(history.undo.size(), 1u);
    const Item& s = *board.Find(small);
    EXPECT_FLOAT_EQ(s.h, 300);
    EXPECT_FLOAT_EQ(s.w, 150);
    // Growing from 50 x 100 to 150 x 300 about the centre (25, 50) moves the left edge from 0 to
    // 25 - 75 = -50. Comparing centres shows that the growth goes equally to both sides.
    EXPECT_FLOAT_EQ(s.x + s.w / 2, 25);
    EXPECT_FLOAT_EQ(s.y + s.h / 2, 50);
    const Item& l = *board.Find(large);
    EXPECT_FLOAT_EQ(l.h, 300);
    EXPECT_FLOAT_EQ(l.x, 500);

    // Already even: the message, but no step.
    const EditResult again = NormalizeSelection(board, history, Selection{small, large}, NormalizeMode::Height);
    // The message is the same as for the first call, so only the changed flag tells the two
    // results apart.
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.message, "Normalized height of 2 references");
    EXPECT_EQ(history.undo.size(), 1u);
}

// The three shapes are chosen so that each mode picks a different item as its measure: the picture
// is the middle one by width, and the model is the middle one by size. Size is the square root of
// the area, for example sqrt(400 * 25) = 100 for the model.
TEST(NormalizeSelectionTest, ModesMeasureWidthOrSizeAndANotesFontGrows) {
    struct Case {
        NormalizeMode mode;
        const char* word;
        float noteScale;  // note 100 × 50 against a 200 × 200 picture and a 400 × 25 one
    };
    const Case cases[] = {
        {NormalizeMode::Width, "width", 2.0f},                       // widths 100, 200, 400: 200
        {NormalizeMode::Size, "size", 100.0f / std::sqrt(5000.0f)},  // sizes 70.7, 100, 200: 100
    };
    for (const Case& c : cases) {
        Board board;
        Item n = Box(ItemKind::Note, 0, 0, 100, 50);
        n.fontSize = 18;
        const uint64_t note = board.Add(n)->id;
        board.Add(Box(ItemKind::Picture, 300, 0, 200, 200));
        board.Add(Box(ItemKind::Model, 600, 0, 400, 25));
        Selection all;
        SelectAll(board, all);
        UndoHistory history;
        const EditResult result = NormalizeSelection(board, history, all, c.mode);
        EXPECT_EQ(result.message, std::string("Normalized ") + c.word + " of 3 references");
        // By width the note becomes 200 wide with a font of 36. By size it becomes about 141.4
        // wide with a font of about 25.5, because the font takes the same factor as the box.
        EXPECT_NEAR(board.Find(note)->w, 100 * c.noteScale, 1e-3f) << c.word;
        EXPECT_NEAR(board.Find(note)->fontSize, 18 * c.noteScale, 1e-3f) << c.word;
    }
}

TEST(NormalizeSelectionTest, PinnedAndOtherKindsDoNotCount) {
    Board board;
    const uint64_t picture = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    // Its height of 300 differs from the picture's 100, so if the pinned item were counted, the
    // picture would be resized and the result would report a change.
    Item pinned = Box(ItemKind::Picture, 300, 0, 100, 300);
    pinned.pinned = true;
    const uint64_t pin = board.Add(pinned)->id;
    const uint64_t drawing = board.Add(Box(ItemKind::Drawing, 600, 0, 100, 50))->id;
    const uint64_t model = board.Add(Box(ItemKind::Model, 900, 0, 100, 100))->id;
    const uint64_t comment = board.Add(test::AsComment(Box(ItemKind::Note, 0, 0, 40, 20), model, 1))->id;
    UndoHistory history;

    const EditResult result =
        NormalizeSelection(board, history, Selection{picture, pin, drawing}, NormalizeMode::Height);
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.message, "Select two or more references to normalize");
    // A model and the comment it brings along are one reference.
    EXPECT_EQ(NormalizeSelection(board, history, Selection{model}, NormalizeMode::Size).message,
              "Select two or more references to normalize");
    EXPECT_TRUE(history.undo.empty());
    EXPECT_EQ(board.Find(pin)->h, 300.0f);
    EXPECT_EQ(board.Find(comment)->h, 20.0f);
}

}  // namespace
}  // namespace pinwall
