#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ReadText;
using test::ScopedEnv;
using test::ScratchFolder;
using test::WriteText;

// Uses stat, so a link to a folder counts as a folder, and a path that cannot be examined counts
// as none.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An old settings folder with a file, a subfolder and a link that must not be followed.
void MakeOldFolder(const std::string& folder, const std::string& tag) {
    std::filesystem::create_directories(folder + "/library/thumbs");
    WriteText(folder + "/settings.ini", "grid = 2 " + tag + "\n");
    WriteText(folder + "/library/thumbs/1.png", tag);
    // Seen from library, ".." is the old folder itself, so a copy that followed the link would
    // descend through library/up/library/up without end.
    std::filesystem::create_directory_symlink("..", folder + "/library/up");
}

TEST(AppDataFolder, CreatesFolderAndParentsUnderConfigHome) {
    ScratchFolder scratch;
    // Neither a nor b exists yet, and the trailing slash must not turn into a double slash in the
    // result.
    ScopedEnv config("XDG_CONFIG_HOME", scratch / "a/b/");
    EXPECT_EQ(AppDataFolder(), scratch / "a/b/Pinwall/");
    EXPECT_TRUE(IsFolder(scratch / "a/b/Pinwall"));
    EXPECT_EQ(AppDataFolder(), scratch / "a/b/Pinwall/");  // an existing folder is fine
}

TEST(AppDataFolder, FallsBackToHomeConfigAndIsEmptyWithoutHome) {
    ScratchFolder scratch;
    // An empty value has to count as unset, otherwise HOME would not be consulted.
    ScopedEnv config("XDG_CONFIG_HOME", "");
    {
        ScopedEnv home("HOME", scratch.path);
        EXPECT_EQ(AppDataFolder(), scratch / ".config/Pinwall/");
        EXPECT_TRUE(IsFolder(scratch / ".config/Pinwall"));
    }
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(AppDataFolder(), "");
}

TEST(AppDataFolder, MigratesVelaAndLeavesItInPlace) {
    ScratchFolder scratch;
    ScopedEnv config("XDG_CONFIG_HOME", scratch.path);
    MakeOldFolder(scratch / "VELA", "vela");

    ASSERT_EQ(AppDataFolder(), scratch / "Pinwall/");
    EXPECT_EQ(ReadText(scratch / "Pinwall/settings.ini"), "grid = 2 vela\n");
    EXPECT_EQ(ReadText(scratch / "Pinwall/library/thumbs/1.png"), "vela");
    // The link came along as a link.
    EXPECT_TRUE(std::filesystem::is_symlink(scratch / "Pinwall/library/up"));
    // The old folder stays.
    EXPECT_EQ(ReadText(scratch / "VELA/settings.ini"), "grid = 2 vela\n");
    EXPECT_EQ(ReadText(scratch / "VELA/library/thumbs/1.png"), "vela");
}

TEST(AppDataFolder, PrefersPinXOverVela) {
    ScratchFolder scratch;
    ScopedEnv config("XDG_CONFIG_HOME", scratch.path);
    MakeOldFolder(scratch / "VELA", "vela");
    MakeOldFolder(scratch / "PinX", "pinx");

    ASSERT_EQ(AppDataFolder(), scratch / "Pinwall/");
    EXPECT_EQ(ReadText(scratch / "Pinwall/settings.ini"), "grid = 2 pinx\n");
    EXPECT_EQ(ReadText(scratch / "Pinwall/library/thumbs/1.png"), "pinx");
    EXPECT_TRUE(IsFolder(scratch / "PinX/library"));
}

TEST(AppDataFolder, DoesNotMigrateIntoAnExistingFolder) {
    ScratchFolder scratch;
    ScopedEnv config("XDG_CONFIG_HOME", scratch.path);
    MakeOldFolder(scratch / "VELA", "vela");
    // Even an empty Pinwall folder blocks the migration, so user data already there cannot be
    // overwritten by old settings.
    std::filesystem::create_directory(scratch / "Pinwall");

    ASSERT_EQ(AppDataFolder(), scratch / "Pinwall/");
    EXPECT_FALSE(FileExists(scratch / "Pinwall/settings.ini"));
}

TEST(ShownFolder, HomeBecomesATildeAndOtherFoldersStayAsTheyAre) {
    struct Case {
        const char *folder, *home, *shown;
    } cases[] = {
        {"/home/ana/.config/Pinwall/fonts/", "/home/ana", "~/.config/Pinwall/fonts"},
        {"/home/ana/.config/Pinwall/fonts", "/home/ana/", "~/.config/Pinwall/fonts"},
        {"/home/ana", "/home/ana", "~"},
        {"/home/anabel/fonts", "/home/ana", "/home/anabel/fonts"},  // a longer name is another folder
        {"/srv/config/Pinwall/fonts", "/home/ana", "/srv/config/Pinwall/fonts"},
        {"/root/fonts", "", "/root/fonts"},
        {"/fonts", "/", "/fonts"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownFolder(c.folder, c.home), c.shown) << c.folder << " in " << c.home;
}

}  // namespace
}  // namespace pinwall
