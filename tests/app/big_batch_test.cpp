// Adding thousands of files at once asks first; the answer decides whether they are queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/load_results.h"
#include "import/big_batch.h"

namespace pinwall {
namespace {

std::vector<std::string> Paths(size_t n) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < n; ++i) paths.push_back("/pictures/p" + std::to_string(i) + ".png");
    return paths;
}

TEST(BigBatch, TheQuestionCountsTheFilesInGroupsOfThree) {
    EXPECT_EQ(AddFilesQuestion(10000), "Add 10,000 files to the board?");
    EXPECT_EQ(AddFilesQuestion(2001), "Add 2,001 files to the board?");
    EXPECT_EQ(AddFilesQuestion(1234567), "Add 1,234,567 files to the board?");
    EXPECT_EQ(AddFilesQuestion(999), "Add 999 files to the board?");
    EXPECT_EQ(AddFilesQuestion(1), "Add 1 file to the board?");
}

TEST(BigBatch, ThousandsOfDroppedFilesAreQueuedOnlyOnceTheUserSaysAdd) {
    for (const int answer : {0, 1}) {  // "Add", "Cancel"
        App app;
        app.QueueFiles(Paths(10000), {100, 100}, true);
        EXPECT_EQ(app.load.loader.pending.load(), 0) << "nothing loads before the answer";
        ASSERT_EQ(app.dialogs.queue.size(), 1u);
        const DialogRequest& asked = app.dialogs.queue.front();
        EXPECT_EQ(asked.title, "Add 10,000 files to the board?");
        EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Add", "Cancel"}));
        const auto chosen = asked.onChosen;
        app.dialogs.queue.pop_front();
        chosen(answer);
        EXPECT_EQ(app.load.loader.pending.load(), answer == 0 ? 10000 : 0);
    }
    // Up to the threshold nothing is asked.
    App app;
    app.QueueFiles(Paths(kAskBeforeAddingFilesAbove), {100, 100}, true);
    EXPECT_TRUE(app.dialogs.queue.empty());
    EXPECT_EQ(app.load.loader.pending.load(), int32_t(kAskBeforeAddingFilesAbove));
}

}  // namespace
}  // namespace pinwall
