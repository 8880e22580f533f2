#include <gtest/gtest.h>

#include "editing/note_editing.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

// The wrap width is ignored and the line count is always 1, so note widths depend on byte counts
// alone.
LineMeasure HalfEmPerByte(std::string_view line, float) { return {32.0f * static_cast<float>(line.size()), 1}; }

// A board with a picture that was moved once (one older, unrelated undo step) and one redo step.
struct NoteEditing : ::testing::Test {
    Board board;
    UndoHistory history;
    Selection selection;
    NoteEditState edit;
    uint64_t picture = 0;

    // PushUndo stores the board before each move, so the snapshots hold x = 0 and x = 20. The undo
    // then consumes the second one, leaving 0 in the undo list and the state with x = 40 to redo.
    void SetUp() override {
        picture = board.Add(test::Box(ItemKind::Picture, 0, 0, 100, 80))->id;
        PushUndo(history, board);
        board.Find(picture)->x = 20;
        PushUndo(history, board);
        board.Find(picture)->x = 40;
        Undo(history, board);  // x back at 20, one step to redo
        ASSERT_EQ(history.undo.size(), 1u);
        ASSERT_EQ(history.redo.size(), 1u);
    }

    Item* Add() { return AddNote(board, history, selection, edit, {500, 300}, 30, HalfEmPerByte); }
    // Replaces the whole buffer, copies it into the note and closes the edit, the order a real
    // edit goes through. An edit must already be open, from Add() or BeginNoteEdit.
    NoteEditEnd Type(const std::string& text) {
        edit.buffer = text;
        TakeNoteBuffer(board, edit, HalfEmPerByte);
        return EndNoteEdit(board, history, selection, edit, HalfEmPerByte);
    }
    // The x the picture had in each undo step, oldest first.
    std::vector<float> UndoPictureXs() const {
        std::vector<float> xs;
        for (const Snapshot& s : history.undo)
            for (const Item& it : s.items)
                if (it.id == picture) xs.push_back(it.x);
        return xs;
    }
};

TEST_F(NoteEditing, ANewNoteIsCentredSelectedAndEditedAtOnce) {
    const Item* note = Add();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->kind, ItemKind::Note);
    EXPECT_EQ(note->name, "Note");
    EXPECT_EQ(note->text, "");
    EXPECT_FLOAT_EQ(note->w, 180);  // the minimum width, 6 × 30
    EXPECT_FLOAT_EQ(note->x + note->w * 0.5f, 500);
    EXPECT_FLOAT_EQ(note->y + note->h * 0.5f, 300);
    EXPECT_EQ(board.items.back()->id, note->id);
    EXPECT_EQ(selection, Selection{note->id});
    EXPECT_EQ(edit.noteId, note->id);
    EXPECT_TRUE(edit.focusRequest);
}

TEST_F(NoteEditing, ANewNoteAbandonedEmptyLeavesTheHistoryAsItWas) {
    // The second pass relies on the first having restored the history: a leftover step would show
    // up in its list of picture positions. Text of just spaces and line breaks counts as empty.
    for (const char* typed : {"", "  \n \n"}) {
        const uint64_t id = Add()->id;
        const NoteEditEnd end = Type(typed);
        EXPECT_TRUE(end.deleted) << typed;
        EXPECT_FALSE(end.changed) << typed;
        EXPECT_EQ(board.Find(id), nullptr);
        EXPECT_TRUE(selection.empty());
        EXPECT_FALSE(EditingNote(edit));
        // The older step is still there, and so is the step to redo.
        EXPECT_EQ(UndoPictureXs(), std::vector<float>{0});
        EXPECT_EQ(history.redo.size(), 1u);
    }
}

TEST_F(NoteEditing, ANewNoteWithTextIsOneStepToUndo) {
    const uint64_t id = Add()->id;
    const NoteEditEnd end = Type("a\n\n");
    EXPECT_TRUE(end.changed);
    EXPECT_FALSE(end.deleted);
    ASSERT_NE(board.Find(id), nullptr);
    EXPECT_EQ(board.Find(id)->text, "a");
    // The step before the note, and the older one.
    EXPECT_EQ(UndoPictureXs(), (std::vector<float>{0, 20}));
    // Keeping the note is a real change, so the old redo step no longer applies and is dropped.
    EXPECT_TRUE(history.redo.empty());
    Undo(history, board);
    EXPECT_EQ(board.Find(id), nullptr);
}

TEST_F(NoteEditing, LeavingWithoutAChangeLeavesTheHistoryAsItWas) {
    Item* note = board.Add(MakeNote("Shopping\nmilk", {10, 10}, 20));
    for (const char* typed : {"Shopping\nmilk", "Shopping\nmilk \n"}) {
        ASSERT_TRUE(BeginNoteEdit(board, history, edit, note->id));
        // The step recorded on opening makes two for now; closing without a change must remove it
        // and also bring the redo step back. The second input differs by trailing whitespace
        // alone, which trimming removes before the comparison.
        EXPECT_EQ(history.undo.size(), 2u);
        EXPECT_FALSE(Type(typed).changed) << typed;
        EXPECT_EQ(note->text, "Shopping\nmilk");
        EXPECT_EQ(UndoPictureXs(), std::vector<float>{0});
        EXPECT_EQ(history.redo.size(), 1u);
    }
}

TEST_F(NoteEditing, ChangedTextIsOneStepAndEmptyingANoteDeletesItUndoably) {
    Item* note = board.Add(MakeNote("old", {10, 10}, 20));
    // The id is kept because the note is deleted further down, after which the pointer must not be
    // used.
    const uint64_t id = note->id;
    ASSERT_TRUE(BeginNoteEdit(board, history, edit, id));
    EXPECT_TRUE(Type("new text").changed);
    EXPECT_EQ(note->text, "new text");
    EXPECT_EQ(history.undo.size(), 2u);

    ASSERT_TRUE(BeginNoteEdit(board, history, edit, id));
    const NoteEditEnd end = Type(" \n");
    EXPECT_TRUE(end.deleted);
    EXPECT_TRUE(end.changed);
    EXPECT_EQ(board.Find(id), nullptr);
    // The step recorded when the second edit opened holds the note with "new text", so a single
    // undo brings it back.
    Undo(history, board);
    ASSERT_NE(board.Find(id), nullptr);
    EXPECT_EQ(board.Find(id)->text, "new text");
}

TEST_F(NoteEditing, StepsRecordedByOthersDuringTheEditAreNotTakenBack) {
    Add();
    // Something else records a step while the note is open (a toolbar change, say).
    PushUndo(history, board);
    board.Find(picture)->x = 60;
    // The depth is taken after the foreign step. Abandoning the empty note would normally remove
    // the newest step, but here that one belongs to someone else, so the count must stay the same.
    const size_t depth = history.undo.size();
    Type("");
    EXPECT_EQ(history.undo.size(), depth);
}

TEST_F(NoteEditing, LiveTextResizesTheNoteAndKeepsItInPlace) {
    Item* note = board.Add(MakeNote("Hi", {0, 0}, 10));
    // Alignment 2 is right-aligned: the right edge stays put and the note grows to the left.
    note->align = 2;
    ResizeNote(*note, HalfEmPerByte, NoteAnchor::TopLeft);
    const float right = note->x + note->w;
    ASSERT_TRUE(BeginNoteEdit(board, history, edit, note->id));
    edit.buffer = "a line longer than the minimum";
    EXPECT_TRUE(TakeNoteBuffer(board, edit, HalfEmPerByte));
    // The buffer already matches the note's text, so a second call reports no change.
    EXPECT_FALSE(TakeNoteBuffer(board, edit, HalfEmPerByte));
    EXPECT_EQ(note->text, edit.buffer);
    // The minimum width is 6 × 10 = 60. The 30 bytes at half an em each need 150 before padding,
    // so the note has to grow.
    EXPECT_GT(note->w, 60);
    EXPECT_FLOAT_EQ(note->x + note->w, right);
    EXPECT_FLOAT_EQ(note->y, 0);
}

TEST(NoteTextTest, TrailingSpacesAndLineBreaksAreTrimmed) {
    const std::pair<const char*, const char*> cases[] = {{"a\n\n", "a"}, {"a  \n \n", "a"}, {"  a b", "  a b"},
                                                         {"\n\n", ""},   {"a\r\n", "a"},    {"", ""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(TrimNoteText(in), out) << in;
}

TEST(NoteEditTest, OnlyNotesCanBeEdited) {
    Board board;
    UndoHistory history;
    NoteEditState edit;
    const uint64_t picture = board.Add(test::Box(ItemKind::Picture))->id;
    EXPECT_FALSE(BeginNoteEdit(board, history, edit, picture));
    // No item has the id 999; an unknown id is refused like a picture, and neither leaves a step
    // behind.
    EXPECT_FALSE(BeginNoteEdit(board, history, edit, 999));
    EXPECT_TRUE(history.undo.empty());
    EXPECT_FALSE(EditingNote(edit));
}

}  // namespace
}  // namespace pinwall
