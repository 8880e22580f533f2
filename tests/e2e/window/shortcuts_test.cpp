// The user's own keys under real input: a command's keys changed in the settings window are kept
// in settings.ini, run the command after a restart while its old key no longer does, and a chord
// that another command has is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/window/x_session.h"
#include "formats/settings_file.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

// Where the settings window puts things in a 1280 x 800 window, its body scrolled to the end.
constexpr int kBodyX = 1060, kBodyY = 200;            // over the body, above the shortcut list
constexpr int kSearchX = 1058, kSearchY = 404;        // the Shortcuts section's search field
constexpr int kFirstKeysX = 1142, kFirstKeysY = 424;  // the keys of the first row found
constexpr int kCloseX = 1238, kCloseY = 80;

struct Shortcuts : WindowRun {
    std::string File() const { return home / "config/Pinwall/settings.ini"; }
    std::string Saved() const { return ReadBytes(File()); }
};

TEST_F(Shortcuts, AReboundKeyRunsItsCommandAfterARestartAndAConflictIsRefused) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/import"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    std::string w;
    Geometry at;
    auto send = [&](const std::vector<std::string>& args) {
        const long before = Frames(w);
        Xdotool(args);
        ASSERT_TRUE(WaitFor([&] { return Frames(w) > before; })) << args.front() << " " << args.back();
    };
    int pid = 0;
    // A move may change nothing on screen: then what it did is waited for as quiet.
    auto move = [&](int x, int y) {
        Xdotool({"mousemove", std::to_string(at.x + x), std::to_string(at.y + y)});
        WaitUntilQuiet(pid);
    };
    auto click = [&](int x, int y) {
        move(x, y);
        send({"click", "1"});
    };
    auto start = [&](BackgroundProgram& app) {
        ASSERT_GT(app.pid, 0);
        pid = app.pid;
        w = WindowOf(app.pid);
        ASSERT_FALSE(w.empty());
        at = GeometryOf(w);
        if (at.w != 1280 || at.h != 800) GTEST_SKIP() << "the positions assume a 1280 x 800 window";
        move(640, 400);
        WaitUntilQuiet(app.pid);
    };
    const std::string clean = "Untitled  \xE2\x80\x94  Pinwall";

    {
        BackgroundProgram app(PinwallExe(), {}, Env());
        start(app);
        if (HasFatalFailure() || IsSkipped()) return;
        send({"key", "ctrl+comma"});
        move(kBodyX, kBodyY);
        for (int i = 0; i < 30; ++i) Xdotool({"click", "5"});
        WaitUntilQuiet(app.pid);
        click(kSearchX, kSearchY);
        Xdotool({"type", "--delay", "30", "add note"});
        WaitUntilQuiet(app.pid);

        // Ctrl+S saves: refused for "Add note", which keeps N.
        click(kFirstKeysX, kFirstKeysY);
        send({"key", "ctrl+s"});
        WaitUntilQuiet(app.pid);
        EXPECT_EQ(Title(w), clean) << "the chord was taken for the shortcut, not run";

        // Ctrl+J is free.
        click(kFirstKeysX, kFirstKeysY);
        send({"key", "ctrl+j"});
        WaitUntilQuiet(app.pid);
        EXPECT_EQ(Title(w), clean) << "taken for the shortcut, not run";
        click(kCloseX, kCloseY);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(File()); }));
        const std::string saved = Saved();
        EXPECT_NE(saved.find("[keys]\nadd-note = Ctrl+J\n"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Ctrl+S"), std::string::npos) << "the conflict was refused";
    }

    BackgroundProgram again(PinwallExe(), {}, Env());
    start(again);
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(Title(w), clean);
    // The old key does nothing now...
    Xdotool({"key", "n"});
    WaitUntilQuiet(again.pid);
    EXPECT_EQ(Title(w), clean) << "N no longer adds a note";
    // ...and the new one adds a note: the board has unsaved changes.
    send({"key", "ctrl+j"});
    EXPECT_TRUE(WaitFor([&] { return Title(w).find("\xE2\x80\xA2") != std::string::npos; })) << Title(w);
}

}  // namespace
}  // namespace pinwall::test
