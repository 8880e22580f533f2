#include "platform/processes.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ReadText;
using test::ScopedEnv;
using test::ScratchFolder;
using test::WaitUntil;
using test::WriteText;
using namespace std::chrono_literals;

constexpr char kRecordVariable[] = "PINWALL_TEST_CHILD_RECORD";

// Run only as the child of LaunchInstance below: records where its standard input comes from
// and its whole command line (NUL-separated), and renames the record into place when complete.
TEST(LaunchedChild, DISABLED_RecordsItsCommandLine) {
    const char* record = getenv(kRecordVariable);
    ASSERT_NE(record, nullptr);
    char input[256] = {};
    ASSERT_GT(readlink("/proc/self/fd/0", input, sizeof input - 1), 0);
    WriteText(std::string(record) + ".part", std::string(input) + "\n" + ReadText("/proc/self/cmdline"));
    ASSERT_EQ(rename((std::string(record) + ".part").c_str(), record), 0);
}

// Children of this process that still exist, ended ones (zombies) included.
int ChildProcessCount() {
    int count = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        const std::string stat = ReadText(std::string("/proc/") + entry->d_name + "/stat");
        const size_t nameEnd = stat.rfind(')');
        char state = 0;
        int parent = 0;
        if (nameEnd != std::string::npos && sscanf(stat.c_str() + nameEnd + 1, " %c %d", &state, &parent) == 2 &&
            parent == getpid())
            ++count;
    }
    closedir(proc);
    return count;
}

TEST(LaunchInstance, StartsThisProgramWithEachArgumentWholeAndReapsIt) {
    ScratchFolder scratch;
    const std::string record = scratch / "record";
    ScopedEnv recordEnv(kRecordVariable, record);
    const std::vector<std::string> arguments{"--gtest_filter=LaunchedChild.DISABLED_RecordsItsCommandLine",
                                             "--gtest_also_run_disabled_tests",
                                             "--adopt",
                                             "/tmp/a tab file.tab",
                                             "say \"hi\" $HOME `id` 'x' \\ ü",
                                             ""};
    ASSERT_TRUE(LaunchInstance(arguments));
    ASSERT_TRUE(WaitUntil([&] { return FileExists(record); }, 60s));

    const std::string text = ReadText(record);
    const size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_EQ(text.substr(0, newline), "/dev/null");
    std::vector<std::string> argv;
    for (size_t start = newline + 1; start < text.size();) {
        const size_t end = text.find('\0', start);
        argv.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> expected{ExecutablePath()};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(argv, expected);
    // The ended child does not stay behind as a zombie.
    EXPECT_TRUE(WaitUntil([] { return ChildProcessCount() == 0; }, 20s)) << ChildProcessCount();
}

// Stand-in gdbus and xdg-open early on PATH: each appends its arguments, one a line and then
// "--", to <name>.log beside it, and fails when a file <name>.fails is there.
struct FakeDesktop {
    ScratchFolder scratch;
    std::unique_ptr<ScopedEnv> path;

    explicit FakeDesktop(bool keepSystemPath) {
        for (const char* name : {"gdbus", "xdg-open"}) {
            WriteText(scratch / name,
                      "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> \"$0.log\"\n"
                      "[ -e \"$0.fails\" ] && exit 1\nexit 0\n");
            chmod((scratch / name).c_str(), 0755);
        }
        const char* old = getenv("PATH");
        path =
            std::make_unique<ScopedEnv>("PATH", scratch.path + (keepSystemPath && old ? std::string(":") + old : ""));
    }
    std::string Log(const std::string& name) const { return ReadText(scratch / (name + ".log")); }
    // Waits until the log reads as expected and returns it (for a clear message when it never does).
    std::string AwaitLog(const std::string& name, const std::string& expected) const {
        WaitUntil([&] { return Log(name) == expected; }, 20s);
        return Log(name);
    }
};

TEST(ShowInExplorer, AsksTheFileManagerToSelectTheFileElseOpensTheFolder) {
    FakeDesktop desktop(true);
    ShowInExplorer("/tmp/My Boards/50% 'best' #1/\xC3\xBC.png");
    const std::string showItems =
        "call\n--session\n--timeout=5\n--dest\norg.freedesktop.FileManager1\n"
        "--object-path\n/org/freedesktop/FileManager1\n--method\norg.freedesktop.FileManager1.ShowItems\n"
        "['file:///tmp/My%20Boards/50%25%20%27best%27%20%231/%C3%BC.png']\n\"\"\n--\n";
    EXPECT_EQ(desktop.AwaitLog("gdbus", showItems), showItems);

    // When the file manager does not answer, the folder is opened instead; the call above, which
    // was answered, never reached xdg-open.
    WriteText(desktop.scratch / "gdbus.fails", "");
    ShowInExplorer("/tmp/other/board.wall");
    EXPECT_EQ(desktop.AwaitLog("xdg-open", "/tmp/other\n--\n"), "/tmp/other\n--\n");
}

TEST(ShowInExplorer, OpensTheFolderWhenThereIsNoGdbus) {
    FakeDesktop desktop(false);
    ASSERT_TRUE(DeleteFilePath(desktop.scratch / "gdbus"));
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    const std::string expected = std::string(cwd) + "/boards\n--\n/\n--\n";
    free(cwd);
    ShowInExplorer("boards/kitchen.wall");  // relative to the working folder
    ASSERT_TRUE(WaitUntil([&] { return !desktop.Log("xdg-open").empty(); }, 20s));
    ShowInExplorer("/kitchen.wall");
    EXPECT_EQ(desktop.AwaitLog("xdg-open", expected), expected);
}

}  // namespace
}  // namespace pinwall
