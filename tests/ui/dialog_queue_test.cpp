/*
 * Pins down how a dialog's labels and its preferred button settle the drawing order and the
 * keyboard answers. Results are indices into the request's button list, not positions on screen.
 */
#include "ui/dialog_queue.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(DialogQueue, SavePromptOrderAndKeys) {
    DialogRequest d{"Save changes?", "", {"Save", "Don't save", "Cancel"}, 0, nullptr};
    EXPECT_EQ(DialogButtonOrder(d), (std::vector<int>{1, 2, 0}));  // Don't save, Cancel, Save
    EXPECT_EQ(DialogEscapeChoice(d), 2);
    EXPECT_EQ(DialogDontChoice(d), 1);
}

TEST(DialogQueue, WithoutCancelEscapeAnswersMinusOne) {
    DialogRequest d{"Replace?", "", {"Replace", "Keep both", "Keep"}, 2, nullptr};
    EXPECT_EQ(DialogButtonOrder(d), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(DialogEscapeChoice(d), -1);
    EXPECT_EQ(DialogDontChoice(d), -1);
    DialogRequest two{"t", "", {"Cancel", "Cancel"}, 0, nullptr};
    // Of two buttons labelled Cancel, the later one answers Escape.
    EXPECT_EQ(DialogEscapeChoice(two), 1);
}

}  // namespace
}  // namespace pinwall
