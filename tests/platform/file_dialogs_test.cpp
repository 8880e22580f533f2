#include "platform/file_dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace pinwall {
namespace {

// A stand-in zenity earlier on PATH that answers what the test wants and records its arguments.
struct FakeZenity {
    std::string dir;
    std::string oldPath;
    explicit FakeZenity(const std::string& answer, int exitCode = 0) {
        dir = (std::filesystem::temp_directory_path() / ("zen-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        std::ofstream f(dir + "/zenity");
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir << "/args'\nprintf '%s' '"
          << answer << "'\nexit " << exitCode << "\n";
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
    EXPECT_EQ(SaveFileDialog("Pinwall board (*.wall)", "*.wall", "wall", "/home/ana/Forest.wall"), "/home/ana/Forest.wall");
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

}  // namespace
}  // namespace pinwall
