// The screenshot-scene options: selection, rotation, the save prompt, the logo, framing an item,
// the pen style and the library's view.
#include <filesystem>

#include "board/stroke_data.h"
#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

// Below the top bar: the board and what floats over it.
constexpr int kBelowTopBar = 41;

// Pixels of the colour from row y0 down.
int Count(const Picture& p, int r, int g, int b, int tolerance, int y0 = 0) {
    int n = 0;
    for (int y = y0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) ++n;
    return n;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Box BoxOf(const Picture& p, int r, int g, int b, int tolerance) {
    Box box;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) {
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
            }
    return box;
}

struct Scenes : E2eRun {
    std::string red, blue;
    void SetUp() override {
        red = home / "red.png";
        blue = home / "blue.png";
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#ff0000", red}).exitCode, 0);
        ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "200x200", "xc:#0000ff", blue}).exitCode, 0);
    }
    Picture Shot(const std::string& name, std::vector<std::string> args) {
        args.insert(args.begin(), {"--shot", home / name, "--grid", "0"});
        ProgramResult r = Pinwall(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return LoadPicture(home / name);
    }
};

// The selection outline colour (0.3725, 0.5804, 1.0) at alpha 0.85 or 0.55 over the background,
// counted in the columns x0..x1 below the top bar (whose dials are blue too).
int OutlinePixels(const Picture& p, int x0, int x1) {
    int n = 0;
    for (int y = kBelowTopBar; y < p.height; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[2] > 150 && c[2] > c[0] + 60 && c[1] > c[0] + 25 && c[1] < c[2]) ++n;
        }
    return n;
}

TEST_F(Scenes, SelectAllAndSelectLastOutlineTheirItems) {
    // The red picture lands left of the blue one; the window's halves tell them apart.
    const Picture none = Shot("none.png", {red, blue});
    const Picture all = Shot("all.png", {"--select-all", red, blue});
    const Picture last = Shot("last.png", {"--select-last", red, blue});
    const int mid = none.width / 2;
    EXPECT_LT(OutlinePixels(none, 0, none.width), 50);
    EXPECT_GT(OutlinePixels(all, 0, mid), 400);
    EXPECT_GT(OutlinePixels(all, mid, all.width), 400);
    EXPECT_LT(OutlinePixels(last, 0, mid - 100), 50);
    EXPECT_GT(OutlinePixels(last, mid, last.width), 400);
}

TEST_F(Scenes, RotateTurnsTheSelection) {
    Picture straight = Shot("straight.png", {"--select-all", red});
    Picture turned = Shot("turned.png", {"--select-all", "--rotate", "30", red});
    const Box a = BoxOf(straight, 255, 0, 0, 10), b = BoxOf(turned, 255, 0, 0, 10);
    ASSERT_GE(a.x1, 0);
    ASSERT_GE(b.x1, 0);
    // An axis-aligned picture fills the corners of its box; a turned one leaves them empty.
    // (The corner handles sit on the corners themselves; look a little inside.)
    EXPECT_LE(ChannelDistance(straight.At(a.x0 + 10, a.y0 + 10), 255, 0, 0), 10);
    EXPECT_GT(ChannelDistance(turned.At(b.x0 + 10, b.y0 + 10), 255, 0, 0), 100);
    EXPECT_GT(ChannelDistance(turned.At(b.x1 - 10, b.y1 - 10), 255, 0, 0), 100);
}

TEST_F(Scenes, ARotatedPicturesTypeBadgeShowsItsWordAndIcon) {
    // Saved turned, then opened without a selection: only the badge draws over the picture.
    const std::string board = home / "turned.wall";
    ASSERT_EQ(Pinwall({"--shot", home / "t.png", "--select-all", "--rotate", "30", "--save", board, red}).exitCode, 0);
    Picture p = Shot("badge.png", {board});
    const Box box = BoxOf(p, 255, 0, 0, 10);
    ASSERT_GE(box.x1, 0);
    // The badge's light text over red: green and blue lifted well above the red's own.
    int text = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[0] > 150 && c[1] > 45 && c[2] > 45 && c[1] < 200) ++text;
        }
    EXPECT_GT(text, 15) << "the pill is not an empty bar";
}

TEST_F(Scenes, NamesInAnyScriptReadInTheTabStrip) {
    // A board named in Japanese and one named with question marks, the glyph a font without the
    // characters falls back to: their tabs must not look the same.
    const std::string japanese = home / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.wall";  // 日本語
    const std::string marks = home / "???.wall";
    for (const std::string& board : {japanese, marks})
        ASSERT_EQ(Pinwall({"--shot", home / "m.png", "--save", board, red}).exitCode, 0);
    Picture a = Shot("japanese.png", {japanese});
    Picture b = Shot("marks.png", {marks});
    ASSERT_EQ(a.width, b.width);
    int differ = 0;
    for (int y = 0; y < kBelowTopBar; ++y)
        for (int x = 0; x < 220; ++x)
            if (ChannelDistance(a.At(x, y), b.At(x, y)[0], b.At(x, y)[1], b.At(x, y)[2]) > 40) ++differ;
    EXPECT_GT(differ, 30) << "the Japanese title is drawn with its own glyphs";
}

TEST_F(Scenes, AskShowsTheSavePromptWithItsButtons) {
    Picture p = Shot("ask.png", {"--ask", red});
    // The amber dot before the title, the primary button's blue, and the dimmed board around it.
    EXPECT_GT(Count(p, 245, 181, 68, 30), 20);
    EXPECT_GT(Count(p, 111, 162, 255, 40) + Count(p, 106, 91, 255, 40), 200);
    Picture plain = Shot("plain.png", {red});
    EXPECT_EQ(Count(plain, 245, 181, 68, 30, kBelowTopBar), 0) << "no prompt: the amber is only the tab's unsaved dot";
    EXPECT_LT(p.At(5, 400)[0] + p.At(5, 400)[1], plain.At(5, 400)[0] + plain.At(5, 400)[1]);
}

TEST_F(Scenes, HelpOverlayShowsItsSections) {
    Picture p = Shot("help.png", {"--help"});
    // Rows of bright and secondary text fill the centred panel.
    int text = 0;
    for (int y = 200; y < 600; ++y)
        for (int x = 300; x < 980; ++x)
            if (p.At(x, y)[0] > 150) ++text;
    EXPECT_GT(text, 3000);
}

// Pixels of an active toolbar button (the accent over the dark bar) in the window's bottom band.
int ActiveButtonPixels(const Picture& p) {
    int n = 0;
    for (int y = p.height - 70; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[0] >= 35 && c[0] <= 60 && c[2] >= c[0] + 18 && c[2] <= 110 && c[1] >= c[0] && c[1] <= c[2]) ++n;
        }
    return n;
}

// Pixels of the bottom band that differ between two shots.
int BottomBandChanges(const Picture& a, const Picture& b) {
    int n = 0;
    for (int y = a.height - 70; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (ChannelDistance(a.At(x, y), b.At(x, y)[0], b.At(x, y)[1], b.At(x, y)[2]) > 30) ++n;
    return n;
}

TEST_F(Scenes, ItemToolbarFollowsASelectedModelOrVideo) {
    const std::string model = "/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
    ASSERT_TRUE(std::filesystem::exists(model)) << "missing test model (assimp-testmodels)";
    // The fitted card ends just above the bottom band, where the bar appears under it.
    const Picture none = Shot("model.png", {model});
    const Picture chosen = Shot("chosen.png", {"--select-last", model});
    const Picture locked = Shot("locked.png", {"--select-last", "--lock", model});
    EXPECT_LT(ActiveButtonPixels(none), 20);
    // "Lit" is the current shading; a locked view adds the active lock button.
    EXPECT_GT(ActiveButtonPixels(chosen), 800);
    EXPECT_GT(ActiveButtonPixels(locked), ActiveButtonPixels(chosen) + 300);
    // Unselected, a locked model's badge carries the blue lock disc.
    auto blueDisc = [](const Picture& p) {
        int n = 0;
        for (int y = 0; y < p.height / 3; ++y)
            for (int x = p.width / 2; x < p.width; ++x)
                if (const uint8_t* c = p.At(x, y); c[2] > 70 && c[2] > c[0] + 30 && c[1] > c[0] + 10) ++n;
        return n;
    };
    const Picture lockedAlone = Shot("locked-alone.png", {"--lock", model});
    EXPECT_GT(blueDisc(lockedAlone), blueDisc(none) + 60);

    const std::string clip = home / "clip.mp4";
    ASSERT_EQ(RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=10", "-t",
                                             "2", "-pix_fmt", "yuv420p", clip})
                  .exitCode,
              0);
    const Picture video = Shot("video.png", {clip});
    const Picture videoChosen = Shot("video-chosen.png", {"--select-last", clip});
    // The transport, the seek bar, the time and "Frame": a bar some 450 units wide.
    EXPECT_GT(BottomBandChanges(video, videoChosen), 3000);
}

// Pixels of the danger rows' pink-red label text (not the pure red of the test picture).
int DangerText(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[0] >= 140 && c[1] >= 70 && c[1] <= 130 && c[2] >= 75 && c[2] <= 140 && c[0] - c[1] >= 50) ++n;
        }
    return n;
}

TEST_F(Scenes, ContextMenuShowsTheItemEntriesOrTheBoardEntries) {
    const Picture plain = Shot("plain.png", {red});
    const Picture item = Shot("item-menu.png", {"--select-last", "--context", red});
    const Picture boardMenu = Shot("board-menu.png", {"--context", red});
    // The item menu ends with the danger row "Delete" in its red; the board menu has no such row.
    const int before = DangerText(plain);  // a few edge pixels of the picture's badge
    EXPECT_GT(DangerText(item), before + 40);
    // A model's menu, the longest, still shows its last row in an 800-high window.
    const std::string model = "/usr/share/assimp/models/OBJ/WusonOBJ.obj";
    if (std::filesystem::exists(model)) {
        const Picture modelMenu = Shot("model-menu.png", {"--select-last", "--context", model});
        EXPECT_EQ(modelMenu.height, 800);
        EXPECT_GT(DangerText(modelMenu), 40) << "the model menu's Delete row is in the window";
    }
    EXPECT_LE(DangerText(boardMenu), before + 5);
    // Both are a tall popup panel over the board.
    const int panel = Count(plain, 42, 43, 49, 8);
    EXPECT_GT(Count(item, 42, 43, 49, 8), panel + 40000);
    EXPECT_GT(Count(boardMenu, 42, 43, 49, 8), panel + 30000);
}

TEST_F(Scenes, HoverDrawsThePinButtonAndPixelSizeAtTheCentre) {
    const Picture plain = Shot("plain.png", {red});
    const Picture hover = Shot("hover.png", {"--hover", red});
    const Box box = BoxOf(plain, 255, 0, 0, 10);
    ASSERT_GE(box.x1, 0);
    // Dark pixels inside the picture: its badge only, or also the pin disc and the size pill.
    auto dark = [&](const Picture& p) {
        int n = 0;
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x)
                if (p.At(x, y)[0] < 90) ++n;
        return n;
    };
    EXPECT_GT(dark(hover), dark(plain) + 300);

    // With the pen in hand the pointer draws: no pin button, size pill or hover outline.
    const Picture pen = Shot("pen.png", {"--draw", red});
    const Picture penHover = Shot("pen-hover.png", {"--hover", "--draw", red});
    EXPECT_LE(dark(penHover), dark(pen) + 20);
}

}  // namespace
}  // namespace pinwall::test

namespace pinwall::test {
namespace {

// Pixels of title text (light grey on the bar's near-black) in a stretch of the top bar.
int TabTextPixels(const Picture& p, int x0, int x1) {
    int n = 0;
    for (int y = 10; y < 38; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[0] > 80 && c[1] > 80 && c[2] > 80 && std::abs(c[0] - c[2]) < 30) ++n;
        }
    return n;
}

TEST_F(Scenes, TabsShowInTheBarWithTheirUnsavedMark) {
    const Picture one = Shot("one.png", {red});
    const Picture three = Shot("three.png", {"--tabs", red});
    // One tab is 220 wide from 44; the two demonstration tabs follow it.
    EXPECT_LT(TabTextPixels(one, 300, 700), 10) << "nothing right of the only tab and its new-tab button";
    EXPECT_GT(TabTextPixels(three, 270, 470), 40) << "the second tab's title";
    EXPECT_GT(TabTextPixels(three, 490, 690), 40) << "the third tab's title";
    // The unsaved third tab carries the amber dot at its right end; the saved second one none.
    auto amber = [&](int x0, int x1) {
        int n = 0;
        for (int y = 10; y < 38; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* c = three.At(x, y);
                if (c[0] > 120 && c[0] > c[2] + 70 && c[1] > c[2] + 30) ++n;
            }
        return n;
    };
    EXPECT_EQ(amber(270, 480), 0);
    EXPECT_GT(amber(490, 704), 8);
}

TEST_F(Scenes, TheLogoMenuOpensTheBoardMenuAtTheCentre) {
    const Picture plain = Shot("plain.png", {red});
    const Picture menu = Shot("menu.png", {"--logo-menu", red});
    // The menu's panel covers the red picture right and below the window centre.
    EXPECT_LE(ChannelDistance(plain.At(700, 500), 255, 0, 0), 30);
    EXPECT_GT(ChannelDistance(menu.At(700, 500), 255, 0, 0), 200);
    // The logo glows: its surroundings are bluer than without the menu.
    EXPECT_GT(menu.At(8, 20)[2], plain.At(8, 20)[2]);
}

TEST_F(Scenes, LogoHoverLightsTheLogo) {
    const Picture plain = Shot("plain.png", {red});
    const Picture hover = Shot("hover.png", {"--logo-hover", red});
    // The glow round the logo is blue; the board below it is not touched.
    EXPECT_GT(hover.At(8, 20)[2], plain.At(8, 20)[2] + 3);
    EXPECT_EQ(ChannelDistance(hover.At(700, 500), plain.At(700, 500)[0], plain.At(700, 500)[1], plain.At(700, 500)[2]),
              0);
}

TEST_F(Scenes, FrameKindFitsTheCameraToTheChosenItemOfAKind) {
    // Two pictures side by side: framing the second (0-based 1) puts blue in the middle, the first red.
    const Picture second = Shot("second.png", {red, blue, "--frame-kind", "picture", "1"});
    const Picture first = Shot("first.png", {red, blue, "--frame-kind", "1", "0"});
    const int cx = second.width / 2, cy = (second.height + kBelowTopBar) / 2;
    EXPECT_LE(ChannelDistance(second.At(cx, cy), 0, 0, 255), 30);
    EXPECT_LE(ChannelDistance(first.At(cx, cy), 255, 0, 0), 30);
    // 60 % of its width as margin on each side: the picture spans 1 / 2.2 of the framed width.
    const Box b = BoxOf(second, 0, 0, 255, 30);
    const float wide = static_cast<float>(b.x1 - b.x0 + 1), high = static_cast<float>(b.y1 - b.y0 + 1);
    EXPECT_NEAR(wide / high, 1.0f, 0.05f);
    EXPECT_LT(wide, second.width / 2.2f + 4);
}

TEST_F(Scenes, StyleSetsThePenStyleOfWhatIsDrawn) {
    for (const auto& [given, kept] : std::vector<std::pair<const char*, int>>{{"1", 1}, {"2", 2}, {"9", 2}, {"0", 0}}) {
        SCOPED_TRACE(given);
        const std::string board = home / "style.wall";
        Shot("style.png", {"--style", given, "--shape", "scribble", "--save", board});
        BoardLoad load;
        std::string message;
        const FileBytes bytes = ReadWholeFile(board);
        ASSERT_TRUE(bytes.ok && ParseBoard(bytes.bytes, load, message)) << message;
        int drawings = 0;
        for (const Item& it : load.items)
            if (it.kind == ItemKind::Drawing && it.strokes) {
                ++drawings;
                EXPECT_EQ(it.strokes->style, kept);
            }
        EXPECT_EQ(drawings, 1);
    }
}

TEST_F(Scenes, LibraryViewOpensTheLibraryInTheChosenView) {
    const std::string lib = home / "lib";
    Shot("saved.png", {"--library-dir", lib, red, blue, "--save", home / "Board one.wall"});
    const Picture board = Shot("board.png", {"--library-dir", lib, red});
    const Picture cards = Shot("cards.png", {"--library-dir", lib, "--library-view", "0", red});
    const Picture list = Shot("list.png", {"--library-dir", lib, "--library-view", "1", red});
    const Picture clamped = Shot("clamped.png", {"--library-dir", lib, "--library-view", "5", red});
    ASSERT_FALSE(board.Empty() || cards.Empty() || list.Empty() || clamped.Empty());
    // The window covers the board's red in both views, and the two views differ.
    const int x = board.width / 2, y = board.height * 3 / 4;
    EXPECT_LT(ChannelDistance(board.At(x, y), 255, 0, 0), 40);
    EXPECT_GT(ChannelDistance(cards.At(x, y), 255, 0, 0), 200);
    EXPECT_GT(ChannelDistance(list.At(x, y), 255, 0, 0), 200);
    EXPECT_NE(cards.rgba, list.rgba);
    EXPECT_EQ(list.rgba, clamped.rgba) << "5 is clamped to the last view";
}

}  // namespace
}  // namespace pinwall::test
