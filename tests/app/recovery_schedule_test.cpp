// When the App writes a board's recovery copy: a few seconds after the changes stop, at most
// every 30 s while they go on, never again for a board that did not change, and never for a
// saved one, whose copy goes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/app.h"
#include "platform/recovery_files.h"
#include "support/item_fixtures.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

struct RecoverySchedule : ::testing::Test {
    test::TempDir state;
    App app;
    std::string copy;
    void SetUp() override {
        setenv("XDG_STATE_HOME", state.path.c_str(), 1);
        app.StartRecovery();
        ASSERT_TRUE(app.recovery.thread.joinable());
        copy = app.recovery.folder + RecoveryStem(ThisProcess(), app.Active().id) + ".wall";
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    // A change at a given time (the App's clock is not running here, so MarkChanged sees 0).
    void ChangeAt(double t) {
        app.Active().board.Add(test::Box(ItemKind::Note, float(app.Active().board.items.size()) * 20));
        app.MarkChanged();
        app.Active().doc.changedAt = t;
        if (app.Active().doc.uncopiedSince == 0) app.Active().doc.uncopiedSince = t;
    }
    // The edit counter of the copy on disk after a tick at t; UINT64_MAX when there is none.
    uint64_t TickAt(double t) {
        app.TickRecovery(t);
        EXPECT_TRUE(app.recovery.WaitIdle(10000));
        return app.recovery.WrittenEdits(app.Active().id);
    }
};

TEST_F(RecoverySchedule, ACopyComesAfterAQuietPauseOrEvery30SecondsAndGoesWithTheSave) {
    ChangeAt(10);
    EXPECT_EQ(TickAt(12), UINT64_MAX) << "still within the quiet time";
    EXPECT_EQ(TickAt(13.1), app.Active().doc.editCounter);
    EXPECT_TRUE(std::filesystem::exists(copy));
    const auto written = std::filesystem::last_write_time(copy);
    EXPECT_EQ(TickAt(100), app.Active().doc.editCounter);
    EXPECT_EQ(std::filesystem::last_write_time(copy), written) << "an unchanged board is not written again";

    // Changes every second from 200 on: no quiet pause, yet a copy 30 s after the first of them.
    const uint64_t before = app.Active().doc.editCounter;
    app.Active().doc.uncopiedSince = -1;
    for (int t = 200; t <= 231; ++t) {
        ChangeAt(t);
        const uint64_t copied = TickAt(t + 0.5);
        if (t + 0.5 - 200 < 30)
            EXPECT_EQ(copied, before) << "at " << t;
        else
            EXPECT_GT(copied, before) << "at " << t;
    }

    // Saved: the copy has nothing left to keep.
    app.Active().doc.dirty = false;
    EXPECT_EQ(TickAt(300), UINT64_MAX);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(ListRecoveryCopies(app.recovery.folder).empty());
}

TEST_F(RecoverySchedule, TurnedOffNoCopyIsKeptAndAClosedBoardsCopyGoes) {
    ChangeAt(0);
    EXPECT_NE(TickAt(5), UINT64_MAX);
    app.settings.recoveryCopies = false;
    EXPECT_EQ(TickAt(6), UINT64_MAX);
    EXPECT_FALSE(std::filesystem::exists(copy));
    ChangeAt(7);
    EXPECT_EQ(TickAt(20), UINT64_MAX);

    app.settings.recoveryCopies = true;
    EXPECT_NE(TickAt(21), UINT64_MAX);
    app.NewTab();
    app.CloseTab(0, true);  // "Don't save"
    app.TickRecovery(22);
    ASSERT_TRUE(app.recovery.WaitIdle(10000));
    EXPECT_FALSE(std::filesystem::exists(copy));
}

}  // namespace
}  // namespace pinwall
