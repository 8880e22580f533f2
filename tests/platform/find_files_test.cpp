/*
 * Checks which files a folder scan returns, in what order, and where it gives up. A small tree
 * with hidden entries, a linked folder that loops back and a dangling link serves the tests of
 * recursive and flat scans. The last test builds a folder large enough to reach the scan's entry
 * limit.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ScratchFolder;
using test::WriteText;

const std::vector<std::string> kPictures = {".png", ".jpg"};

// root/  a.png  B.JPG  Z.png  notes.txt  .hidden.png  .cache/x.png  sub/d.png
//        sub/loop -> root   link.png -> a.png   dangling.png -> nowhere
struct Tree {
    ScratchFolder scratch;
    std::string root = scratch / "root";

    Tree() {
        namespace fs = std::filesystem;
        // Creates root as well, which does not exist yet; the links and files below need it.
        fs::create_directories(root + "/sub");
        fs::create_directories(root + "/.cache");
        for (const char* name : {"a.png", "B.JPG", "Z.png", "notes.txt", ".hidden.png", ".cache/x.png", "sub/d.png"})
            WriteText(root + "/" + name, "x");
        // Following this link would lead back to root and list the same pictures again under
        // sub/loop.
        fs::create_directory_symlink(root, root + "/sub/loop");
        fs::create_symlink(root + "/a.png", root + "/link.png");
        fs::create_symlink(root + "/nowhere", root + "/dangling.png");
    }
};

TEST(FindFiles, RecursiveSkipsHiddenAndDoesNotFollowLinkedFolders) {
    Tree tree;
    std::string r = tree.root + "/";
    // The order is by byte value, so capitals come before small letters. B.JPG matches ".jpg"
    // regardless of case, and a link to a file counts while a dangling one does not.
    EXPECT_EQ(FindFiles(tree.root, kPictures, true),
              (std::vector<std::string>{r + "B.JPG", r + "Z.png", r + "a.png", r + "link.png", r + "sub/d.png"}));
    // A trailing slash is not doubled.
    EXPECT_EQ(FindFiles(r, kPictures, true).front(), r + "B.JPG");
}

TEST(FindFiles, FlatScanAndOtherExtensions) {
    Tree tree;
    std::string r = tree.root + "/";
    EXPECT_EQ(FindFiles(tree.root, kPictures, false),
              (std::vector<std::string>{r + "B.JPG", r + "Z.png", r + "a.png", r + "link.png"}));
    EXPECT_EQ(FindFiles(tree.root, {".txt"}, true), std::vector<std::string>{r + "notes.txt"});
    // An empty extension list matches nothing; it does not mean "any file".
    EXPECT_TRUE(FindFiles(tree.root, {}, true).empty());
    EXPECT_TRUE(FindFiles(tree.scratch / "missing", kPictures, true).empty());
}

// The scan stops taking folders once 20000 entries have been seen.
TEST(FindFiles, StopsAfterTwentyThousandEntries) {
    ScratchFolder scratch;
    std::string root = scratch / "many/";
    std::filesystem::create_directories(root + "deeper");
    WriteText(root + "deeper/late.png", "x");
    for (int i = 0; i < 20000; ++i) {
        int fd = open((root + std::to_string(i) + ".png").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // Closed at once, or the loop would run out of file descriptors.
        close(fd);
    }
    std::vector<std::string> found = FindFiles(root, {".png"}, true);
    // The top folder holds 20001 entries, the files plus "deeper". Its pictures are still returned
    // in full, but the subfolder is not entered.
    EXPECT_EQ(found.size(), 20000u);
    EXPECT_EQ(std::count(found.begin(), found.end(), root + "deeper/late.png"), 0);
}

}  // namespace
}  // namespace pinwall
