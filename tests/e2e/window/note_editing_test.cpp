// A note typed through the X server: N adds it at the pointer, the text (with letters outside
// ASCII pasted into it, and a line break) goes in as typed, a click outside ends the edit, Ctrl+S saves it, and
// the saved text comes back byte for byte when the board is opened again. A note in Japanese opened
// in the window grows to its text once its characters are baked.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"
#include "formats/board_file.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

struct NoteEditing : WindowRun {
    std::vector<Item> Notes(const std::string& path, Camera* camera = nullptr) const {
        const BoardLoad load = SavedBoard(path);
        if (camera) *camera = load.camera;
        std::vector<Item> notes;
        for (const Item& it : load.items)
            if (it.kind == ItemKind::Note) notes.push_back(it);
        return notes;
    }
};

TEST_F(NoteEditing, ATypedNoteIsSavedAndOpensAgainByteForByte) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    // An empty board with a path, so that Ctrl+S saves without asking.
    const std::string board = home / "notes.wall";
    const auto made = Pinwall({"--shot", home / "made.png", "--save", board});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_TRUE(std::filesystem::exists(board));

    BackgroundProgram app(PinwallExe(), {board, "--window-pos", "160", "18"}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitUntilQuiet(app.pid));
    const Geometry g = GeometryOf(window);
    ASSERT_GT(g.w, 600);

    // N with the pointer on the board: the note opens there, ready for typing.
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(g.x + g.w / 2 + 100), std::to_string(g.y + g.h / 2)}));
    ASSERT_TRUE(SendAndDraw(window, {"key", "n"}));
    ASSERT_TRUE(WaitFor([&] { return Title(window).find("\xE2\x80\xA2") != std::string::npos; }))
        << "adding a note marks the board changed: " << Title(window);
    ASSERT_TRUE(WindowQuiet(window));
    // Letters outside ASCII come through the clipboard: xdotool types them by lending a spare key
    // to each and taking it back at once, and the program, reading the key a moment later, may
    // read it through the next loan. Each piece is drawn before the next comes: within one frame
    // the interface library takes typed characters before the keys pressed with them.
    const std::string pasted =
        "\xC3\xBC\xC3\x9F"
        "e \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC";
    ASSERT_TRUE(WriteBytes(home / "pasted.txt", pasted));
    BackgroundProgram clipboard("/usr/bin/xclip", {"-quiet", "-i", "-selection", "clipboard", home / "pasted.txt"});
    ASSERT_TRUE(WaitFor([&] {
        return RunProgram("/usr/bin/xclip", {"-o", "-selection", "clipboard"}, {}, 10).out == pasted;
    }));
    ASSERT_TRUE(SendAndSettle(window, {"type", "--delay", "40", "Gr"}));
    ASSERT_TRUE(SendAndSettle(window, {"key", "ctrl+v"}));
    ASSERT_TRUE(SendAndSettle(window, {"key", "Return"}));
    // Keys of commands type text while the note is edited (f would fit, s nothing, 1 shading).
    ASSERT_TRUE(SendAndSettle(window, {"type", "--delay", "40", "fs1 and a longer line  "}));
    ASSERT_TRUE(SendAndSettle(window, {"key", "Return"}));

    // A click outside the note ends the edit; then Ctrl+S saves.
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(g.x + 80), std::to_string(g.y + g.h - 80)}));
    ASSERT_TRUE(SendAndSettle(window, {"click", "1"}));
    Xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(WaitFor([&] { return Title(window) == "notes.wall  \xE2\x80\x94  Pinwall"; })) << Title(window);

    const std::string typed =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC\nfs1 and a longer line";
    Camera camera;
    std::vector<Item> notes = Notes(board, &camera);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, typed) << "the trailing spaces and line break go when the edit ends";
    EXPECT_EQ(notes[0].name, "Note");
    // It was added 30 pixels high, centred on the pointer (100 right of the window centre), and
    // grew to the right and down as the text came: its top-left corner stayed 90 pixels (three
    // line heights, half the least width) left of the pointer and 33 above it.
    EXPECT_NEAR(notes[0].fontSize * camera.zoom, 30, 0.01f);
    EXPECT_NEAR((notes[0].x - camera.x) * camera.zoom + g.w / 2.0f, g.w / 2.0f + 100 - 90, 1.5f);
    EXPECT_NEAR((notes[0].y - camera.y) * camera.zoom + g.h / 2.0f, g.h / 2.0f - 33, 1.5f);
    EXPECT_GT(notes[0].w * camera.zoom, 180) << "the long line made it wider than its least width";
    app.Stop(SIGTERM);

    // Opened again (and saved again by the program), the text is the same.
    const auto again = Pinwall({"--shot", home / "again.png", board, "--save", home / "again.wall"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    notes = Notes(home / "again.wall");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, typed);
}

TEST_F(NoteEditing, AJapaneseNoteGrowsToItsTextOnceItsGlyphsAreBakedInTheWindow) {
    // A board whose note in Japanese and Chinese was stored with a wrong size: the loader sizes it
    // before the window has baked its characters, which happens on another thread afterwards.
    Item note = MakeNote(
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\xE4\xB8\xAD\xE6\x96\x87\n"
        "\xE6\x9C\x80\xE5\xBE\x8C\xE3\x81\xAE\xE8\xA1\x8C\xE3\x81\xBE\xE3\x81\xA7\xE5\x85\xA8\xE9\x83\xA8"
        "\xE8\xA6\x8B\xE3\x81\x88\xE3\x82\x8B",
        {0, 0}, 40);
    note.w = note.h = 5;
    const std::vector<const Item*> items{&note};
    const std::vector<uint8_t> bytes = SerializeBoard(items);
    const std::string board = home / "cjk.wall";
    ASSERT_TRUE(WriteBytes(board, std::string(bytes.begin(), bytes.end())));

    BackgroundProgram app(PinwallExe(), {board, "--window-pos", "160", "18"}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitUntilQuiet(app.pid));

    // Ctrl+S saves the board as it is; a save from before the glyphs arrived is taken again.
    const float f = 40;
    auto written = [&] { return std::filesystem::last_write_time(board); };
    auto last = written();
    // A Ctrl+S that comes while the last save is still finishing is refused with a message, so
    // the key is sent again whenever a second has passed without a new write.
    auto sent = std::chrono::steady_clock::now();
    Xdotool({"key", "ctrl+s"});
    float width = 0, height = 0;
    const bool fits = WaitFor([&] {
        if (written() == last) {
            if (std::chrono::steady_clock::now() - sent < std::chrono::seconds(1)) return false;
        } else {
            last = written();
            const std::vector<Item> notes = Notes(board);
            if (notes.size() == 1) width = notes[0].w, height = notes[0].h;
            if (width > 8 * f) return true;
        }
        sent = std::chrono::steady_clock::now();
        Xdotool({"key", "ctrl+s"});
        return false;
    });
    EXPECT_TRUE(fits) << "width " << width << ": still measured with the missing glyph";
    EXPECT_NEAR(height, 2 * 0.6f * f + 3 * f, 1e-3f);
    app.Stop(SIGTERM);
}

}  // namespace
}  // namespace pinwall::test
