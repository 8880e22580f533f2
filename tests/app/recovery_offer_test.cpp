// At start, the recovery copies a run that ended without saving left are offered in one dialog:
// Recover opens each in a tab of its own under its own name, Discard removes them, Later keeps
// them for the next start.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/app.h"
#include "platform/recovery_files.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

struct RecoveryOffer : ::testing::Test {
    test::TempDir state;
    std::string folder;
    ProcessIdentity gone;
    void SetUp() override {
        setenv("XDG_STATE_HOME", state.path.c_str(), 1);
        folder = RecoveryFolder();
        ASSERT_FALSE(folder.empty());
        const pid_t child = fork();
        if (child == 0) _exit(0);
        waitpid(child, nullptr, 0);
        gone = {child, ThisProcess().start};
        for (uint64_t tab : {1, 2}) {
            const std::string stem = folder + RecoveryStem(gone, tab);
            ASSERT_TRUE(test::WriteBytes(stem + ".wall", "board " + std::to_string(tab)));
            ASSERT_TRUE(test::WriteBytes(stem + ".txt", RecoveryInfoText({"/boards/b" + std::to_string(tab) + ".wall",
                                                                          "b" + std::to_string(tab) + ".wall", 1})));
        }
        // A copy of a process that still runs (this one) is never offered.
        ASSERT_TRUE(test::WriteBytes(folder + RecoveryStem(ThisProcess(), 99) + ".wall", "mine"));
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    DialogRequest Offer(App& app) {
        app.StartRecovery();
        app.OfferRecovery();
        EXPECT_EQ(app.dialogs.queue.size(), 1u);
        if (app.dialogs.queue.empty()) return {};
        DialogRequest d = std::move(app.dialogs.queue.front());
        app.dialogs.queue.pop_front();
        return d;
    }
};

TEST_F(RecoveryOffer, OneDialogOffersEveryLeftOverCopy) {
    App app;
    DialogRequest d = Offer(app);
    EXPECT_EQ(d.title, "Recover 2 boards that were not saved?");
    EXPECT_EQ(d.buttons, (std::vector<std::string>{"Recover", "Discard", "Later"}));
    EXPECT_NE(d.text.find("b1.wall, b2.wall"), std::string::npos) << d.text;

    d.onChosen(2);  // Later
    EXPECT_EQ(LeftOverRecoveryCopies(folder).size(), 2u);
    d.onChosen(1);  // Discard
    EXPECT_TRUE(LeftOverRecoveryCopies(folder).empty());
    EXPECT_TRUE(std::filesystem::exists(folder + RecoveryStem(ThisProcess(), 99) + ".wall"));
    App again;
    again.StartRecovery();
    again.OfferRecovery();
    EXPECT_TRUE(again.dialogs.queue.empty()) << "nothing left to offer";
}

TEST_F(RecoveryOffer, RecoverTakesEachCopyIntoATabOfItsOwnUnderItsName) {
    App app;
    Offer(app).onChosen(0);
    ASSERT_EQ(app.TabCount(), 2);
    EXPECT_EQ(app.TabAt(0).doc.title, "b1.wall");
    EXPECT_EQ(app.TabAt(1).doc.title, "b2.wall");
    // The copies are this process's now, named for the tabs they open in; none is left over. The
    // tabs are not unsaved until their boards have loaded: their copies stay meanwhile.
    EXPECT_TRUE(LeftOverRecoveryCopies(folder).empty());
    app.TickRecovery(1000);
    ASSERT_TRUE(app.recovery.WaitIdle(10000));
    for (int i = 0; i < 2; ++i) {
        const std::string stem = folder + RecoveryStem(ThisProcess(), app.TabAt(i).id);
        EXPECT_TRUE(std::filesystem::exists(stem + ".wall")) << i;
        const auto info = ParseRecoveryInfo(test::ReadBytes(stem + ".txt"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->path, "/boards/b" + std::to_string(i + 1) + ".wall");
    }
    // Each is loading as a board that keeps its original path and comes back unsaved.
    ASSERT_EQ(app.adoptions.size(), 2u);
    for (const auto& [batch, transfer] : app.adoptions) {
        EXPECT_TRUE(transfer.dirty);
        EXPECT_EQ(transfer.path.rfind("/boards/b", 0), 0u);
    }
}

}  // namespace
}  // namespace pinwall
