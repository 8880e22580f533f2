/*
 * Runs view commands and lock toggles on a board holding two models and a note. The fixture
 * rebuilds the board for each test and keeps ids, and At() looks an item up again on each use.
 * View commands change the item directly and take no undo step, while a lock toggle records one,
 * which is why just the toggle is given the history.
 */
#include "editing/model_view_commands.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

struct ModelViews : ::testing::Test {
    Board board;
    UndoHistory history;
    uint64_t a = 0, b = 0, note = 0;
    void SetUp() override {
        Item m;
        m.kind = ItemKind::Model;
        m.w = m.h = 100;
        a = board.Add(m)->id;
        b = board.Add(m)->id;
        note = board.Add(MakeNote("hi", {0, 0}, 18))->id;
    }
    Item& At(uint64_t id) { return *board.Find(id); }
};

TEST_F(ModelViews, CommandsActOnEverySelectedModelAndTakeNoUndoStep) {
    const Selection both{a, b, note};
    EXPECT_TRUE(ApplyModelView(board, both, ModelViewCommand::Normals));
    EXPECT_EQ(At(a).shading, 2);
    EXPECT_EQ(At(b).shading, 2);
    EXPECT_TRUE(ApplyModelView(board, both, ModelViewCommand::Wireframe));
    EXPECT_TRUE(At(a).wireframe && At(b).wireframe);
    EXPECT_TRUE(ApplyModelView(board, {a}, ModelViewCommand::Turntable));
    EXPECT_TRUE(At(a).turntable);
    EXPECT_FALSE(At(b).turntable);
    EXPECT_TRUE(history.undo.empty());
    EXPECT_FALSE(ApplyModelView(board, {note}, ModelViewCommand::Clay)) << "no model selected";
}

TEST_F(ModelViews, ResetSkipsLockedModelsAndLockingStopsTheTurntable) {
    At(a).yaw = At(b).yaw = 2;
    At(b).turntable = true;
    // Locking b is what clears the turntable set a line earlier, and it makes the single step
    // counted below.
    ASSERT_TRUE(ToggleModelViewLock(board, history, {b}));
    EXPECT_TRUE(At(b).viewLocked);
    EXPECT_FALSE(At(b).turntable);
    EXPECT_EQ(history.undo.size(), 1u);
    EXPECT_TRUE(ApplyModelView(board, {a, b}, ModelViewCommand::Reset));
    EXPECT_FLOAT_EQ(At(a).yaw, 0.6f);
    EXPECT_FLOAT_EQ(At(b).yaw, 2) << "a locked view keeps its camera";
    EXPECT_FALSE(ApplyModelView(board, {b}, ModelViewCommand::Reset));
    // Mixed locks follow the first selected model; undo brings the lock back off.
    ASSERT_TRUE(ToggleModelViewLock(board, history, {b, a}));
    // b leads the selection and is locked, so both models become unlocked; following a would have
    // locked both.
    EXPECT_FALSE(At(a).viewLocked);
    EXPECT_FALSE(At(b).viewLocked);
    Undo(history, board);
    // One undo returns to just before the second toggle, when b still held its first lock.
    EXPECT_TRUE(board.Find(b)->viewLocked);
    EXPECT_FALSE(ToggleModelViewLock(board, history, {note}));
}

}  // namespace
}  // namespace pinwall
