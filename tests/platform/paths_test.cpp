// Paths entering the program are made absolute and tidied; two names are compared by the file
// they name, never by folding their case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ScopedCurrentFolder;
using test::ScratchFolder;

TEST(Paths, AbsolutePathTidiesAndResolvesAgainstAFolder) {
    struct Case {
        const char* path;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"A.wall", "/boards", "/boards/A.wall"},
        {"./A.wall", "/boards", "/boards/A.wall"},
        {"../A.wall", "/boards/sub", "/boards/A.wall"},
        {"sub/../A.wall", "/boards", "/boards/A.wall"},
        {"sub//deeper///A.wall", "/boards/", "/boards/sub/deeper/A.wall"},
        {"//boards//./A.wall", "/elsewhere", "/boards/A.wall"},
        {"/../../A.wall", "/x", "/A.wall"},
        {"/boards/sub/", "/x", "/boards/sub"},
        {"/", "/x", "/"},
        {".", "/boards", "/boards"},
        {"a.wall", "/Boards", "/Boards/a.wall"},  // case is kept, never folded
        {"pics\\A.png", "/boards", "/boards/pics\\A.png"},
        {"", "/boards", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_EQ(AbsolutePathIn(c.path, c.folder), c.expected);
    }
}

TEST(Paths, RelativePathsAreTakenFromTheCurrentFolder) {
    ScratchFolder scratch;
    const std::string folder = scratch.path.substr(0, scratch.path.size() - 1);
    ASSERT_EQ(mkdir((scratch / "sub").c_str(), 0700), 0);
    ScopedCurrentFolder here(scratch / "sub");
    ASSERT_TRUE(here.ok);
    EXPECT_EQ(AbsolutePath("A.wall"), folder + "/sub/A.wall");
    EXPECT_EQ(AbsolutePath("./A.wall"), folder + "/sub/A.wall");
    EXPECT_EQ(AbsolutePath("../A.wall"), folder + "/A.wall");
    EXPECT_EQ(AbsolutePath(".//x//..//A.wall"), folder + "/sub/A.wall");
    EXPECT_EQ(AbsolutePathIn("A.wall", "."), folder + "/sub/A.wall") << "a relative folder is made absolute first";
    EXPECT_EQ(AbsolutePath(folder + "/A.wall"), folder + "/A.wall");
}

TEST(Paths, SameFileComparesTheFilesNamed) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFileAtomic(scratch / "A.wall", std::string_view("upper")));
    ASSERT_TRUE(WriteFileAtomic(scratch / "a.wall", std::string_view("lower")));
    ASSERT_EQ(mkdir((scratch / "sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink((scratch / "A.wall").c_str(), (scratch / "link.wall").c_str()), 0);
    ASSERT_EQ(symlink(scratch.path.c_str(), (scratch / "folder-link").c_str()), 0);
    ScopedCurrentFolder here(scratch / "sub");
    ASSERT_TRUE(here.ok);
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {scratch / "A.wall", scratch / "A.wall", true},
        {scratch / "A.wall", "../A.wall", true},                        // relative
        {scratch / "A.wall", "./../A.wall", true},                      // ./
        {scratch / "A.wall", scratch / "sub/../A.wall", true},          // ..
        {scratch / "A.wall", scratch.path + "/sub//..//A.wall", true},  // duplicate slashes
        {scratch / "A.wall", scratch / "link.wall", true},              // a link to the file
        {scratch / "A.wall", scratch / "folder-link/A.wall", true},     // through a linked folder
        {scratch / "A.wall", scratch / "a.wall", false},                // another case, another file
        {scratch / "A.wall", "../a.wall", false},
        {scratch / "gone.wall", "../gone.wall", true},  // missing: the names match
        {scratch / "gone.wall", scratch / "Gone.wall", false},
        {scratch / "gone.wall", scratch / "A.wall", false},
        {"", "", false},
        {scratch / "A.wall", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(SameFile(c.a, c.b), c.same);
        EXPECT_EQ(SameFile(c.b, c.a), c.same);
    }
}

TEST(Paths, FolderOfKeepsTheSlash) {
    EXPECT_EQ(FolderOf("/boards/A.wall"), "/boards/");
    EXPECT_EQ(FolderOf("/A.wall"), "/");
    EXPECT_EQ(FolderOf("A.wall"), "");
}

}  // namespace
}  // namespace pinwall
