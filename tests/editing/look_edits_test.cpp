#include "editing/look_edits.h"

#include <gtest/gtest.h>

#include <limits>

#include "editing/grouping.h"

namespace pinwall {
namespace {

struct Looks : ::testing::Test {
    Board board;
    UndoHistory history;
    uint64_t picture = 0, model = 0, note = 0, group = 0, member = 0;
    void SetUp() override {
        Item p;
        p.kind = ItemKind::Picture;
        p.w = p.h = 100;
        picture = board.Add(p)->id;
        Item m;
        m.kind = ItemKind::Model;
        m.w = m.h = 100;
        model = board.Add(m)->id;
        note = board.Add(MakeNote("hi", {0, 0}, 18))->id;
        p.x = 500;
        member = board.Add(p)->id;
        Selection s{member};
        GroupColours colours;
        group = GroupSelection(board, history, s, colours);
        history = UndoHistory{};
    }
    Item& At(uint64_t id) { return *board.Find(id); }
};

TEST_F(Looks, OpacityIsOneUndoStepOverTheSelectionAndAGroupStandsForItsMembers) {
    ASSERT_NE(group, 0u);
    ASSERT_TRUE(SetSelectionOpacity(board, history, {picture, note, group}, 0.3f));
    EXPECT_FLOAT_EQ(At(picture).opacity, 0.3f);
    EXPECT_FLOAT_EQ(At(note).opacity, 0.3f);
    EXPECT_FLOAT_EQ(At(member).opacity, 0.3f) << "the group's picture";
    EXPECT_FLOAT_EQ(At(group).opacity, 1.0f) << "the group's card keeps its own";
    EXPECT_FLOAT_EQ(At(model).opacity, 1.0f) << "not selected";
    EXPECT_EQ(history.undo.size(), 1u);

    // The same value again takes no step; out-of-range values are clamped, NaN is refused.
    EXPECT_FALSE(SetSelectionOpacity(board, history, {picture, note, group}, 0.3f));
    EXPECT_EQ(history.undo.size(), 1u);
    EXPECT_TRUE(SetSelectionOpacity(board, history, {picture}, 7.0f));
    EXPECT_FLOAT_EQ(At(picture).opacity, 1.0f);
    EXPECT_FALSE(SetSelectionOpacity(board, history, {picture}, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FLOAT_EQ(At(picture).opacity, 1.0f);
    EXPECT_EQ(history.undo.size(), 2u);

    // A slider drag: its step first, then any number of changes without more steps.
    PushUndo(history, board);
    for (float v : {0.9f, 0.6f, 0.45f}) EXPECT_TRUE(ApplyOpacity(board, {model}, v));
    EXPECT_EQ(history.undo.size(), 3u);
    EXPECT_FLOAT_EQ(At(model).opacity, 0.45f);
    Undo(history, board);
    EXPECT_FLOAT_EQ(At(model).opacity, 1.0f) << "the whole drag undone at once";
}

TEST_F(Looks, GreyscaleSwitchesPicturesVideosAndModelsTogetherAsOneStep) {
    EXPECT_FALSE(ToggleItemGreyscale(board, history, {note})) << "a note has no grey view";
    EXPECT_TRUE(history.undo.empty());
    At(model).greyscale = true;
    // The first of them decides: the picture is off, so both go on.
    ASSERT_TRUE(ToggleItemGreyscale(board, history, {picture, note, model}));
    EXPECT_TRUE(At(picture).greyscale);
    EXPECT_TRUE(At(model).greyscale);
    EXPECT_FALSE(At(note).greyscale);
    ASSERT_TRUE(ToggleItemGreyscale(board, history, {model, picture}));
    EXPECT_FALSE(At(picture).greyscale || At(model).greyscale);
    EXPECT_EQ(history.undo.size(), 2u);
    Undo(history, board);
    EXPECT_TRUE(At(picture).greyscale && At(model).greyscale);
}

}  // namespace
}  // namespace pinwall
