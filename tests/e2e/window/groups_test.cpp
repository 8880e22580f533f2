// Groups and tables under real input: two pictures grouped with the keyboard move together when
// the group is dragged by its title, and undo and redo take the move back and forth; a table
// drawn with the table tool takes a picture dragged into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"

namespace pinwall::test {
namespace {

struct Organising : WindowRun {
    std::string board, window;
    Geometry at;
    std::unique_ptr<BackgroundProgram> program;

    std::string SavedTitle() const { return "board.wall  \xE2\x80\x94  Pinwall"; }

    // A board of two flat pictures side by side, saved by a screenshot run, open in a window.
    void OpenTwoPictures() {
        board = home / "board.wall";
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#d04040", home / "a.png"}).exitCode, 0);
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#4060d0", home / "b.png"}).exitCode, 0);
        ASSERT_EQ(Pinwall({"--shot", home / "made.png", home / "a.png", home / "b.png", "--save", board}).exitCode, 0);
        program = std::make_unique<BackgroundProgram>(PinwallExe(), std::vector<std::string>{board}, Env());
        ASSERT_GT(program->pid, 0);
        window = WindowOf(program->pid);
        ASSERT_FALSE(window.empty());
        at = GeometryOf(window);
        ASSERT_TRUE(WaitFor([&] { return Title(window) == SavedTitle(); })) << Title(window);
        ASSERT_TRUE(
            SendAndDraw(window, {"mousemove", std::to_string(at.x + at.w / 2), std::to_string(at.y + at.h - 60)}));
    }

    // Saves with Ctrl+S and reads the board back once the title shows it saved.
    BoardLoad Save() {
        Xdotool({"key", "ctrl+s"});
        EXPECT_TRUE(WaitFor([&] { return Title(window) == SavedTitle(); })) << Title(window);
        return SavedBoard(board);
    }
    void WaitUnsaved() {
        EXPECT_TRUE(WaitFor([&] { return Title(window) != SavedTitle(); })) << Title(window);
    }

    // A board point in screen coordinates, through the camera the board was saved with.
    std::pair<int, int> OnScreen(const BoardLoad& load, Vec2 p) const {
        const Camera& c = load.camera;
        return {at.x + static_cast<int>(std::lround((p.x - c.x) * c.zoom + at.w * 0.5f)),
                at.y + static_cast<int>(std::lround((p.y - c.y) * c.zoom + at.h * 0.5f))};
    }

    void Drag(std::pair<int, int> from, std::pair<int, int> to) {
        std::vector<std::string> args = {"mousemove", std::to_string(from.first), std::to_string(from.second),
                                         "mousedown", "1"};
        for (int i = 1; i <= 12; ++i)
            args.insert(args.end(), {"mousemove", std::to_string(from.first + (to.first - from.first) * i / 12),
                                     std::to_string(from.second + (to.second - from.second) * i / 12)});
        args.insert(args.end(), {"mouseup", "1"});
        ASSERT_TRUE(SendAndSettle(window, args));
    }
};

const Item* OnlyOf(const BoardLoad& load, uint8_t kind) {
    const Item* found = nullptr;
    for (const Item& it : load.items)
        if (it.kind == kind) {
            if (found) return nullptr;
            found = &it;
        }
    return found;
}

std::vector<Vec2> PicturePlaces(const BoardLoad& load) {
    std::vector<Vec2> out;
    for (const Item& it : load.items)
        if (it.kind == ItemKind::Picture) out.push_back({it.x, it.y});
    return out;
}

TEST_F(Organising, GroupedPicturesMoveWithTheirGroupAndUndoRedoTakeTheMoveBackAndForth) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    OpenTwoPictures();
    if (HasFatalFailure()) return;

    Xdotool({"key", "ctrl+a"});
    Xdotool({"key", "ctrl+g"});
    WaitUnsaved();
    const BoardLoad grouped = Save();
    const Item* group = OnlyOf(grouped, ItemKind::Group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name, "Group 1");
    int members = 0;
    for (const Item& it : grouped.items)
        if (it.parent == group->id) ++members;
    EXPECT_EQ(members, 2);
    const std::vector<Vec2> before = PicturePlaces(grouped);
    ASSERT_EQ(before.size(), 2u);

    // Drag the group by its title band, 150 window pixels right and 60 down.
    const auto title = OnScreen(grouped, {group->x + group->w * 0.5f, group->y + group->fontSize * 0.6f});
    Drag(title, {title.first + 150, title.second + 60});
    WaitUnsaved();
    const BoardLoad moved = Save();
    const std::vector<Vec2> after = PicturePlaces(moved);
    ASSERT_EQ(after.size(), 2u);
    const float dx = 150 / grouped.camera.zoom, dy = 60 / grouped.camera.zoom;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(after[i].x - before[i].x, dx, 3 / grouped.camera.zoom) << "member " << i;
        EXPECT_NEAR(after[i].y - before[i].y, dy, 3 / grouped.camera.zoom) << "member " << i;
    }
    ASSERT_NE(OnlyOf(moved, ItemKind::Group), nullptr) << "the group keeps both";

    Xdotool({"key", "ctrl+z"});
    WaitUnsaved();
    const std::vector<Vec2> undone = PicturePlaces(Save());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(undone[i].x, before[i].x, 0.01) << "undo puts member " << i << " back";
        EXPECT_NEAR(undone[i].y, before[i].y, 0.01);
    }
    Xdotool({"key", "ctrl+shift+z"});
    WaitUnsaved();
    const std::vector<Vec2> redone = PicturePlaces(Save());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(redone[i].x, after[i].x, 0.01) << "redo moves member " << i << " again";
        EXPECT_NEAR(redone[i].y, after[i].y, 0.01);
    }
}

TEST_F(Organising, ATableDrawnWithTheTableToolTakesAPictureDraggedIntoACell) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    OpenTwoPictures();
    if (HasFatalFailure()) return;
    const BoardLoad start = Save();
    const std::vector<Vec2> places = PicturePlaces(start);
    ASSERT_EQ(places.size(), 2u);

    // The board menu's "Table" row, found by its place under the header: right-click on empty
    // board just under the top bar, where the whole menu fits below the pointer.
    const int mx = at.x + 120, my = at.y + 50;
    ASSERT_TRUE(SendAndSettle(window, {"mousemove", std::to_string(mx), std::to_string(my), "click", "3"}));
    // Padding 5, header 44, separator 9, then rows of 28: "Paste", "Add files...", "Add note",
    // "Draw", "Table".
    ASSERT_TRUE(
        SendAndSettle(window, {"mousemove", std::to_string(mx + 60), std::to_string(my + 5 + 44 + 9 + 4 * 28 + 14)}));
    ASSERT_TRUE(SendAndSettle(window, {"click", "1"}));

    // A table dragged out on empty board below the pictures.
    const int tx = at.x + at.w / 2 - 250, ty = at.y + at.h - 330;
    Drag({tx, ty}, {tx + 500, ty + 260});
    WaitUnsaved();
    const BoardLoad withTable = Save();
    const Item* table = OnlyOf(withTable, ItemKind::Table);
    ASSERT_NE(table, nullptr) << "the table tool made a table";
    EXPECT_EQ(table->columns.size(), 1u) << "two columns";
    EXPECT_EQ(table->rows.size(), 3u) << "four rows";

    // The first picture dragged by its middle into the table's top-left cell.
    const Item* first = nullptr;
    for (const Item& it : withTable.items)
        if (it.kind == ItemKind::Picture) {
            first = &it;
            break;
        }
    ASSERT_NE(first, nullptr);
    const auto from = OnScreen(withTable, {first->x + first->w * 0.5f, first->y + first->h * 0.5f});
    const auto to = OnScreen(withTable, {table->x + table->w * 0.25f, table->y + table->h * 0.125f});
    Drag(from, to);
    WaitUnsaved();
    const BoardLoad filled = Save();
    const Item* tableNow = OnlyOf(filled, ItemKind::Table);
    ASSERT_NE(tableNow, nullptr);
    int inTable = 0;
    for (const Item& it : filled.items)
        if (it.kind == ItemKind::Picture && it.parent == tableNow->id) {
            ++inTable;
            EXPECT_EQ(it.cellColumn, 0);
            EXPECT_EQ(it.cellRow, 0);
        }
    EXPECT_EQ(inTable, 1);
}

std::string ClipboardText() { return RunProgram("/usr/bin/xclip", {"-o", "-selection", "clipboard"}, {}, 10).out; }

TEST_F(Organising, ThePickerPutsAPicturesColourInAPaletteAndOnTheClipboardAndSwatchesAnswerClicks) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/xclip"))
        GTEST_SKIP() << "xdotool or xclip missing";
    OpenTwoPictures();
    if (HasFatalFailure()) return;
    const BoardLoad start = Save();
    const Item* red = nullptr;
    for (const Item& it : start.items)
        if (it.kind == ItemKind::Picture && it.name == "a.png") red = &it;
    ASSERT_NE(red, nullptr);

    // I, then a click on the red picture.
    ASSERT_TRUE(SendAndSettle(window, {"key", "i"}));
    const auto middle = OnScreen(start, {red->x + red->w * 0.5f, red->y + red->h * 0.5f});
    Xdotool({"mousemove", std::to_string(middle.first), std::to_string(middle.second), "click", "1"});
    WaitUnsaved();
    EXPECT_TRUE(WaitFor([] { return ClipboardText() == "#D04040"; })) << ClipboardText();
    Xdotool({"key", "Escape"});
    const BoardLoad picked = Save();
    const Item* palette = OnlyOf(picked, ItemKind::Palette);
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->colours.size(), 1u);
    EXPECT_NEAR(palette->colours[0].r * 255, 0xD0, 0.6);
    EXPECT_NEAR(palette->colours[0].g * 255, 0x40, 0.6);
    EXPECT_NEAR(palette->colours[0].b * 255, 0x40, 0.6);

    // A click on the swatch copies its code again (the clipboard holds something else first).
    RunProgram("/bin/sh", {"-c", "printf other | /usr/bin/xclip -i -selection clipboard >/dev/null 2>&1"}, {}, 10);
    ASSERT_TRUE(WaitFor([] { return ClipboardText() == "other"; }));
    const Rect swatch = PaletteSwatch(*palette, 0, 0.12f);
    const auto centre = OnScreen(picked, {(swatch.x0 + swatch.x1) * 0.5f, (swatch.y0 + swatch.y1) * 0.55f});
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(centre.first), std::to_string(centre.second)}));
    Xdotool({"click", "1"});
    EXPECT_TRUE(WaitFor([] { return ClipboardText() == "#D04040"; })) << ClipboardText();

    // Its x in the top-right corner removes the colour, and with it the palette.
    const float zoom = picked.camera.zoom;
    const float w = (swatch.x1 - swatch.x0) * zoom;
    const float r = std::clamp(0.16f * w, 6.0f, 9.0f);
    const auto topRight = OnScreen(picked, {swatch.x1, swatch.y0});
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(topRight.first - static_cast<int>(r + 2)),
                                     std::to_string(topRight.second + static_cast<int>(r + 2))}));
    Xdotool({"click", "1"});
    WaitUnsaved();
    EXPECT_EQ(OnlyOf(Save(), ItemKind::Palette), nullptr) << "the last colour took its palette along";
}

// With the whole board in greyscale the picker still reads the picture's colour, not the grey
// the window shows.
TEST_F(Organising, ThePickerReadsColourOnAGreyscaleBoard) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    OpenTwoPictures();
    if (HasFatalFailure()) return;
    const BoardLoad start = Save();
    const Item* red = nullptr;
    for (const Item& it : start.items)
        if (it.kind == ItemKind::Picture && it.name == "a.png") red = &it;
    ASSERT_NE(red, nullptr);
    const auto middle = OnScreen(start, {red->x + red->w * 0.5f, red->y + red->h * 0.5f});

    ASSERT_TRUE(SendAndSettle(window, {"key", "alt+g"}));
    const Picture grey = Screen(home / "grey.png");
    ASSERT_FALSE(grey.Empty());
    const uint8_t* shown = grey.At(middle.first, middle.second);
    EXPECT_LE(std::abs(shown[0] - shown[1]) + std::abs(shown[1] - shown[2]), 6)
        << "the picture shows grey: " << int(shown[0]) << "," << int(shown[1]) << "," << int(shown[2]);

    ASSERT_TRUE(SendAndSettle(window, {"key", "i"}));
    Xdotool({"mousemove", std::to_string(middle.first), std::to_string(middle.second), "click", "1"});
    WaitUnsaved();
    Xdotool({"key", "Escape"});
    const BoardLoad picked = Save();
    const Item* palette = OnlyOf(picked, ItemKind::Palette);
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->colours.size(), 1u);
    EXPECT_NEAR(palette->colours[0].r * 255, 0xD0, 0.6);
    EXPECT_NEAR(palette->colours[0].g * 255, 0x40, 0.6);
    EXPECT_NEAR(palette->colours[0].b * 255, 0x40, 0.6);
}

// The opacity slider of a picture's toolbar, dragged with the pointer from 100 % to two fifths of
// its track, sets the picture's opacity, saved in the board; one Ctrl+Z takes the whole drag back.
// A release in the same frame as the last move once left the value where the frame before had it.
TEST_F(Organising, DraggingTheToolbarsOpacitySliderSetsThePicturesOpacity) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    OpenTwoPictures();
    if (HasFatalFailure()) return;
    const BoardLoad start = Save();
    const Item* red = nullptr;
    for (const Item& it : start.items)
        if (it.kind == ItemKind::Picture && it.name == "a.png") red = &it;
    ASSERT_NE(red, nullptr);
    ASSERT_FLOAT_EQ(red->opacity, 1);
    const auto middle = OnScreen(start, {red->x + red->w * 0.5f, red->y + red->h * 0.5f});
    const int bottom = OnScreen(start, {red->x, red->y + red->h}).second;
    ASSERT_TRUE(SendAndSettle(
        window, {"mousemove", std::to_string(middle.first), std::to_string(middle.second), "click", "1"}));
    // Away from the picture and its toolbar, so that no hover mark or tooltip covers the track.
    ASSERT_TRUE(SendAndSettle(window, {"mousemove", std::to_string(at.x + 20), std::to_string(at.y + at.h - 20)}));

    // The track below the picture: the longest run of accent-coloured pixels on one row, full
    // at 100 %, with the knob's centre 7 pixels past its end.
    const Picture bar = Screen(home / "bar.png");
    ASSERT_FALSE(bar.Empty());
    int trackY = -1, trackX0 = 0, trackX1 = 0;
    for (int y = bottom; y < std::min(bar.height, bottom + 120); ++y) {
        int run = 0;
        for (int x = at.x; x < std::min(bar.width, at.x + at.w); ++x) {
            run = ChannelDistance(bar.At(x, y), 95, 148, 255) <= 30 ? run + 1 : 0;
            if (run > trackX1 - trackX0 + 1) trackY = y, trackX0 = x - run + 1, trackX1 = x;
        }
    }
    ASSERT_GE(trackY, 0) << "no slider track below the picture";
    ASSERT_GE(trackX1 - trackX0, 50) << "the track at 100 % is about 78 pixels long";
    const int knob = trackX1 + 7, target = trackX0 + (knob - trackX0) * 2 / 5;
    // Pressed on the knob, moved and let go quickly: the press draws a frame of its own, the
    // moves and the release may reach the program within the next one, and the value is still
    // the one under the pointer when it was let go.
    ASSERT_TRUE(SendAndSettle(window, {"mousemove", std::to_string(knob), std::to_string(trackY)}));
    std::vector<std::string> drag = {"mousedown", "1"};
    for (int i = 1; i <= 8; ++i)
        drag.insert(drag.end(), {"mousemove", std::to_string(knob + (target - knob) * i / 8), std::to_string(trackY)});
    drag.insert(drag.end(), {"mouseup", "1"});
    ASSERT_TRUE(SendAndSettle(window, drag));
    WaitUnsaved();
    auto opacityOfRed = [](const BoardLoad& load) {
        for (const Item& it : load.items)
            if (it.kind == ItemKind::Picture && it.name == "a.png") return it.opacity;
        return -1.0f;
    };
    EXPECT_NEAR(opacityOfRed(Save()), 0.1f + 0.9f * 0.4f, 0.05f);
    ASSERT_TRUE(SendAndSettle(window, {"key", "ctrl+z"}));
    WaitUnsaved();
    EXPECT_FLOAT_EQ(opacityOfRed(Save()), 1) << "the drag is one undo step";
}

TEST_F(Organising, TheGroupNavigatorSlidesInOverTheLibraryWindow) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/convert", "/usr/bin/import"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    board = home / "board.wall";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#d04040", home / "a.png"}).exitCode, 0);
    ASSERT_EQ(Pinwall({"--shot", home / "made.png", home / "a.png", "--group", "--save", board}).exitCode, 0);
    const std::vector<std::string> args{"--library-dir", home / "lib", board};
    program = std::make_unique<BackgroundProgram>(PinwallExe(), args, Env());
    ASSERT_GT(program->pid, 0);
    window = WindowOf(program->pid);
    ASSERT_FALSE(window.empty());
    at = GeometryOf(window);
    ASSERT_TRUE(WaitFor([&] { return Title(window) == SavedTitle(); })) << Title(window);
    auto point = [&](int x, int y) {
        return std::vector<std::string>{"mousemove", std::to_string(at.x + x), std::to_string(at.y + y)};
    };
    // The navigator once shown, then the library opened and clicked: its window comes to the front.
    ASSERT_TRUE(SendAndSettle(window, point(at.w - 20, at.h / 2)));
    ASSERT_TRUE(SendAndSettle(window, point(at.w / 2, at.h / 2)));
    ASSERT_TRUE(SendAndSettle(window, {"key", "ctrl+l"}));
    ASSERT_TRUE(SendAndSettle(
        window, {"mousemove", std::to_string(at.x + at.w / 2), std::to_string(at.y + at.h - 150), "click", "1"}));
    const Picture closed = Screen(home / "closed.png");
    // The panel's place, right of the middle, clear of the window's edge strip.
    auto changed = [&](const Picture& p) {
        int n = 0;
        for (int y = at.y + 60; y < at.y + at.h - 60; ++y)
            for (int x = at.x + at.w - 250; x < at.x + at.w - 30; ++x) {
                const uint8_t* a = closed.At(x, y);
                if (ChannelDistance(p.At(x, y), a[0], a[1], a[2]) > 10) ++n;
            }
        return n;
    };
    ASSERT_TRUE(SendAndDraw(window, point(at.w - 20, at.h / 2)));
    EXPECT_TRUE(WaitFor([&] { return changed(Screen(home / "open.png")) > 1500; }, 20))
        << "the navigator shows over the library window";
}

}  // namespace
}  // namespace pinwall::test
