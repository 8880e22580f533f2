// Start-up, screenshot mode, the self-test and the command line, driven through the real program.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/e2e_support.h"

// Each test runs the program to its end with its own arguments and judges the exit code, the
// captured output and the files left under the fixture's home folder. Exit code 0 stands for
// success, 1 for a screenshot that could not be written and 2 for a bad command line. The
// screenshot test also loads the picture back and samples its pixels.
extern char** environ;

namespace pinwall::test {
namespace {

using Startup = E2eRun;

TEST_F(Startup, ScreenshotOfTheEmptyBoard) {
    const std::string out = home / "empty.png";
    ProgramResult r = Pinwall({"--shot", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = LoadPicture(out);
    ASSERT_FALSE(p.Empty());
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 800);
    // The default background, 0.106 0.11 0.122, opaque.
    int background = 0;
    // Every seventh pixel each way is enough: 183 by 115 samples, of which more than 182 * 114 / 2
    // = 10374 must be background. The rest leaves room for whatever else is drawn.
    for (int y = 0; y < p.height; y += 7)
        for (int x = 0; x < p.width; x += 7)
            if (ChannelDistance(p.At(x, y), 27, 28, 31) <= 3 && p.At(x, y)[3] == 255) ++background;
    EXPECT_GT(background, (p.width / 7) * (p.height / 7) / 2);
    // Written atomically: no temporary file is left beside it, and screenshot mode keeps no settings.
    for (const auto& e : std::filesystem::directory_iterator(home.path))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_FALSE(std::filesystem::exists(home / "config/Pinwall/settings.ini"));
}

TEST_F(Startup, ScreenshotThatCannotBeWrittenFails) {
    ProgramResult r = Pinwall({"--shot", home / "no/such/folder/out.png"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("could not write the screenshot"), std::string::npos) << r.err;
}

TEST_F(Startup, SelfTestReportsEveryCheck) {
    for (bool withShot : {false, true}) {
        std::vector<std::string> args{"--selftest"};
        if (withShot) args.insert(args.end(), {"--shot", home / "self.png"});
        ProgramResult r = Pinwall(args);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("PASS "), std::string::npos);
        EXPECT_EQ(r.out.find("FAIL "), std::string::npos) << r.out;
        // Every subsystem's main path has a check of its own.
        for (const char* part :
             {"board: ", "editing: ", "shapes: ", "pictures: ", "library: ", "settings: ", "files: "})
            EXPECT_NE(r.out.find(std::string("PASS ") + part), std::string::npos) << part;
        ASSERT_FALSE(r.out.empty());
        std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        EXPECT_NE(last.find(" passed, 0 failed"), std::string::npos) << last;
    }
}

TEST_F(Startup, BadOptionsExitWithCodeTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--shot"}, {"--grid", "many"}, {"--window-pos", "3"}, {"--unknown-option"}, {"a.png", "--zoom", "x"}};
    for (const auto& args : cases) {
        std::vector<std::string> full = args;
        // A valid --shot in front leaves the case's own option as the only fault, and never.png
        // would show that a picture was written all the same. The bare --shot case runs as it is.
        full.insert(full.begin(), {"--shot", home / "never.png"});
        if (args[0] == "--shot") full = args;
        ProgramResult r = Pinwall(full, 30);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(std::filesystem::exists(home / "never.png"));
    }
}

// A terminal user's -h, --help and --version: printed on standard output, exit 0, and no display
// is looked for (DISPLAY is unset).
TEST_F(Startup, HelpAndVersionPrintWithoutADisplay) {
    auto env = Env();
    env.push_back({"DISPLAY", "\x01unset"});
    env.push_back({"WAYLAND_DISPLAY", "\x01unset"});
    std::string usage;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"a.png", "-h", "--grid", "2"}}) {
        ProgramResult r = RunProgram(PinwallExe(), args, env, 30);
        EXPECT_EQ(r.exitCode, 0) << args[0] << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_EQ(r.out.rfind("Usage: pinwall [FILE...] [OPTION...]\n", 0), 0u) << r.out;
        for (const char* part : {"--library-dir FOLDER", "--version", "Exit status:", "  2  the command line",
                                 "Pinwall/settings.ini", "Pinwall/library/"})
            EXPECT_NE(r.out.find(part), std::string::npos) << part;
        if (usage.empty()) usage = r.out;
        EXPECT_EQ(r.out, usage);
    }
    ProgramResult v = RunProgram(PinwallExe(), {"--version"}, env, 30);
    EXPECT_EQ(v.exitCode, 0) << v.err;
    EXPECT_EQ(v.out, "Pinwall " PINWALL_VERSION "\n");
    EXPECT_TRUE(v.err.empty()) << v.err;
    // An unknown option still fails with its one line, also before the window would open.
    ProgramResult bad = RunProgram(PinwallExe(), {"--help-me"}, env, 30);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "pinwall: unknown option --help-me\n");
    EXPECT_TRUE(bad.out.empty());
}

}  // namespace
}  // namespace pinwall::test
