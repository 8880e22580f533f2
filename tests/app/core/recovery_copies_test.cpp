// The background writer of recovery copies: the newest request of each tab is written as a board
// file with its text beside it; a removed tab's copy goes and does not come back.
#include "app/core/recovery_copies.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/board_file.h"
#include "platform/files.h"
#include "platform/scratch_folder.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

RecoveryRequest Request(uint64_t tab, uint64_t edits, int notes) {
    RecoveryRequest r;
    r.tab = tab;
    r.edits = edits;
    for (int i = 0; i < notes; ++i) {
        Item note = test::Box(ItemKind::Note, float(i * 20));
        note.text = "note " + std::to_string(i);
        r.items.push_back(note);
    }
    r.camera.x = 12;
    r.info = {"/boards/b" + std::to_string(tab) + ".wall", "b" + std::to_string(tab) + ".wall", 42};
    return r;
}

BoardLoad Read(const std::string& path) {
    BoardLoad load;
    std::string message;
    const FileBytes bytes = ReadWholeFile(path);
    if (bytes.ok) ParseBoard(bytes.bytes, load, message);
    return load;
}

TEST(RecoveryWriter, WritesTheNewestCopyOfEachTabAndRemovesWhatIsGivenUp) {
    test::ScratchFolder scratch;
    const ProcessIdentity owner = ThisProcess();
    RecoveryWriter writer;
    writer.Start(scratch.path, owner);
    writer.Queue(Request(1, 5, 2));
    writer.Queue(Request(2, 3, 1));
    writer.Queue(Request(1, 6, 3));
    ASSERT_TRUE(writer.WaitIdle(10000));

    const std::string one = scratch.path + RecoveryStem(owner, 1);
    const BoardLoad board = Read(one + ".wall");
    ASSERT_FALSE(board.items.empty());
    EXPECT_GE(board.items.size(), 2u);
    EXPECT_EQ(board.items[0].text, "note 0");
    EXPECT_EQ(board.camera.x, 12);
    EXPECT_EQ(writer.WrittenEdits(2), 3u);
    const auto info = ParseRecoveryInfo(test::ReadText(one + ".txt"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->path, "/boards/b1.wall");
    // The newest request wins, whether or not the older one was written first.
    EXPECT_EQ(writer.WrittenEdits(1), 6u);
    EXPECT_EQ(Read(one + ".wall").items.size(), 3u);

    writer.Remove(1);
    ASSERT_TRUE(writer.WaitIdle(10000));
    EXPECT_FALSE(std::filesystem::exists(one + ".wall"));
    EXPECT_FALSE(std::filesystem::exists(one + ".txt"));
    EXPECT_EQ(writer.WrittenEdits(1), UINT64_MAX);

    // Written at once on this thread, for the end of the program.
    writer.WriteNow({Request(3, 9, 4)});
    EXPECT_EQ(Read(scratch.path + RecoveryStem(owner, 3) + ".wall").items.size(), 4u);
    EXPECT_EQ(writer.WrittenEdits(3), 9u);
    writer.Stop();
    EXPECT_EQ(ListRecoveryCopies(scratch.path).size(), 2u) << "tabs 2 and 3";
}

TEST(RecoveryWriter, AFailedWriteIsReportedOnce) {
    test::ScratchFolder scratch;
    RecoveryWriter writer;
    writer.Start(scratch / "missing/", ThisProcess());
    writer.Queue(Request(1, 1, 1));
    ASSERT_TRUE(writer.WaitIdle(10000));
    EXPECT_EQ(writer.TakeError(), ENOENT);
    EXPECT_EQ(writer.TakeError(), 0);
    EXPECT_EQ(writer.WrittenEdits(1), UINT64_MAX);
}

}  // namespace
}  // namespace pinwall
