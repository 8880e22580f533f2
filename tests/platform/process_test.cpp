#include <errno.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ReadText;
using test::ScopedEnv;
using test::ScratchFolder;
using test::WriteText;

TEST(TempFolder, TmpdirElseTmpWithTrailingSlash) {
    {
        ScopedEnv tmp("TMPDIR", "/var/scratch");
        EXPECT_EQ(TempFolder(), "/var/scratch/");
    }
    {
        ScopedEnv tmp("TMPDIR", "/var/scratch/");
        EXPECT_EQ(TempFolder(), "/var/scratch/");
    }
    ScopedEnv tmp("TMPDIR", nullptr);
    EXPECT_EQ(TempFolder(), "/tmp/");
}

TEST(ExecutableFolder, HoldsTheRunningTestProgram) {
    std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    // The name is appended directly, which works because the folder ends in a slash.
    EXPECT_TRUE(FileExists(folder + program_invocation_short_name));
}

// An installed copy in <prefix>/bin/ finds its files in <prefix>/share/pinwall/; a copy anywhere
// else (its build folder, a bin/ folder without them) beside itself.
TEST(ResourceFolder, InstalledCopiesLookInShare) {
    test::ScratchFolder scratch;
    const std::string prefix = scratch / "prefix";
    std::filesystem::create_directories(prefix + "/bin");
    EXPECT_EQ(ResourceFolderFor(prefix + "/bin/"), prefix + "/bin/");
    std::filesystem::create_directories(prefix + "/share/pinwall/fonts");
    EXPECT_EQ(ResourceFolderFor(prefix + "/bin/"), prefix + "/share/pinwall/");
    // A build folder next to an installed tree is still a build folder.
    std::filesystem::create_directories(prefix + "/build");
    EXPECT_EQ(ResourceFolderFor(prefix + "/build/"), prefix + "/build/");
    EXPECT_EQ(ResourceFolderFor(""), "");
    // The tests run from their build folder.
    EXPECT_EQ(ResourceFolder(), ExecutableFolder());
    EXPECT_FALSE(RunsInstalled());
}

TEST(UserName, IsTheAccountOfTheProcess) {
    passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // A misleading USER shows that the name comes from the account database and not from the
    // environment.
    ScopedEnv user("USER", "someone-else");
    EXPECT_EQ(UserName(), entry->pw_name);
}

// A stand-in zenity early on PATH records the arguments it was given, one per line.
struct FakeZenity {
    ScratchFolder scratch;
    std::unique_ptr<ScopedEnv> path;

    FakeZenity() {
        WriteText(scratch / "zenity",
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
        chmod((scratch / "zenity").c_str(), 0755);
        const char* old = getenv("PATH");
        // The old PATH must stay, because the script itself calls dirname.
        path = std::make_unique<ScopedEnv>("PATH", scratch.path + ":" + (old ? old : ""));
    }
    std::string Args() const { return ReadText(scratch / "args"); }
};

TEST(WarningBox, ShowsDialogWithTheTextAsOneArgument) {
    FakeZenity zenity;
    // The value just has to be set: the script never connects to a display.
    ScopedEnv display("DISPLAY", ":77");
    const std::string text = "Pinwall could not start.\nLine \"two\" & $HOME; `rm -rf`";
    testing::internal::CaptureStderr();
    WarningBox(text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), text + "\n");
    // The newline inside the text is printed as it is, so the text covers two lines here although
    // it was one argument.
    EXPECT_EQ(zenity.Args(), "--warning\n--no-markup\n--title=Pinwall\n--text=" + text + "\n");
}

TEST(WarningBox, OnlyStandardErrorWithoutDisplayOrZenity) {
    {
        FakeZenity zenity;
        ScopedEnv display("DISPLAY", nullptr);
        testing::internal::CaptureStderr();
        WarningBox("no display");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "no display\n");
        // No args file means that the script was never started.
        EXPECT_FALSE(FileExists(zenity.scratch / "args"));
    }
    ScratchFolder empty;
    // PATH is replaced, not extended, so that an installed zenity cannot be found either.
    ScopedEnv path("PATH", empty.path);
    ScopedEnv display("DISPLAY", ":77");
    testing::internal::CaptureStderr();
    WarningBox("no zenity");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no zenity\n");
}

}  // namespace
}  // namespace pinwall
