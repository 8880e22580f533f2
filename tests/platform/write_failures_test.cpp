// Where an atomic write lands, why a failed one failed, and the temporary files interrupted
// writers leave behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ReadText;
using test::ScratchFolder;
using test::WriteText;

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A process id that no process has: a child that has been reaped.
long GonePid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

void SetAge(const std::string& path, int seconds) {
    const time_t then = std::time(nullptr) - seconds;
    utimbuf times{then, then};
    utime(path.c_str(), &times);
}

TEST(WriteFileAtomic, ThroughALinkTheFileItPointsAtIsReplacedInItsOwnFolderAndTheLinkStays) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / "real");
    std::filesystem::create_directory(scratch / "links");
    WriteText(scratch / "real/board.wall", "old");
    std::filesystem::create_symlink("../real/board.wall", scratch / "links/board.wall");
    // A link to a link, and a link to a file that is not there yet.
    std::filesystem::create_symlink("board.wall", scratch / "links/again.wall");
    std::filesystem::create_symlink("../real/new.wall", scratch / "links/new.wall");

    ASSERT_TRUE(WriteFileAtomic(scratch / "links/board.wall", std::string_view("first")));
    EXPECT_TRUE(IsLink(scratch / "links/board.wall"));
    EXPECT_EQ(ReadText(scratch / "real/board.wall"), "first");
    ASSERT_TRUE(WriteFileAtomic(scratch / "links/again.wall", std::string_view("second")));
    EXPECT_TRUE(IsLink(scratch / "links/again.wall"));
    EXPECT_TRUE(IsLink(scratch / "links/board.wall"));
    EXPECT_EQ(ReadText(scratch / "real/board.wall"), "second");
    ASSERT_TRUE(WriteFileAtomic(scratch / "links/new.wall", std::string_view("third")));
    EXPECT_TRUE(IsLink(scratch / "links/new.wall"));
    EXPECT_EQ(ReadText(scratch / "real/new.wall"), "third");

    EXPECT_EQ(Entries(scratch / "real"), (std::vector<std::string>{"board.wall", "new.wall"}));
    EXPECT_EQ(Entries(scratch / "links"), (std::vector<std::string>{"again.wall", "board.wall", "new.wall"}));

    // A loop of links is refused, and nothing is written.
    std::filesystem::create_symlink("loop-b", scratch / "links/loop-a");
    std::filesystem::create_symlink("loop-a", scratch / "links/loop-b");
    EXPECT_EQ(WriteFileAtomic(scratch / "links/loop-a", std::string_view("x")).error, ELOOP);
    EXPECT_TRUE(IsLink(scratch / "links/loop-a"));
}

TEST(WriteFileAtomic, AFailureGivesTheSystemsReasonAndKeepsTheOldFile) {
    ScratchFolder scratch;
    WriteText(scratch / "board.wall", "precious");
    std::filesystem::create_directory(scratch / "folder");
    EXPECT_EQ(WriteFileAtomic(scratch / "missing/board.wall", std::string_view("x")).error, ENOENT);
    EXPECT_EQ(WriteFileAtomic(scratch / "folder", std::string_view("x")).error, EISDIR);
    EXPECT_EQ(WriteFilePlain(scratch / "board.wall", std::vector<uint8_t>{1}).error, EEXIST);
    EXPECT_TRUE(WriteFileAtomic(scratch / "fine.wall", std::string_view("x")));
    EXPECT_EQ(WriteFileAtomic(scratch / "fine.wall", std::string_view("x")).error, 0);

    // A streamed write that stops for a reason of its own fails without a system reason to give.
    const WriteResult gaveUp = WriteFileAtomicStreamed(scratch / "board.wall", [](ByteSink&) { return false; });
    EXPECT_FALSE(gaveUp);
    EXPECT_NE(gaveUp.error, 0);
    EXPECT_EQ(ReadText(scratch / "board.wall"), "precious");
}

TEST(WriteErrorText, NamesTheCommonReasonsInPlainWords) {
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "no space left on the disk"},
        {EDQUOT, "no space left on the disk"},
        {EACCES, "permission denied"},
        {EPERM, "permission denied"},
        {EROFS, "read-only file system"},
        {EFBIG, "file too large"},
        {0, ""},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(WriteErrorText(error), text) << error;
    const std::string other = WriteErrorText(EXDEV);
    ASSERT_FALSE(other.empty());
    EXPECT_TRUE(other[0] >= 'a' && other[0] <= 'z') << other;
}

// A full disk: a small memory file system. Needs the right to mount; skipped otherwise.
TEST(WriteFileAtomic, OnAFullDiskSaysSoAndLeavesTheOldFileAndNoTemporary) {
    ScratchFolder scratch;
    const std::string disk = scratch / "disk";
    std::filesystem::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    WriteText(disk + "/board.wall", "precious");

    const std::vector<uint8_t> big(3 << 20, 7);
    const WriteResult whole = WriteFileAtomic(disk + "/board.wall", big);
    EXPECT_EQ(whole.error, ENOSPC);
    EXPECT_EQ(WriteErrorText(whole.error), "no space left on the disk");
    const WriteResult streamed = WriteFileAtomicStreamed(disk + "/board.wall", [&](ByteSink& sink) {
        for (int i = 0; i < 6; ++i)
            if (!sink.Write(std::span(big.data(), size_t(1) << 20))) return false;
        return true;
    });
    EXPECT_EQ(streamed.error, ENOSPC);
    EXPECT_EQ(WriteFilePlain(disk + "/export.png", big).error, ENOSPC);
    EXPECT_EQ(ReadText(disk + "/board.wall"), "precious");
    EXPECT_EQ(Entries(disk), std::vector<std::string>{"board.wall"});
}

// A read-only folder: permission bits do not stop root, a read-only bind mount does.
TEST(WriteFileAtomic, InAReadOnlyFolderSaysSo) {
    ScratchFolder scratch;
    const std::string folder = scratch / "shelf";
    std::filesystem::create_directory(folder);
    WriteText(folder + "/board.wall", "precious");
    int expected = 0;
    struct Unmount {
        std::string at;
        bool mounted = false;
        ~Unmount() {
            if (mounted) umount2(at.c_str(), MNT_DETACH);
        }
    } unmount{folder};
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0) {
        unmount.mounted = true;
        if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) expected = EROFS;
    }
    if (!expected) {
        chmod(folder.c_str(), 0555);
        if (access(folder.c_str(), W_OK) == 0) GTEST_SKIP() << "no way to make a folder read-only here";
        expected = EACCES;
    }
    const WriteResult result = WriteFileAtomic(folder + "/board.wall", std::string_view("new"));
    EXPECT_EQ(result.error, expected);
    EXPECT_EQ(WriteErrorText(result.error), expected == EROFS ? "read-only file system" : "permission denied");
    EXPECT_EQ(ReadText(folder + "/board.wall"), "precious");
}

TEST(WriteFileAtomic, TheTemporaryFileCarriesTheWritersProcessId) {
    ScratchFolder scratch;
    std::vector<std::string> during;
    ASSERT_TRUE(WriteFileAtomicStreamed(scratch / "board.wall", [&](ByteSink& sink) {
        during = Entries(scratch.path);
        return sink.Write(std::vector<uint8_t>{1, 2, 3});
    }));
    ASSERT_EQ(during.size(), 1u);
    long pid = 0;
    EXPECT_TRUE(IsStrayTemporaryName(during[0], "board.wall", pid)) << during[0];
    EXPECT_EQ(pid, getpid());
    EXPECT_EQ(Entries(scratch.path), std::vector<std::string>{"board.wall"});
}

TEST(RemoveStrayTemporaryFiles, RemovesWhatDeadOrSilentWritersLeftAndNothingElse) {
    ScratchFolder scratch;
    const std::string own = std::to_string(getpid());
    const std::string gone = std::to_string(GonePid());
    WriteText(scratch / "board.wall", "board");
    const std::vector<std::string> removed = {
        "board.wall.tmp." + gone + ".a1B2c3",  // its writer is gone
        "board.wall.tmp." + own + ".old000",   // a live writer's, untouched for two minutes
        "board.wall.tmp.Zx81ab",               // the older form, untouched for two minutes
    };
    const std::vector<std::string> kept = {
        "board.wall.tmp." + own + ".fresh0",   // being written
        "board.wall.tmp.Qw12er",               // the older form, fresh
        "other.wall.tmp." + gone + ".a1B2c3",  // another file's
        "board.wall.tmp." + gone + ".toolong",
        "board.wall.tmp.x" + gone + ".a1B2c3",
        "board.wall.tmp.",
        "board.wall.bak",
    };
    for (const std::string& name : removed) WriteText(scratch / name, std::string(1000, 'x'));
    for (const std::string& name : kept) WriteText(scratch / name, "x");
    SetAge(scratch / removed[1], 120);
    SetAge(scratch / removed[2], 120);
    SetAge(scratch / "other.wall.tmp." + gone + ".a1B2c3", 120);
    // Only regular files go: a folder or a link of that name stays.
    std::filesystem::create_directory(scratch / ("board.wall.tmp." + gone + ".folder"));
    std::filesystem::create_symlink("board.wall", scratch / ("board.wall.tmp." + gone + ".linked"));

    EXPECT_EQ(RemoveStrayTemporaryFiles(scratch / "board.wall"), 3);
    for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(scratch / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(scratch / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(scratch / ("board.wall.tmp." + gone + ".folder")));
    EXPECT_TRUE(IsLink(scratch / ("board.wall.tmp." + gone + ".linked")));
    EXPECT_EQ(ReadText(scratch / "board.wall"), "board");

    // Through a link, the leftovers beside the file it points at go.
    std::filesystem::create_directory(scratch / "links");
    std::filesystem::create_symlink("../board.wall", scratch / "links/board.wall");
    WriteText(scratch / ("board.wall.tmp." + gone + ".zzzzzz"), "x");
    EXPECT_EQ(RemoveStrayTemporaryFiles(scratch / "links/board.wall"), 1);
}

TEST(StampOf, TellsAFileChangedOrReplacedFromTheSameFile) {
    ScratchFolder scratch;
    EXPECT_FALSE(StampOf(scratch / "board.wall").exists);
    WriteText(scratch / "board.wall", "abc");
    const FileStamp first = StampOf(scratch / "board.wall");
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3u);
    EXPECT_EQ(StampOf(scratch / "board.wall"), first);
    // The same size, written by another program through a rename: another file.
    ASSERT_TRUE(WriteFileAtomic(scratch / "board.wall", std::string_view("xyz")));
    EXPECT_NE(StampOf(scratch / "board.wall"), first);
    const FileStamp second = StampOf(scratch / "board.wall");
    SetAge(scratch / "board.wall", 50);
    EXPECT_NE(StampOf(scratch / "board.wall"), second);
    std::filesystem::create_symlink("board.wall", scratch / "link.wall");
    EXPECT_EQ(StampOf(scratch / "link.wall"), StampOf(scratch / "board.wall"));
}

}  // namespace
}  // namespace pinwall
