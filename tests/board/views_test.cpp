/*
 * Checks saving, recalling, deleting and undoing a board's stored views. Each test starts from a
 * fresh board with two views and a camera that matches neither. Slots passed in and returned count
 * from 0, while names, messages and shortcuts count from 1.
 */
#include <gtest/gtest.h>

#include "board/undo.h"
#include "board/views.h"

namespace pinwall {
namespace {

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        board.views = {{"Overview", 0, 0, 0.5f}, {"Detail", 40, 60, 4}};
        // These values are exact in a float, so the tests can compare them with EXPECT_EQ.
        board.camera.x = 123;
        board.camera.y = -45;
        board.camera.zoom = 2.5f;
    }
    Board board;
};

TEST_F(ViewsTest, SavingPastTheLastViewAppendsTheNextNumber) {
    const SaveViewResult r = SaveView(board, 4);
    EXPECT_EQ(r.slot, 2);
    EXPECT_EQ(r.message, "Saved view 3  (Ctrl+3)");
    // Asserted, since indexing views[2] below would run past the end of a shorter vector.
    ASSERT_EQ(board.views.size(), 3u);
    EXPECT_EQ(board.views[2].name, "View 3");
    EXPECT_EQ(board.views[2].x, 123.0f);
    EXPECT_EQ(board.views[2].y, -45.0f);
    EXPECT_EQ(board.views[2].zoom, 2.5f);
    // Slot -1 appends too: three views exist by now, so this one becomes view 4.
    EXPECT_EQ(SaveView(board, -1).message, "Saved view 4  (Ctrl+4)");
    EXPECT_EQ(board.views[3].name, "View 4");
}

TEST_F(ViewsTest, SavingIntoASlotKeepsItsName) {
    const SaveViewResult r = SaveView(board, 1);
    EXPECT_EQ(r.slot, 1);
    EXPECT_EQ(r.message, "Saved view 2  (Ctrl+2)");
    ASSERT_EQ(board.views.size(), 2u);
    EXPECT_EQ(board.views[1].name, "Detail");
    EXPECT_EQ(board.views[1].x, 123.0f);
    EXPECT_EQ(board.views[1].zoom, 2.5f);
    EXPECT_EQ(board.views[0].x, 0.0f);
}

TEST_F(ViewsTest, OnlyTheFirstNineSlotsHaveAShortcutHint) {
    while (board.views.size() < 8) SaveView(board, -1);
    EXPECT_EQ(SaveView(board, -1).message, "Saved view 9  (Ctrl+9)");
    EXPECT_EQ(SaveView(board, -1).message, "Saved view 10");
    EXPECT_EQ(board.views.back().name, "View 10");
    // Ten views exist, so slot 9 is the last one and is overwritten, not appended.
    EXPECT_EQ(SaveView(board, 9).message, "Saved view 10");
}

TEST_F(ViewsTest, GoingToAMissingViewGivesTheHint) {
    const auto view = GoToViewTarget(board, 1);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->x, 40.0f);
    EXPECT_EQ(view->zoom, 4.0f);
    EXPECT_FALSE(GoToViewTarget(board, 4).has_value());
    EXPECT_FALSE(GoToViewTarget(board, -1).has_value());
    // Slot 4 is reported as view 5. The space after \x94 ends the hex escape, which would
    // otherwise take in the C of Ctrl.
    EXPECT_EQ(NoViewMessage(4), "No view 5 yet \xE2\x80\x94 Ctrl+Shift+5 saves one");
}

TEST_F(ViewsTest, DeletingMovesLaterViewsUp) {
    // Slot 2 is one past the end. The size of 1 below also shows that the two refused calls
    // removed nothing.
    EXPECT_FALSE(DeleteView(board, 2));
    EXPECT_FALSE(DeleteView(board, -1));
    EXPECT_TRUE(DeleteView(board, 0));
    ASSERT_EQ(board.views.size(), 1u);
    EXPECT_EQ(board.views[0].name, "Detail");
}

TEST_F(ViewsTest, UndoAfterSavingAViewTakesItAway) {
    UndoHistory history;
    // Pushed before the save, so that undo returns to the two-view state.
    PushUndo(history, board);
    SaveView(board, -1);
    ASSERT_EQ(board.views.size(), 3u);
    EXPECT_TRUE(Undo(history, board).changed);
    ASSERT_EQ(board.views.size(), 2u);
    EXPECT_EQ(board.views[1].name, "Detail");
    // The camera is not part of the history.
    EXPECT_EQ(board.camera.x, 123.0f);
}

}  // namespace
}  // namespace pinwall
