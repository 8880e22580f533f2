// The recovery folder: where it is, what its file names and texts say, and which copies were left
// by processes that no longer run.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <filesystem>

#include "platform/recovery_files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ScopedEnv;
using test::ScratchFolder;
using test::WriteText;

long GonePid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(RecoveryFolder, LivesUnderTheStateFolderAndIsMade) {
    ScratchFolder scratch;
    {
        ScopedEnv state("XDG_STATE_HOME", scratch / "state/");
        EXPECT_EQ(RecoveryFolder(), scratch / "state/Pinwall/recovery/");
        EXPECT_TRUE(std::filesystem::is_directory(scratch / "state/Pinwall/recovery"));
    }
    ScopedEnv noState("XDG_STATE_HOME", nullptr);
    ScopedEnv home("HOME", scratch / "home");
    EXPECT_EQ(RecoveryFolder(false), scratch / "home/.local/state/Pinwall/recovery/");
    EXPECT_FALSE(std::filesystem::exists(scratch / "home")) << "only made when asked";
    ScopedEnv relative("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(RecoveryFolder(false), scratch / "home/.local/state/Pinwall/recovery/") << "a relative one is ignored";
}

TEST(ProcessIdentity, TellsARunningProcessFromAGoneOneAndFromALaterOneWithTheSameId) {
    const ProcessIdentity self = ThisProcess();
    EXPECT_EQ(self.pid, getpid());
    EXPECT_GT(self.start, 0u);
    EXPECT_EQ(ProcessStartTime(getpid()), self.start);
    EXPECT_TRUE(StillRunning(self));
    EXPECT_FALSE(StillRunning({self.pid, self.start + 1})) << "the same id, started at another time";
    const long gone = GonePid();
    EXPECT_EQ(ProcessStartTime(gone), 0u);
    EXPECT_FALSE(StillRunning({gone, self.start}));
    EXPECT_FALSE(StillRunning({0, 0}));
}

TEST(RecoveryName, OnlyTheProgramsOwnNamesAreRead) {
    const auto name = ParseRecoveryName(RecoveryStem({1234, 5678}, 9) + ".wall");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->owner, (ProcessIdentity{1234, 5678}));
    EXPECT_EQ(name->tab, 9u);
    for (const char* other :
         {"1234-5678-9.txt", "1234-5678.wall", "a-5678-9.wall", "1234-5678-9x.wall", "-1-5678-9.wall", "0-5678-9.wall",
          "1234--9.wall", "1234-5678-9.wall.tmp.1.abcdef", "99999999999999999999999-1-1.wall", ".wall"})
        EXPECT_FALSE(ParseRecoveryName(other)) << other;
}

TEST(RecoveryInfo, SaysWhereTheBoardLivesItsTitleAndWhen) {
    const RecoveryInfo info{"/home/me/boards/board.wall", "board.wall", 1700000000};
    const std::string text = RecoveryInfoText(info);
    EXPECT_EQ(text, "PWALL-RECOVERY\n/home/me/boards/board.wall\nboard.wall\n1700000000\n");
    const auto back = ParseRecoveryInfo(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, info.path);
    EXPECT_EQ(back->title, info.title);
    EXPECT_EQ(back->time, info.time);

    // A path with a line break cannot be kept on its line: the board comes back as never saved.
    const auto odd = ParseRecoveryInfo(RecoveryInfoText({"/tmp/a\nb.wall", "two\nlines", 5}));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->path, "");
    EXPECT_EQ(odd->title, "two lines");

    for (const char* bad : {"", "PWALL-RECOVERY\n/a\nb\n", "PWALL-TAB\n/a\nb\n1\n", "PWALL-RECOVERY\n/a\nb\nsoon\n",
                            "PWALL-RECOVERY\n/a\nb\n-\n"})
        EXPECT_FALSE(ParseRecoveryInfo(bad)) << bad;
    EXPECT_FALSE(ParseRecoveryInfo("PWALL-RECOVERY\n" + std::string(kMaxRecoveryInfoText, 'x') + "\nb\n1\n"));
}

TEST(RecoveryCopies, LeftOverOnesAreThoseOfProcessesThatNoLongerRun) {
    ScratchFolder scratch;
    const ProcessIdentity self = ThisProcess();
    const ProcessIdentity gone{GonePid(), self.start};
    const ProcessIdentity reused{self.pid, self.start + 7};  // this id, but another process
    const std::string folder = scratch.path;
    WriteText(folder + RecoveryStem(self, 1) + ".wall", "mine");
    WriteText(folder + RecoveryStem(self, 1) + ".txt", RecoveryInfoText({"/b/mine.wall", "mine.wall", 1}));
    WriteText(folder + RecoveryStem(gone, 2) + ".wall", "gone");
    WriteText(folder + RecoveryStem(gone, 2) + ".txt", RecoveryInfoText({"/b/lost.wall", "lost.wall", 2}));
    WriteText(folder + RecoveryStem(reused, 3) + ".wall", "reused");  // its text is missing
    WriteText(folder + "notes.wall", "not a copy");
    WriteText(folder + RecoveryStem(gone, 4) + ".wall.tmp." + std::to_string(gone.pid) + ".abcdef", "half");
    std::filesystem::create_directory(folder + RecoveryStem(gone, 5) + ".wall");

    const std::vector<RecoveryCopy> all = ListRecoveryCopies(folder);
    ASSERT_EQ(all.size(), 3u);
    const std::vector<RecoveryCopy> left = LeftOverRecoveryCopies(folder);
    ASSERT_EQ(left.size(), 2u);
    const RecoveryCopy& lost = left[0].name.tab == 2 ? left[0] : left[1];
    const RecoveryCopy& other = left[0].name.tab == 2 ? left[1] : left[0];
    EXPECT_EQ(lost.name.owner, gone);
    EXPECT_EQ(lost.board, folder + RecoveryStem(gone, 2) + ".wall");
    EXPECT_EQ(lost.info, folder + RecoveryStem(gone, 2) + ".txt");
    EXPECT_EQ(lost.about.path, "/b/lost.wall");
    EXPECT_EQ(lost.about.title, "lost.wall");
    EXPECT_EQ(other.name.owner, reused);
    EXPECT_EQ(other.about.path, "") << "no text: the defaults";

    DeleteRecoveryCopy(folder, RecoveryStem(gone, 2));
    EXPECT_FALSE(std::filesystem::exists(lost.board));
    EXPECT_FALSE(std::filesystem::exists(lost.info));
    EXPECT_EQ(LeftOverRecoveryCopies(folder).size(), 1u);
}

// Copies left over beyond the bound go oldest first; this process's own copies are never counted.
TEST(RecoveryCopies, LeftOverOnesAreKeptWithinBoundsOldestGoingFirst) {
    ScratchFolder scratch;
    const ProcessIdentity self = ThisProcess();
    const ProcessIdentity gone{GonePid(), self.start};
    const std::string folder = scratch.path;
    WriteText(folder + RecoveryStem(self, 1) + ".wall", "mine");
    WriteText(folder + RecoveryStem(self, 1) + ".txt", RecoveryInfoText({"/b/mine.wall", "mine.wall", 1}));
    for (uint64_t tab = 10; tab < 16; ++tab) {
        WriteText(folder + RecoveryStem(gone, tab) + ".wall", "board");
        WriteText(folder + RecoveryStem(gone, tab) + ".txt",
                  RecoveryInfoText({"/b/" + std::to_string(tab) + ".wall", "t", static_cast<int64_t>(1000 + tab)}));
    }
    EXPECT_EQ(PruneLeftOverRecoveryCopies(folder, 10), 0u);
    EXPECT_EQ(PruneLeftOverRecoveryCopies(folder, 4), 2u);
    std::vector<uint64_t> kept;
    for (const RecoveryCopy& c : LeftOverRecoveryCopies(folder)) kept.push_back(c.name.tab);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<uint64_t>{12, 13, 14, 15})) << "the newest stay";
    EXPECT_TRUE(std::filesystem::exists(folder + RecoveryStem(self, 1) + ".wall")) << "a running program's copy stays";
    EXPECT_FALSE(std::filesystem::exists(folder + RecoveryStem(gone, 10) + ".txt"));
}

}  // namespace
}  // namespace pinwall
