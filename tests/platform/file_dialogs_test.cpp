#include "platform/file_dialogs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace pinwall {
namespace {

// A stand-in zenity earlier on PATH that answers what the test wants and records its arguments.
struct FakeZenity {
    std::string dir;
    std::string oldPath;
    explicit FakeZenity(const std::string& answer, int exitCode = 0) {
        // The process id names the folder, so two of these objects in one process would share it.
        // Let one go out of scope before making the next.
        dir = (std::filesystem::temp_directory_path() / ("zen-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        std::ofstream f(dir + "/zenity");
        // The answer sits inside single quotes in the script, so it must not contain one itself.
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir << "/args'\nprintf '%s' '"
          << answer << "'\nexit " << exitCode << "\n";
        // Closing flushes the script to disk before anything runs it.
        f.close();
        chmod((dir + "/zenity").c_str(), 0755);
        oldPath = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    }
    ~FakeZenity() {
        setenv("PATH", oldPath.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Args() const {
        std::ifstream f(dir + "/args");
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
};

TEST(FileDialogs, FilterText) {
    EXPECT_EQ(ZenityFilter("Boards (*.wall, *.pur)", "*.wall;*.pur"), "Boards (*.wall, *.pur) | *.wall *.pur");
    // *.* becomes a plain * because zenity's pattern would otherwise miss names without a dot.
    EXPECT_EQ(ZenityFilter("All files (*.*)", "*.*"), "All files (*.*) | *");
}

TEST(FileDialogs, SaveAddsTheDefaultExtensionAndArgumentsStayWhole) {
    FakeZenity z("/tmp/my board");
    EXPECT_EQ(SaveFileDialog("Pinwall board (*.wall)", "*.wall", "wall"), "/tmp/my board.wall");
    const std::string args = z.Args();
    EXPECT_NE(args.find("--save\n"), std::string::npos);
    EXPECT_NE(args.find("--confirm-overwrite\n"), std::string::npos);
    EXPECT_NE(args.find("--file-filter=Pinwall board (*.wall) | *.wall\n"), std::string::npos);
    EXPECT_EQ(args.find("--filename="), std::string::npos) << "nothing suggested, nothing passed";

    FakeZenity suggested("/home/ana/Forest.wall");
    EXPECT_EQ(SaveFileDialog("Pinwall board (*.wall)", "*.wall", "wall", "/home/ana/Forest.wall"),
              "/home/ana/Forest.wall");
    EXPECT_NE(suggested.Args().find("--filename=/home/ana/Forest.wall\n"), std::string::npos);
}

TEST(FileDialogs, MultipleSelectionAndCancel) {
    {
        FakeZenity z(std::string("/a/x.png\x1f/b/y z.jpg"));
        EXPECT_EQ(OpenFilesDialog("Images", "*.png;*.jpg"), (std::vector<std::string>{"/a/x.png", "/b/y z.jpg"}));
    }
    {
        // Whatever the dialog answers, the program is handed absolute, tidied paths.
        const std::string here = std::filesystem::current_path().string();
        FakeZenity z(std::string("boards//b.wall\x1f/a/./x.png"));
        EXPECT_EQ(OpenFilesDialog("Images", "*.png"), (std::vector<std::string>{here + "/boards/b.wall", "/a/x.png"}));
    }
    {
        FakeZenity z("./sub/../my board");
        EXPECT_EQ(SaveFileDialog("B", "*.wall", "wall"), std::filesystem::current_path().string() + "/my board.wall");
        EXPECT_EQ(OpenFileDialog("B", "*.wall"), std::filesystem::current_path().string() + "/my board");
        EXPECT_EQ(PickFolderDialog(""), std::filesystem::current_path().string() + "/my board");
    }
    {
        FakeZenity z("/ignored", 1);  // exit 1: the user cancelled
        EXPECT_TRUE(OpenFilesDialog("Images", "*.png").empty());
        EXPECT_EQ(SaveFileDialog("B", "*.wall", "wall"), "");
    }
}

// A stand-in dialog that stays open until the file named `release` appears, then answers.
struct WaitingZenity : FakeZenity {
    explicit WaitingZenity(const std::string& answer) : FakeZenity("") {
        std::ofstream f(dir + "/zenity", std::ios::trunc);
        f << "#!/bin/sh\necho $$ > '" << dir << "/pid'\nwhile [ ! -f '" << dir << "/release' ]; do sleep 0.02; done\n"
          << "printf '%s' '" << answer << "'\n";
    }
    void Release() const { std::ofstream(dir + "/release") << "1"; }
    // The dialog's process id once it has started, or 0.
    int Pid() const {
        std::ifstream f(dir + "/pid");
        int pid = 0;
        f >> pid;
        return pid;
    }
};

bool WaitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(FileDialogs, ARunDoesNotWaitForTheDialogAndTellsWhenItsAnswerIsIn) {
    WaitingZenity z("/tmp/chosen");
    std::atomic<int> wakes{0};
    const std::shared_ptr<FileDialogRun> run =
        StartFileDialog(SaveFileRequest("Boards", "*.wall", "wall"), [&wakes] { wakes.fetch_add(1); });
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return z.Pid() > 0; })) << "the dialog is shown";
    EXPECT_FALSE(FileDialogFinished(*run)) << "still open";
    EXPECT_EQ(wakes.load(), 0);
    z.Release();
    ASSERT_TRUE(WaitUntil([&] { return FileDialogFinished(*run); }));
    EXPECT_EQ(FileDialogAnswer(*run), std::vector<std::string>{"/tmp/chosen.wall"});
    EXPECT_EQ(wakes.load(), 1) << "one wake-up once the answer is in";
}

TEST(FileDialogs, EndingARunClosesTheDialogStillOpen) {
    WaitingZenity z("/never");
    std::atomic<int> wakes{0};
    std::shared_ptr<FileDialogRun> run = StartFileDialog(OpenFileRequest("Boards", "*.wall"), [&wakes] { ++wakes; });
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return z.Pid() > 0; }));
    const int pid = z.Pid();
    run.reset();  // returns once the dialog's process is gone
    EXPECT_NE(kill(pid, 0), 0) << "the dialog was closed and collected";
    EXPECT_EQ(wakes.load(), 0) << "no answer to hand on";
}

TEST(FileDialogs, AMissingDialogProgramAnswersNothing) {
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(StartFileDialog(OpenFileRequest("Boards", "*.wall"), nullptr), nullptr);
    EXPECT_TRUE(RunFileDialog(OpenFileRequest("Boards", "*.wall")).empty());
    setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace pinwall
