#include "editing/move_glide.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(MoveGlide, EasesOutToTheTargetAndEnds) {
    Board board;
    Item box;
    box.kind = ItemKind::Note;
    box.w = box.h = 10;
    const uint64_t id = board.Add(box)->id;
    MoveGlides glides;
    StartGlide(glides, *board.Find(id), {100, -40});
    AdvanceGlides(glides, board, 0);
    EXPECT_FLOAT_EQ(board.Find(id)->x, 0) << "nothing moves before time passes";
    // Halfway in time is seven eighths of the way: 1 − 0.5³.
    AdvanceGlides(glides, board, kGlideSeconds / 2);
    EXPECT_NEAR(board.Find(id)->x, 87.5f, 1e-3);
    EXPECT_NEAR(board.Find(id)->y, -35.0f, 1e-3);
    ASSERT_EQ(glides.size(), 1u);
    AdvanceGlides(glides, board, 1.0f);  // a long frame lands exactly, never overshoots
    EXPECT_FLOAT_EQ(board.Find(id)->x, 100);
    EXPECT_FLOAT_EQ(board.Find(id)->y, -40);
    EXPECT_TRUE(glides.empty());
}

TEST(MoveGlide, RetargetingDeletedItemsAndFinishing) {
    Board board;
    Item box;
    box.kind = ItemKind::Note;
    const uint64_t a = board.Add(box)->id, b = board.Add(box)->id;
    MoveGlides glides;
    StartGlide(glides, *board.Find(a), {100, 0});
    AdvanceGlides(glides, board, kGlideSeconds / 2);
    // A new target starts from where the item is now, with one glide per item.
    StartGlide(glides, *board.Find(a), {0, 0});
    ASSERT_EQ(glides.size(), 1u);
    EXPECT_NEAR(glides[0].from.x, 87.5f, 1e-3);
    StartGlide(glides, *board.Find(b), {50, 50});
    board.Erase(b);
    AdvanceGlides(glides, board, 0.01f);
    EXPECT_EQ(glides.size(), 1u) << "the deleted item's glide ends";
    FinishGlides(glides, board);
    EXPECT_FLOAT_EQ(board.Find(a)->x, 0);
    EXPECT_TRUE(glides.empty());
}

}  // namespace
}  // namespace pinwall
