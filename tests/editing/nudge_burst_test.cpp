/*
 * Checks that close arrow-key nudges share one undo step. NudgeStartsUndoStep decides, from what
 * the NudgeBurst remembers, whether a nudge opens a new burst, and the caller saves the board only
 * then. The first test feeds in bare times and selections, the second moves a real item and undoes
 * it.
 */
#include <gtest/gtest.h>

#include "board/undo.h"
#include "editing/nudge_burst.h"

namespace pinwall {
namespace {

TEST(NudgeBurstTest, OnlyANewBurstStartsAnUndoStep) {
    NudgeBurst burst;
    const std::vector<uint64_t> ab{3, 7}, c{9};
    struct Step {
        double time;
        std::vector<uint64_t> selection;
        bool starts;
        const char* why;
    };
    // The rows share one burst, so their order matters. The pause counts from the previous nudge:
    // 11.10 continues although 1.1 s have passed since the first.
    const Step steps[] = {
        {10.00, ab, true, "first nudge"},
        {10.50, ab, false, "key repeat"},
        {11.10, ab, false, "0.6 s later"},
        {11.75, ab, true, "pause"},
        {11.80, {7, 3}, false, "same selection in another order"},
        {11.85, c, true, "other selection"},
        {11.90, c, false, "repeat"},
        {5.00, c, true, "clock went back"},
    };
    for (const Step& s : steps) EXPECT_EQ(NudgeStartsUndoStep(burst, s.time, s.selection), s.starts) << s.why;

    EndNudgeBurst(burst);  // another edit in between
    EXPECT_TRUE(NudgeStartsUndoStep(burst, 5.01, c));
    EXPECT_FALSE(NudgeStartsUndoStep(burst, 5.02, c));
}

TEST(NudgeBurstTest, HeldArrowKeyIsUndoneInOneStep) {
    Board board;
    Item note;
    note.kind = ItemKind::Note;
    const uint64_t id = board.Add(note)->id;
    UndoHistory history;
    NudgeBurst burst;
    auto nudge = [&](double now) {
        // The push must precede the move, so that undo returns to the old position.
        if (NudgeStartsUndoStep(burst, now, {id})) PushUndo(history, board);
        board.Find(id)->x += 1;
    };
    // Initial repeat delay, then 30 repeats a second.
    nudge(0.0);
    // The last repeat comes at 0.5 + 39/30 = 1.8 s, leaving 1.2 s before the next press.
    for (int i = 0; i < 40; ++i) nudge(0.5 + i / 30.0);
    EXPECT_EQ(board.Find(id)->x, 41.0f);
    EXPECT_EQ(history.undo.size(), 1u);
    // A second press after a pause is its own step.
    nudge(3.0);
    EXPECT_EQ(history.undo.size(), 2u);
    ASSERT_TRUE(Undo(history, board).changed);
    EXPECT_EQ(board.Find(id)->x, 41.0f);
    ASSERT_TRUE(Undo(history, board).changed);
    EXPECT_EQ(board.Find(id)->x, 0.0f);
}

}  // namespace
}  // namespace pinwall
