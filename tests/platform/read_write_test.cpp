#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/file_limits.h"
#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ReadText;
using test::ScratchFolder;
using test::WriteText;

// Keeps zero bytes if the view was made with an explicit length; a bare literal ends at its first
// zero.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // The first term runs through a cycle of 256 values, and the second shifts it by one after
    // each 8192 bytes: byte 0 is 0 and byte 8192 is 1.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 31 + (i >> 13));
    return bytes;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // A directory iterator promises no order, so the names are sorted to make them comparable.
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    // Zeroed first, so a path that cannot be examined yields mode 0.
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// Makes writes beyond `limit` bytes fail with EFBIG instead of killing the process. Permission
// bits do not stop root, this does.
struct FileSizeLimit {
    rlimit old{};
    struct sigaction oldAction {};

    explicit FileSizeLimit(rlim_t limit) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        // The signal must be ignored before the limit drops, or a write in between could end the
        // process.
        sigaction(SIGXFSZ, &ignore, &oldAction);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit reduced = old;
        // Lowering just the soft limit lets the destructor raise it again without special rights.
        // The limit covers the whole process, so keep these objects in narrow scopes.
        reduced.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &reduced);
    }
    ~FileSizeLimit() {
        // Undone in reverse: the limit goes back up before the signal regains its old action.
        setrlimit(RLIMIT_FSIZE, &old);
        sigaction(SIGXFSZ, &oldAction, nullptr);
    }
};

TEST(ReadWholeFile, ReadsRegularFiles) {
    ScratchFolder scratch;
    // The length is given because the string would otherwise stop at the embedded zero.
    WriteText(scratch / "a.bin", std::string("ab\0cd", 5));
    WriteText(scratch / "empty", "");

    FileBytes read = ReadWholeFile(scratch / "a.bin");
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, Bytes(std::string_view("ab\0cd", 5)));

    FileBytes empty = ReadWholeFile(scratch / "empty");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.bytes.empty());
}

TEST(ReadWholeFile, ReportsProgressPerSliceUpToOne) {
    ScratchFolder scratch;
    std::vector<uint8_t> bytes = Pattern((size_t(16) << 20) + 5);  // two full 8 MiB slices and a bit
    ASSERT_TRUE(WriteFileAtomic(scratch / "big", bytes));

    std::vector<float> steps;
    FileBytes read = ReadWholeFile(scratch / "big", [&](float f) { steps.push_back(f); });
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.bytes == bytes);
    // The five bytes past 16 MiB need a third slice. The first report is 8 MiB out of 16 MiB and 5
    // bytes, just under one half.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_LT(steps[0], steps[1]);
    EXPECT_NEAR(steps[0], 0.5f, 0.001f);
    EXPECT_EQ(steps.back(), 1.0f);
}

TEST(ReadFilePrefix, ReadsAtMostTheFile) {
    ScratchFolder scratch;
    WriteText(scratch / "t", "hello world");
    FileBytes head = ReadFilePrefix(scratch / "t", 5);
    EXPECT_TRUE(head.ok);
    EXPECT_EQ(head.bytes, Bytes("hello"));
    // Asking for more than the file holds is not an error; the shorter contents come back.
    FileBytes all = ReadFilePrefix(scratch / "t", 1000);
    EXPECT_TRUE(all.ok);
    EXPECT_EQ(all.bytes, Bytes("hello world"));
}

// Folders, devices, FIFOs and missing paths fail, and a FIFO without a writer must not block.
TEST(ReadWholeFile, RefusesEverythingButRegularFiles) {
    ScratchFolder scratch;
    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(scratch / "folder");

    for (std::string path : {scratch / "missing", scratch / "folder", std::string("/dev/null"), scratch / "fifo"}) {
        SCOPED_TRACE(path);
        // The reads run on another thread so that a blocked open shows up as a timeout instead of
        // hanging the test.
        auto reads = std::async(std::launch::async,
                                [path] { return std::make_pair(ReadWholeFile(path), ReadFilePrefix(path, 16)); });
        // A future from std::async also waits when it is destroyed, so returning early would hang
        // as well. The stuck reader has to be released first.
        if (reads.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "read blocked";
            // Let readers stuck in open() go: each short-lived writer releases one.
            for (int i = 0; i < 50 && reads.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
                 ++i) {
                // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader is
                // there, so this thread cannot get stuck itself.
                int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) close(writer);
            }
        }
        auto [whole, prefix] = reads.get();
        EXPECT_FALSE(whole.ok);
        EXPECT_TRUE(whole.bytes.empty());
        EXPECT_FALSE(prefix.ok);
    }
}

// A sparse file of 3 GiB read as a kind with a lower limit is refused from its size alone:
// nothing is allocated or read. Within the limit the same call reads the file.
TEST(ReadWholeFile, RefusesFilesAboveTheLimitOfTheirKindUnread) {
    ScratchFolder scratch;
    const std::string path = scratch / "huge.png";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    bool sized = ftruncate(fd, off_t(3ll << 30)) == 0;  // sparse: no disk space used
    close(fd);
    if (!sized) GTEST_SKIP() << "no large sparse files here";

    int reports = 0;
    const FileBytes big = ReadWholeFile(path, kMaxPictureFileBytes, [&](float) { ++reports; });
    EXPECT_FALSE(big.ok);
    EXPECT_TRUE(big.tooLarge);
    EXPECT_EQ(big.bytes.capacity(), 0u);
    EXPECT_EQ(reports, 0);

    WriteText(scratch / "small.png", std::string(100, 'x'));
    const FileBytes small = ReadWholeFile(scratch / "small.png", 100);
    EXPECT_TRUE(small.ok);
    EXPECT_FALSE(small.tooLarge);
    EXPECT_EQ(small.bytes.size(), 100u);
    EXPECT_TRUE(ReadWholeFile(scratch / "small.png", 99).tooLarge);
}

TEST(ReadWholeFile, RefusesFilesAbove4GiB) {
    ScratchFolder scratch;
    const std::string path = scratch / "huge.wall";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // One byte more than 4 GiB, the smallest size that has to be refused.
    bool sized = ftruncate(fd, off_t(4294967296ll + 1)) == 0;  // sparse: no disk space used
    close(fd);
    if (!sized) GTEST_SKIP() << "no large sparse files here";

    EXPECT_FALSE(ReadWholeFile(path).ok);
    // The size limit applies to whole reads, not to prefixes. The file is one big hole, which
    // reads as zeros.
    FileBytes head = ReadFilePrefix(path, 16);
    EXPECT_TRUE(head.ok);
    EXPECT_EQ(head.bytes, std::vector<uint8_t>(16, 0));
}

TEST(WriteFileAtomic, CreatesNewFilesWithTheUsualMode) {
    ScratchFolder scratch;
    // A new file gets 0666 without the mask's bits: 0666 and 027 give 0640. The mask belongs to
    // the process, so it is restored before the assertion, which may leave the test.
    mode_t oldMask = umask(027);
    bool written = WriteFileAtomic(scratch / "new.wall", std::string_view("board"));
    umask(oldMask);
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadText(scratch / "new.wall"), "board");
    EXPECT_EQ(ModeOf(scratch / "new.wall"), 0640u);
    EXPECT_EQ(Entries(scratch.path), std::vector<std::string>{"new.wall"});
}

TEST(WriteFileAtomic, ReplacesAnOldFileKeepingItsMode) {
    ScratchFolder scratch;
    WriteText(scratch / "b.wall", "old contents, longer than the new ones");
    // A mode unlike the usual one for new files, so that the check below can tell keeping it from
    // creating afresh.
    chmod((scratch / "b.wall").c_str(), 0600);

    std::vector<uint8_t> bytes = Pattern((size_t(8) << 20) + 1);
    std::vector<float> steps;
    ASSERT_TRUE(WriteFileAtomic(scratch / "b.wall", bytes, [&](float f) { steps.push_back(f); }));
    EXPECT_TRUE(ReadWholeFile(scratch / "b.wall").bytes == bytes);
    EXPECT_EQ(ModeOf(scratch / "b.wall"), 0600u);
    // One byte over 8 MiB makes two slices and so two reports.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps.back(), 1.0f);
    EXPECT_EQ(Entries(scratch.path), std::vector<std::string>{"b.wall"});
}

TEST(WriteFileAtomic, PiecesAreWrittenOneAfterTheOther) {
    ScratchFolder scratch;
    const std::vector<uint8_t> big = Pattern((size_t(12) << 20) + 5);
    const std::vector<uint8_t> small = {1, 2, 3}, empty;
    std::vector<uint8_t> whole = small;
    whole.insert(whole.end(), big.begin(), big.end());
    whole.insert(whole.end(), small.begin(), small.end());
    std::vector<float> steps;
    // The spans only point into the vectors, which must outlive the call. The empty piece must
    // neither add bytes nor end the writing early.
    const std::span<const uint8_t> pieces[] = {small, empty, big, small};
    ASSERT_TRUE(WriteFileAtomicPieces(scratch / "p.wall", pieces, [&](float f) { steps.push_back(f); }));
    EXPECT_TRUE(ReadWholeFile(scratch / "p.wall").bytes == whole);
    // Progress runs over the total, 12 MiB and 11 bytes, and not per piece; four pieces would
    // otherwise give more reports.
    ASSERT_EQ(steps.size(), 2u) << "one report for the first 8 MiB, one at the end";
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 1.0f);
    EXPECT_EQ(Entries(scratch.path), std::vector<std::string>{"p.wall"});
}

TEST(WriteFileAtomic, AStreamedFileTakesPatchesAndCutsAndAFailedOneLeavesTheOldFile) {
    ScratchFolder scratch;
    const std::vector<uint8_t> head = {9, 9, 9, 9}, body = Pattern(100000), fix = {1, 2};
    // The same calls on a file and in memory: appends, a patch, a cut, refusals past the end.
    const auto fill = [&](ByteSink& sink) {
        return sink.Write(head) && sink.Write(body) && sink.Patch(1, fix) && sink.CutTo(50000) && sink.Write(head) &&
               !sink.Patch(sink.Size() - 1, fix) && !sink.CutTo(sink.Size() + 1) && sink.Size() == 50004;
    };
    MemorySink memory;
    ASSERT_TRUE(fill(memory));
    ASSERT_TRUE(WriteFileAtomicStreamed(scratch / "s.wall", fill));
    const std::vector<uint8_t> written = ReadWholeFile(scratch / "s.wall").bytes;
    EXPECT_TRUE(written == memory.out);
    ASSERT_EQ(written.size(), 50004u);
    EXPECT_EQ(written[0], 9);
    EXPECT_EQ(written[1], 1);
    EXPECT_EQ(written[2], 2);
    EXPECT_EQ(written[4], body[0]);
    EXPECT_EQ(written[50000], 9);

    WriteText(scratch / "b.wall", "precious");
    EXPECT_FALSE(
        WriteFileAtomicStreamed(scratch / "b.wall", [&](ByteSink& sink) { return sink.Write(body) && false; }));
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteFileAtomicStreamed(scratch / "b.wall", [&](ByteSink& sink) { return sink.Write(body); }));
    }
    EXPECT_EQ(ReadText(scratch / "b.wall"), "precious");
    EXPECT_EQ(Entries(scratch.path), (std::vector<std::string>{"b.wall", "s.wall"}));
}

TEST(WriteFileAtomic, FailedWriteLeavesOldFileAndNoTemporary) {
    ScratchFolder scratch;
    WriteText(scratch / "b.wall", "precious");
    {
        FileSizeLimit limit(4096);
        // 65536 bytes against a limit of 4096, so the write fails after it has begun.
        EXPECT_FALSE(WriteFileAtomic(scratch / "b.wall", Pattern(1 << 16)));
    }
    EXPECT_EQ(ReadText(scratch / "b.wall"), "precious");
    EXPECT_EQ(Entries(scratch.path), std::vector<std::string>{"b.wall"});
}

TEST(WriteFileAtomic, FailsWhenThePathCannotHoldAFile) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / "folder");
    // The file inside lets the last check show that the folder's contents survived the refused
    // write.
    WriteText(scratch / "folder/inside", "x");
    WriteText(scratch / "plain", "x");

    EXPECT_FALSE(WriteFileAtomic(scratch / "folder", std::string_view("data")));       // a folder is there
    EXPECT_FALSE(WriteFileAtomic(scratch / "plain/child", std::string_view("data")));  // parent is a file
    EXPECT_FALSE(WriteFileAtomic(scratch / "missing/child", std::string_view("data")));
    EXPECT_EQ(Entries(scratch.path), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_EQ(Entries(scratch / "folder"), std::vector<std::string>{"inside"});
}

TEST(WriteFilePlain, CreatesButNeverOverwrites) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFilePlain(scratch / "out.png", Bytes("png bytes")));
    EXPECT_EQ(ReadText(scratch / "out.png"), "png bytes");

    // Unlike the atomic writer, this one refuses a path that is already taken and leaves its
    // contents alone.
    EXPECT_FALSE(WriteFilePlain(scratch / "out.png", Bytes("other")));
    EXPECT_EQ(ReadText(scratch / "out.png"), "png bytes");
}

TEST(WriteFilePlain, RemovesTheFileOfAFailedWrite) {
    ScratchFolder scratch;
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteFilePlain(scratch / "out.mp4", Pattern(1 << 16)));
    }
    // The path did not exist before, so an empty folder means that the partial file was removed.
    EXPECT_TRUE(Entries(scratch.path).empty());
}

TEST(FileExists, TrueOnlyForNonFolders) {
    ScratchFolder scratch;
    WriteText(scratch / "f", "x");
    std::filesystem::create_directory(scratch / "d");
    EXPECT_TRUE(FileExists(scratch / "f"));
    EXPECT_FALSE(FileExists(scratch / "d"));
    EXPECT_FALSE(FileExists(scratch / "missing"));

    // Deleting refuses folders, even an empty one like this.
    EXPECT_FALSE(DeleteFilePath(scratch / "d"));
    EXPECT_TRUE(DeleteFilePath(scratch / "f"));
    EXPECT_FALSE(FileExists(scratch / "f"));
    // A second deletion reports failure because nothing is left to remove.
    EXPECT_FALSE(DeleteFilePath(scratch / "f"));
}

}  // namespace
}  // namespace pinwall
