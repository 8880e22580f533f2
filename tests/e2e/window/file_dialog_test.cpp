// The open and save dialogs under real input: while one is open the window goes on drawing, and
// keys typed meanwhile (which reach the board's window when no window manager runs) do nothing
// on the board; the file chosen is then saved to or opened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"

namespace pinwall::test {
namespace {

struct FileDialogs : WindowRun {
    std::string window, bin;
    Geometry at;
    std::unique_ptr<BackgroundProgram> program;

    static std::string TitleOf(const std::string& name) { return name + "  \xE2\x80\x94  Pinwall"; }
    std::string Asked() const { return home / "asked"; }

    // A stand-in dialog: notes its arguments, then waits until the test leaves an answer, which it
    // prints as the chosen path.
    void MakeDialog() {
        bin = home / "bin";
        std::filesystem::create_directories(bin);
        const std::string answer = home / "answer";
        std::ofstream(bin + "/zenity") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << Asked()
                                       << ".tmp'\nmv '" << Asked() << ".tmp' '" << Asked() << "'\ni=0\n"
                                       << "while [ ! -f '" << answer << "' ]; do sleep 0.05; i=$((i+1)); "
                                       << "[ $i -gt 2400 ] && exit 1; done\ncat '" << answer << "'\n";
        chmod((bin + "/zenity").c_str(), 0755);
    }
    void Answer(const std::string& path) {
        ASSERT_TRUE(WriteBytes(home / "answer.tmp", path + "\n"));
        std::filesystem::rename(home / "answer.tmp", home / "answer");
    }

    // A board of one picture, saved by a screenshot run, open in a window.
    void Open() {
        MakeDialog();
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#d04040", home / "a.png"}).exitCode, 0);
        ASSERT_EQ(Pinwall({"--shot", home / "made.png", home / "a.png", "--save", home / "board.wall"}).exitCode, 0);
        auto env = Env();
        env.push_back({"PATH", bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")});
        program = std::make_unique<BackgroundProgram>(PinwallExe(), std::vector<std::string>{home / "board.wall"}, env);
        ASSERT_GT(program->pid, 0);
        window = WindowOf(program->pid);
        ASSERT_FALSE(window.empty());
        at = GeometryOf(window);
        ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("board.wall"); })) << Title(window);
        ASSERT_TRUE(
            SendAndSettle(window, {"mousemove", std::to_string(at.x + at.w / 2), std::to_string(at.y + at.h - 60)}));
    }
};

TEST_F(FileDialogs, TheWindowDrawsOnWhileTheSaveDialogIsOpenAndKeysTypedMeanwhileDoNothing) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    Open();
    if (HasFatalFailure()) return;
    Xdotool({"key", "ctrl+shift+s"});
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Asked()); })) << "the save dialog opens";
    EXPECT_NE(ReadBytes(Asked()).find("--save\n"), std::string::npos);

    // The pointer moving over the window is drawn while the dialog waits.
    EXPECT_TRUE(DrawsAfter(
        window,
        [&] {
            Xdotool({"mousemove", std::to_string(at.x + at.w / 2 + 50), std::to_string(at.y + at.h / 2)});
        },
        15))
        << "frames go on while the dialog is open";
    // "n" would add a note, and the rest would be its text.
    Xdotool({"type", "notes"});
    EXPECT_TRUE(WindowQuiet(window, 15)) << "the window handles its events while the dialog is open";

    Answer(home / "copy");
    ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("copy.wall"); })) << Title(window);
    ASSERT_TRUE(WindowQuiet(window));
    EXPECT_EQ(Title(window), TitleOf("copy.wall")) << "nothing changed the board after the save";
    const BoardLoad saved = SavedBoard(home / "copy.wall");
    ASSERT_EQ(saved.items.size(), 1u) << "the typed keys made no note";
    EXPECT_EQ(saved.items[0].kind, ItemKind::Picture);

    // The open dialog, answered with the first board: it opens.
    std::filesystem::remove(Asked());
    std::filesystem::remove(home / "answer");
    Xdotool({"key", "ctrl+o"});
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Asked()); })) << "the open dialog opens";
    EXPECT_EQ(ReadBytes(Asked()).find("--save\n"), std::string::npos);
    Answer(home / "board.wall");
    ASSERT_TRUE(WaitFor([&] { return Title(window) == TitleOf("board.wall"); })) << Title(window);

    // The board keeps taking keys once the dialog has closed.
    ASSERT_TRUE(SendAndSettle(window, {"key", "n"}));
    EXPECT_TRUE(WaitFor([&] { return Title(window) != TitleOf("board.wall"); })) << "a note is added again";
}

}  // namespace
}  // namespace pinwall::test
