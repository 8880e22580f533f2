/*
 * Changes one note's fill, ink, size, font and alignment, and checks the value, the box and the
 * undo steps after each call. The setters return whether anything changed, and a call that changes
 * nothing adds no step. Where a setter ends in a flag, true records a step and false continues the
 * one before, which is how a drag becomes a single step. Calls that affect the text's extent also
 * take a measure and refit the box around an anchor.
 */
#include <gtest/gtest.h>

#include "editing/note_style.h"

namespace pinwall {
namespace {

LineMeasure HalfEmPerByte(std::string_view line, float) { return {32.0f * static_cast<float>(line.size()), 1}; }

struct NoteStyle : ::testing::Test {
    Board board;
    UndoHistory history;
    Item* note = nullptr;
    void SetUp() override {
        note = board.Add(MakeNote("a line of some length", {100, 100}, 10));
        // Fits the box with the same measure the tests use, so later position checks start from a
        // settled size.
        ResizeNote(*note, HalfEmPerByte, NoteAnchor::TopLeft);
    }
};

TEST_F(NoteStyle, CardPresetsSetAReadableInkUnlessTheyAreSeeThrough) {
    const Rgba dark{0.09f, 0.09f, 0.10f, 1}, light{0.94f, 0.94f, 0.95f, 1};
    // The white card turns the text dark; the red one light.
    EXPECT_TRUE(SetNoteFill(board, history, note->id, kNoteFillPresets[6], true, true));
    EXPECT_EQ(note->ink, dark);
    EXPECT_TRUE(SetNoteFill(board, history, note->id, kNoteFillPresets[1], true, true));
    EXPECT_EQ(note->ink, light);
    // No colour leaves the ink alone, and so does a colour from the picker.
    note->ink = kNoteInkPresets[2];
    EXPECT_TRUE(SetNoteFill(board, history, note->id, kNoteFillPresets[7], true, true));
    EXPECT_EQ(note->ink, kNoteInkPresets[2]);
    EXPECT_EQ(note->fill.a, 0);
    // White as a preset would turn the ink dark; the false marks it as a picked colour, so the ink
    // stays.
    EXPECT_TRUE(SetNoteFill(board, history, note->id, {1, 1, 1, 1}, false, true));
    EXPECT_EQ(note->ink, kNoteInkPresets[2]);
    // Four fill calls, each with its last flag true, make four steps. The direct assignment to ink
    // above records nothing.
    EXPECT_EQ(history.undo.size(), 4u);
}

TEST_F(NoteStyle, TheSizeStaysInRangeAndOneDragIsOneStep) {
    const float x = note->x, y = note->y;
    EXPECT_TRUE(SetNoteFontSize(board, history, note->id, 5, HalfEmPerByte, true));
    EXPECT_TRUE(SetNoteFontSize(board, history, note->id, 0.1f, HalfEmPerByte, false));
    EXPECT_FLOAT_EQ(note->fontSize, 0.5f);
    // 0.2 is clamped to 0.5, the size the note already has, so this counts as no change.
    EXPECT_FALSE(SetNoteFontSize(board, history, note->id, 0.2f, HalfEmPerByte, false));
    EXPECT_EQ(history.undo.size(), 1u);
    EXPECT_TRUE(SetNoteFontSize(board, history, note->id, 1e9f, HalfEmPerByte, true));
    EXPECT_FLOAT_EQ(note->fontSize, 100000);
    // The size follows the text and the top-left corner stays.
    EXPECT_FLOAT_EQ(note->h, 100000 * 2.2f);
    EXPECT_FLOAT_EQ(note->x, x);
    EXPECT_FLOAT_EQ(note->y, y);
    const uint64_t id = note->id;  // undo puts fresh item records on the board
    Undo(history, board);
    // The first undo goes back to 0.5, the size before the third successful call; the second goes
    // back to 10, the size before the drag began.
    Undo(history, board);
    EXPECT_FLOAT_EQ(board.Find(id)->fontSize, 10);
}

TEST_F(NoteStyle, SmallerAndBiggerKeepTheTopLeftAndAFontChangeItsAnchor) {
    const float x = note->x, y = note->y;
    EXPECT_TRUE(ScaleNoteText(board, history, note->id, kNoteBigger, HalfEmPerByte));
    EXPECT_FLOAT_EQ(note->fontSize, 12);
    EXPECT_TRUE(ScaleNoteText(board, history, note->id, kNoteSmaller, HalfEmPerByte));
    // Scaling up and back down goes through float rounding, hence the tolerance.
    EXPECT_NEAR(note->fontSize, 10, 1e-4f);
    EXPECT_FLOAT_EQ(note->x, x);
    EXPECT_FLOAT_EQ(note->y, y);

    // A named font keeps the top-left corner; the board font again keeps the centre.
    const auto wide = [](std::string_view line, float) { return LineMeasure{64.0f * line.size(), 1}; };
    // This measure is twice as wide per byte, so the font change really resizes the box and a
    // wrong anchor would shift x.
    EXPECT_TRUE(SetNoteFont(board, history, note->id, "Georgia", wide));
    EXPECT_FLOAT_EQ(note->x, x);
    // Taken after the switch to the named font, because it is the wide box whose centre has to
    // survive the next change.
    const Vec2 centre = ItemCentre(*note);
    EXPECT_TRUE(SetNoteFont(board, history, note->id, "", HalfEmPerByte));
    EXPECT_FLOAT_EQ(ItemCentre(*note).x, centre.x);
    EXPECT_FLOAT_EQ(ItemCentre(*note).y, centre.y);
    EXPECT_FALSE(SetNoteFont(board, history, note->id, "", HalfEmPerByte));
}

TEST_F(NoteStyle, AlignmentCyclesAndTextColourIsOpaque) {
    EXPECT_EQ(NextNoteAlign(0), 1);
    EXPECT_EQ(NextNoteAlign(1), 2);
    EXPECT_EQ(NextNoteAlign(2), 0);
    EXPECT_EQ(NextNoteAlign(9), 0);  // stored values above 2 read as right
    EXPECT_TRUE(SetNoteAlign(board, history, note->id, 2));
    EXPECT_FALSE(SetNoteAlign(board, history, note->id, 2));
    EXPECT_TRUE(SetNoteInk(board, history, note->id, {0.2f, 0.4f, 0.6f, 0.3f}, true));
    EXPECT_EQ(note->ink, (Rgba{0.2f, 0.4f, 0.6f, 1}));
    // The repeated alignment was refused, so just the first alignment and the ink count; the ink's
    // alpha of 0.3 was raised to 1.
    EXPECT_EQ(history.undo.size(), 2u);
}

}  // namespace
}  // namespace pinwall
