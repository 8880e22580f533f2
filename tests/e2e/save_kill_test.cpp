// A program killed at every moment of a big save, twenty times over: the board on disk is always
// whole (the old one or the new one), and the next save clears away the temporary files the killed
// saves left beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

struct SaveKill : E2eRun {
    std::string board;

    int Leftovers() const {
        int n = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(home.path, ec))
            if (entry.path().filename().string().rfind("big.wall.tmp.", 0) == 0) ++n;
        return n;
    }
    size_t ItemsOnDisk() const {
        BoardLoad load;
        std::string message;
        const FileBytes bytes = ReadWholeFile(board);
        return bytes.ok && ParseBoard(bytes.bytes, load, message) ? load.items.size() : 0;
    }
};

TEST_F(SaveKill, KillsDuringBigSavesNeverDamageTheBoardAndTheNextSaveClearsTheirLeftovers) {
    board = home / "big.wall";
    // Pictures of noise do not shrink: the board is some 14 MB, so that a save takes a while, and
    // they are few pixels enough to open quickly.
    std::vector<std::string> made = {"--shot", home / "made.png", "--save", board};
    for (const char* name : {"n1.png", "n2.png", "n3.png", "n4.png"}) {
        ASSERT_EQ(
            RunProgram("/usr/bin/convert", {"-size", "1300x1300", "xc:gray", "+noise", "Random", home / name}).exitCode,
            0);
        made.push_back(home / name);
    }
    ASSERT_EQ(Pinwall(made).exitCode, 0);
    ASSERT_GT(std::filesystem::file_size(board), 10u << 20);
    ASSERT_EQ(ItemsOnDisk(), 4u);

    // Each round opens the board and saves it over itself, and is killed as soon as the save's
    // temporary file shows, or a few milliseconds later: at different points of the writing.
    int killedWhileWriting = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int before = Leftovers();
        BackgroundProgram program(PinwallExe(), {"--shot", home / "round.png", board, "--save", board}, Env());
        ASSERT_GT(program.pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool writing = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Leftovers() > before) {
                writing = true;
                break;
            }
            if (waitpid(program.pid, nullptr, WNOHANG) == program.pid) break;  // the save ended first
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (writing) std::this_thread::sleep_for(std::chrono::milliseconds(3 * (round % 5)));
        killedWhileWriting += writing ? 1 : 0;
        program.Stop(SIGKILL);
        ASSERT_EQ(ItemsOnDisk(), 4u) << "the board on disk is whole";
    }
    EXPECT_GT(killedWhileWriting, 0) << "kills came while a save was writing";

    // The killed saves' leftovers, and one of a writer long gone, go with the next save.
    ASSERT_TRUE(WriteBytes(home / "big.wall.tmp.999999999.k9X2ab", std::string(100000, 'x')));
    ASSERT_GT(Leftovers(), 0);
    ASSERT_EQ(Pinwall({"--shot", home / "last.png", board, "--save", board}).exitCode, 0);
    EXPECT_EQ(Leftovers(), 0) << "the save removed what the killed ones left";
    EXPECT_EQ(ItemsOnDisk(), 4u);
}

}  // namespace
}  // namespace pinwall::test
