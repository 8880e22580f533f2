// Copy and paste through the X clipboard with xclip as the other program: a copied picture comes
// out as its PNG, pictures, file lists and items from elsewhere paste at the pointer, and hostile
// clipboard data changes nothing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"
#include "media/picture/image_asset.h"

namespace pinwall::test {
namespace {

// Offers a file on the clipboard under a type, as another program would.
void Offer(const std::string& file, const std::string& type) {
    // xclip stays in the background to serve the selection, so its output goes to /dev/null;
    // otherwise it could hold the captured output open and keep the call waiting. Both arguments
    // stand in single quotes in the shell command and must not contain one.
    RunProgram("/bin/sh",
               {"-c", "/usr/bin/xclip -selection clipboard -t '" + type + "' -i '" + file + "' >/dev/null 2>&1"}, {},
               20);
}

// The types the clipboard's owner offers now.
std::string ClipboardTargets() {
    return RunProgram("/usr/bin/xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, {}, 20).out;
}

// The tests read results from the saved board file and use the window title as their signal: it
// differs from the clean title while the board has unsaved changes and returns to it after saving.
struct Clip : WindowRun {
    // The place is read once, in Start, so pointer positions worked out from it hold only while
    // the window is neither moved nor resized.
    struct Open {
        std::unique_ptr<BackgroundProgram> program;
        std::string window, board, title;
        Geometry at;
    };
    // A board holding the pictures, opened in a window of its own.
    Open Start(const std::string& name, const std::vector<std::string>& pictures) {
        // Two runs: the first builds the board from the pictures and saves it in screenshot mode,
        // the second opens that file in a window. Checks here are EXPECT because a function
        // returning a value cannot use ASSERT, so callers test for an empty window themselves.
        Open o;
        o.board = home / (name + ".wall");
        o.title = name + ".wall  \xE2\x80\x94  Pinwall";
        std::vector<std::string> args = {"--shot", home / (name + ".png")};
        args.insert(args.end(), pictures.begin(), pictures.end());
        args.insert(args.end(), {"--save", o.board});
        EXPECT_EQ(Pinwall(args).exitCode, 0);
        o.program = std::make_unique<BackgroundProgram>(PinwallExe(), std::vector<std::string>{o.board}, Env());
        o.window = WindowOf(o.program->pid);
        o.at = GeometryOf(o.window);
        EXPECT_TRUE(WaitFor([&] { return Title(o.window) == o.title; })) << Title(o.window);
        return o;
    }
    // Raised and given the keyboard: the windows overlap and no window manager moves the focus.
    static void Focus(const Open& o) {
        Xdotool({"windowraise", o.window});
        Xdotool({"windowfocus", "--sync", o.window});
    }
    // The key goes to the focused window, hence Focus first. On a board without changes the title
    // already matches, the wait ends at once and the file is read as it stands.
    BoardLoad Save(const Open& o) {
        Focus(o);
        Xdotool({"key", "ctrl+s"});
        EXPECT_TRUE(WaitFor([&] { return Title(o.window) == o.title; })) << Title(o.window);
        return SavedBoard(o.board);
    }
};

int Pictures(const BoardLoad& load) {
    int n = 0;
    for (const Item& it : load.items) n += it.kind == ItemKind::Picture;
    return n;
}

TEST_F(Clip, CopiedPicturesGoOutAsPngAndPicturesFilesAndItemsPasteAtThePointer) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/xclip"))
        GTEST_SKIP() << "xdotool or xclip missing";
    const std::string png = home / "green.png";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "120x80", "gradient:green-yellow", png}).exitCode, 0);
    Open one = Start("one", {png});
    ASSERT_FALSE(one.window.empty());

    // Ctrl+C on the picture: xclip reads its PNG back byte for byte.
    Xdotool({"mousemove", std::to_string(one.at.x + 640), std::to_string(one.at.y + 400)});
    Xdotool({"key", "ctrl+a", "key", "ctrl+c"});
    ASSERT_TRUE(WaitFor([&] {
        return RunProgram("/usr/bin/xclip", {"-o", "-selection", "clipboard", "-t", "image/png"}, {}, 10).out ==
               ReadBytes(png);
    }));

    // A PNG offered by another program pastes as a new picture at the pointer.
    const std::string red = home / "red.png";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "50x40", "xc:#e01010", red}).exitCode, 0);
    Offer(red, "image/png");
    Xdotool({"mousemove", std::to_string(one.at.x + 300), std::to_string(one.at.y + 250), "key", "ctrl+v"});
    ASSERT_TRUE(WaitFor([&] { return Title(one.window) != one.title; }));
    BoardLoad board = Save(one);
    ASSERT_EQ(Pictures(board), 2);
    const Item& pasted = board.items.back();
    EXPECT_EQ(pasted.name, "Pasted image");
    const Camera& cam = board.camera;
    const float cx = (pasted.x + pasted.w * 0.5f - cam.x) * cam.zoom + one.at.w * 0.5f;
    const float cy = (pasted.y + pasted.h * 0.5f - cam.y) * cam.zoom + one.at.h * 0.5f;
    EXPECT_NEAR(cx, 300, 2) << "centred on the pointer";
    EXPECT_NEAR(cy, 250, 2);

    // A file list pastes those files.
    const std::string list = home / "files.txt";
    ASSERT_TRUE(WriteBytes(list, "file://" + red + "\r\nfile://" + png + "\r\n"));
    Offer(list, "text/uri-list");
    Xdotool({"key", "ctrl+v"});
    ASSERT_TRUE(WaitFor([&] { return Title(one.window) != one.title; }));
    ASSERT_TRUE(WaitFor([&] { return Pictures(Save(one)) == 4; })) << "both files arrived";

    // Items copied in one window paste into another with their picture and name.
    Open two = Start("two", {red});
    ASSERT_FALSE(two.window.empty());
    Focus(one);
    ASSERT_TRUE(SendAndDraw(one.window, {"mousemove", std::to_string(one.at.x + 640), std::to_string(one.at.y + 400)}));
    Xdotool({"key", "Escape", "key", "ctrl+a", "key", "ctrl+c"});
    ASSERT_TRUE(WaitFor([] { return ClipboardTargets().find("Pinwall.Items") != std::string::npos; }))
        << "the first window owns the clipboard: " << ClipboardTargets();
    Focus(two);
    ASSERT_TRUE(SendAndDraw(two.window, {"mousemove", std::to_string(two.at.x + 600), std::to_string(two.at.y + 420)}));
    Xdotool({"key", "ctrl+v"});
    ASSERT_TRUE(WaitFor([&] { return Title(two.window) != two.title; }));
    const BoardLoad second = Save(two);
    EXPECT_EQ(Pictures(second), 5) << "its own picture and the four from the first window";
    int pastedImages = 0;
    for (const Item& it : second.items) pastedImages += it.name == "Pasted image";
    EXPECT_EQ(pastedImages, 1) << "names are kept";
}

TEST_F(Clip, WithAutoOptimiseOnPastedBigPicturesArriveScaledAndRememberTheirFile) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/xclip"))
        GTEST_SKIP() << "xdotool or xclip missing";
    std::filesystem::create_directories(home / "config/Pinwall");
    // Written before Start, so the settings are in place when the program launches.
    ASSERT_TRUE(WriteBytes(home / "config/Pinwall/settings.ini",
                           "# Pinwall settings\nautoOptimizeImages = 1\nmaxImageSide = 512\n"));
    const std::string big = home / "big.png", small = home / "small.png";
    // Plasma noise compresses poorly, which makes the file large enough for the size comparison
    // below to mean something.
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "1600x1000", "plasma:", big}).exitCode, 0);
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "200x100", "xc:#336699", small}).exitCode, 0);
    Open one = Start("light", {});
    ASSERT_FALSE(one.window.empty());
    const std::string list = home / "files.txt";
    ASSERT_TRUE(WriteBytes(list, "file://" + big + "\r\nfile://" + small + "\r\n"));
    Offer(list, "text/uri-list");
    Xdotool({"mousemove", std::to_string(one.at.x + 640), std::to_string(one.at.y + 400), "key", "ctrl+v"});
    ASSERT_TRUE(WaitFor([&] { return Title(one.window) != one.title; }));
    BoardLoad saved;
    // The assignment keeps the board of the last attempt, so the loop below examines the very save
    // that held both pictures.
    ASSERT_TRUE(WaitFor([&] { return Pictures(saved = Save(one)) == 2; }));
    int checked = 0;
    for (const Item& it : saved.items) {
        if (it.kind != ItemKind::Picture) continue;
        ASSERT_TRUE(it.image);
        // The source path tells the two apart, so the order in which they arrive does not matter.
        // The longer side goes from 1600 to 512, a factor of 0.32, which takes 1000 to 320.
        if (it.image->sourcePath == big) {
            EXPECT_EQ(it.image->width, 512);
            EXPECT_EQ(it.image->height, 320);
            EXPECT_TRUE(it.image->optimised);
            EXPECT_LT(it.image->bytes.size(), std::filesystem::file_size(big));
        } else {
            EXPECT_FALSE(it.image->optimised) << "a small light picture stays as it came";
            EXPECT_EQ(it.image->width, 200);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// A PNG whose header claims 60000 × 60000 pixels: a real small PNG with its IHDR rewritten.
std::string HugePng(const std::string& small) {
    std::string png = ReadBytes(small);
    // A PNG starts with an 8-byte signature, then the IHDR chunk: length at 8, type at 12, 13 data
    // bytes at 16 and checksum at 29, ending at 33. Anything shorter is returned unchanged.
    if (png.size() < 33) return png;
    // PNG numbers are big-endian, so 60000 is written as the bytes 00 00 EA 60.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, 60000);
    put(20, 60000);
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12. It is
    // computed after both sizes are written; a stale one could get the file refused for its
    // checksum before its size mattered.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    put(29, static_cast<uint32_t>(crc));
    return png;
}

TEST_F(Clip, HostileClipboardDataChangesNothing) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/xclip"))
        GTEST_SKIP() << "xdotool or xclip missing";
    const std::string small = home / "small.png";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "30x20", "xc:#2040a0", small}).exitCode, 0);
    Open one = Start("hostile", {small});
    ASSERT_FALSE(one.window.empty());
    const std::string huge = home / "huge.png", bmp = home / "cut.bmp", text = home / "text.txt";
    ASSERT_TRUE(WriteBytes(huge, HugePng(small)));
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#808080", home / "whole.bmp"}).exitCode, 0);
    ASSERT_TRUE(WriteBytes(bmp, ReadBytes(home / "whole.bmp").substr(0, 400)));
    ASSERT_TRUE(WriteBytes(text, std::string(100u << 20, 'x')));
    Xdotool({"mousemove", std::to_string(one.at.x + 500), std::to_string(one.at.y + 300)});
    for (const auto& [file, type] : std::vector<std::pair<std::string, std::string>>{
             {huge, "image/png"}, {bmp, "image/bmp"}, {text, "UTF8_STRING"}}) {
        Offer(file, type);
        ASSERT_TRUE(SendAndDraw(one.window, {"key", "ctrl+v"}));
        ASSERT_TRUE(WaitUntilQuiet(one.program->pid));
        EXPECT_EQ(Title(one.window), one.title) << type << ": the board did not change";
        EXPECT_FALSE(Ended(*one.program)) << type << ": the program lives on";
    }
}

}  // namespace
}  // namespace pinwall::test
