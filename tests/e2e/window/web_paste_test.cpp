// Web addresses pasted into a real window, with xclip as the program that copied them and the
// pictures served from 127.0.0.1: a picture's address lands as its picture at the pointer, and
// Ctrl+Shift+V on a page's address brings every picture of the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"
#include "e2e/window/xdnd_source.h"
#include "media/picture/image_asset.h"
#include "support/http_server.h"

namespace pinwall::test {
namespace {

HttpReply Serve(const std::string& path) {
    HttpReply r;
    if (path == "/blue.png" || path == "/sky%20blue.png") {
        r.body = SolidPng(90, 60, 0, 0, 255);
    } else if (path == "/a.png") {
        r.body = SolidPng(40, 40, 0, 200, 0);
    } else if (path == "/b.png") {
        r.body = SolidPng(30, 50, 200, 200, 0);
    } else if (path == "/gallery") {
        r.headers = {{"Content-Type", "text/html"}};
        r.body = "<html><body><img src='a.png' width=40 height=40><img src='/b.png' width=30 height=50></body></html>";
    } else {
        r.status = 404;
        r.reason = "Not Found";
    }
    return r;
}

int Pictures(const BoardLoad& load) {
    int n = 0;
    for (const Item& it : load.items) n += it.kind == ItemKind::Picture;
    return n;
}

using WebPaste = WindowRun;

TEST_F(WebPaste, APastedAddressLandsAsItsPictureAndAPagePastesAllOfItsPictures) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/xclip"))
        GTEST_SKIP() << "xdotool or xclip missing";
    TestHttpServer server(Serve);
    ASSERT_TRUE(server.Running());
    const std::string red = home / "red.png";
    ASSERT_TRUE(WriteBytes(red, SolidPng(50, 40, 230, 20, 20)));
    const std::string boardPath = home / "web.wall";
    ASSERT_EQ(Pinwall({"--shot", home / "start.png", red, "--save", boardPath}).exitCode, 0);
    const std::string title = "web.wall  \xE2\x80\x94  Pinwall";
    BackgroundProgram program(PinwallExe(), {boardPath}, Env());
    const std::string window = WindowOf(program.pid);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitFor([&] { return Title(window) == title; })) << Title(window);
    const Geometry at = GeometryOf(window);
    const auto save = [&] {
        Xdotool({"windowfocus", "--sync", window});
        Xdotool({"key", "ctrl+s"});
        EXPECT_TRUE(WaitFor([&] { return Title(window) == title; })) << Title(window);
        return SavedBoard(boardPath);
    };
    const auto offer = [&](const std::string& text) {
        const std::string file = home / "offer.txt";
        ASSERT_TRUE(WriteBytes(file, text));
        RunProgram("/bin/sh",
                   {"-c", "/usr/bin/xclip -selection clipboard -t UTF8_STRING -i '" + file + "' >/dev/null 2>&1"}, {},
                   20);
    };

    // The address of a picture, copied as text: the picture comes, centred on the pointer.
    offer(server.Url("/blue.png") + "\n");
    Xdotool({"windowfocus", "--sync", window});
    long before = Frames(window);
    Xdotool({"mousemove", std::to_string(at.x + 300), std::to_string(at.y + 250)});
    ASSERT_TRUE(WaitFor([&] { return Frames(window) > before; }));
    Xdotool({"key", "ctrl+v"});
    ASSERT_TRUE(WaitFor([&] { return Title(window) != title; }));
    BoardLoad board = save();
    ASSERT_EQ(Pictures(board), 2);
    const Item& pasted = board.items.back();
    EXPECT_EQ(pasted.name, "blue.png");
    ASSERT_TRUE(pasted.image);
    EXPECT_EQ(pasted.image->width, 90);
    EXPECT_EQ(pasted.image->sourcePath, server.Url("/blue.png"));
    EXPECT_EQ(std::string(pasted.image->bytes.begin(), pasted.image->bytes.end()), SolidPng(90, 60, 0, 0, 255));
    const Camera& cam = board.camera;
    EXPECT_NEAR((pasted.x + pasted.w * 0.5f - cam.x) * cam.zoom + at.w * 0.5f, 300, 2) << "centred on the pointer";
    EXPECT_NEAR((pasted.y + pasted.h * 0.5f - cam.y) * cam.zoom + at.h * 0.5f, 250, 2);

    // A page's address with Ctrl+Shift+V: both of its pictures, in one step.
    offer(server.Url("/gallery"));
    before = Frames(window);
    Xdotool({"mousemove", std::to_string(at.x + 500), std::to_string(at.y + 300)});
    ASSERT_TRUE(WaitFor([&] { return Frames(window) > before; }));
    Xdotool({"key", "ctrl+shift+v"});
    ASSERT_TRUE(WaitFor([&] { return Title(window) != title; }));
    board = save();
    ASSERT_EQ(Pictures(board), 4);
    std::vector<std::string> names;
    for (const Item& it : board.items) names.push_back(it.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "a.png"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "b.png"), names.end());

    // One undo takes the page's pictures away together.
    Xdotool({"key", "ctrl+z"});
    ASSERT_TRUE(WaitFor([&] { return Title(window) != title; }));
    EXPECT_EQ(Pictures(save()), 2);
}

// A browser drags a picture's address as a text/uri-list: the picture is downloaded and lands at
// the drop point, named after the address.
TEST_F(WebPaste, ADroppedAddressLandsAsItsPictureAtTheDropPoint) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    TestHttpServer server(Serve);
    ASSERT_TRUE(server.Running());
    const std::string red = home / "red.png";
    ASSERT_TRUE(WriteBytes(red, SolidPng(50, 40, 230, 20, 20)));
    const std::string boardPath = home / "drop.wall";
    ASSERT_EQ(Pinwall({"--shot", home / "start.png", red, "--save", boardPath}).exitCode, 0);
    const std::string title = "drop.wall  \xE2\x80\x94  Pinwall";
    BackgroundProgram program(PinwallExe(), {boardPath}, Env());
    const std::string window = WindowOf(program.pid);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitFor([&] { return Title(window) == title; })) << Title(window);
    const Geometry at = GeometryOf(window);
    long before = Frames(window);
    Xdotool({"mousemove", std::to_string(at.x + 400), std::to_string(at.y + 300)});
    ASSERT_TRUE(WaitFor([&] { return Frames(window) > before; }));
    ASSERT_TRUE(DropUriList(window, at.x + 400, at.y + 300, server.Url("/sky%20blue.png") + "\r\n"));
    ASSERT_TRUE(WaitFor([&] { return Title(window) != title; }));
    Xdotool({"windowfocus", "--sync", window});
    Xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(WaitFor([&] { return Title(window) == title; })) << Title(window);
    const BoardLoad board = SavedBoard(boardPath);
    ASSERT_EQ(Pictures(board), 2);
    const Item& dropped = board.items.back();
    EXPECT_EQ(dropped.name, "sky blue.png");
    ASSERT_TRUE(dropped.image);
    EXPECT_EQ(dropped.image->width, 90);
    const Camera& cam = board.camera;
    EXPECT_NEAR((dropped.x + dropped.w * 0.5f - cam.x) * cam.zoom + at.w * 0.5f, 400, 2) << "centred on the drop point";
    EXPECT_NEAR((dropped.y + dropped.h * 0.5f - cam.y) * cam.zoom + at.h * 0.5f, 300, 2);
}

// Browsers drag a link as text/x-moz-url (UTF-16, "address\ntitle") or a picture as text/html
// holding its <img>, often without a text/uri-list: each lands as its picture at the drop point,
// as a local file dropped in a uri-list still does; a text that holds no address is refused.
TEST_F(WebPaste, ALinkOrPictureDraggedFromABrowserLandsAtTheDropPoint) {
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool missing";
    TestHttpServer server(Serve);
    ASSERT_TRUE(server.Running());
    const std::string red = home / "red.png", green = home / "green leaf.png";
    ASSERT_TRUE(WriteBytes(red, SolidPng(50, 40, 230, 20, 20)));
    ASSERT_TRUE(WriteBytes(green, SolidPng(20, 30, 20, 230, 20)));
    const std::string boardPath = home / "browser.wall";
    ASSERT_EQ(Pinwall({"--shot", home / "start.png", red, "--save", boardPath}).exitCode, 0);
    const std::string title = "browser.wall  \xE2\x80\x94  Pinwall";
    BackgroundProgram program(PinwallExe(), {boardPath}, Env());
    const std::string window = WindowOf(program.pid);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitFor([&] { return Title(window) == title; })) << Title(window);
    const Geometry at = GeometryOf(window);
    const auto utf16 = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii) out += {c, '\0'};
        return out;
    };
    // Drops the offers at the window point and returns the item that landed on the saved board.
    const auto dropAndSave = [&](int x, int y, const std::vector<DragOffer>& offers, size_t pictures) {
        EXPECT_TRUE(DropOffers(window, at.x + x, at.y + y, offers)) << offers.front().type;
        EXPECT_TRUE(WaitFor([&] { return Title(window) != title; })) << offers.front().type;
        Xdotool({"windowfocus", "--sync", window});
        Xdotool({"key", "ctrl+s"});
        EXPECT_TRUE(WaitFor([&] { return Title(window) == title; })) << Title(window);
        const BoardLoad board = SavedBoard(boardPath);
        EXPECT_EQ(Pictures(board), static_cast<int>(pictures));
        return board;
    };
    const auto expectCentredAt = [&](const BoardLoad& board, const Item& it, int x, int y) {
        const Camera& cam = board.camera;
        EXPECT_NEAR((it.x + it.w * 0.5f - cam.x) * cam.zoom + at.w * 0.5f, x, 2) << it.name;
        EXPECT_NEAR((it.y + it.h * 0.5f - cam.y) * cam.zoom + at.h * 0.5f, y, 2) << it.name;
    };

    // A link dragged out of a tab: UTF-16 without a byte-order mark, the address and its title.
    BoardLoad board = dropAndSave(300, 250, {{"text/x-moz-url", utf16(server.Url("/blue.png") + "\nBlue sky")}}, 2);
    ASSERT_EQ(board.items.size(), 2u);
    EXPECT_EQ(board.items.back().name, "blue.png");
    ASSERT_TRUE(board.items.back().image);
    EXPECT_EQ(board.items.back().image->width, 90);
    EXPECT_EQ(board.items.back().image->sourcePath, server.Url("/blue.png"));
    expectCentredAt(board, board.items.back(), 300, 250);

    // A picture dragged out of a page: its <img src>, since the link offered first leads nowhere.
    // More than three types come as a list on the source window.
    const std::string html = "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><img src=\"" +
                             server.Url("/b.png") + "\" alt=\"\">";
    board = dropAndSave(700, 420,
                        {{"text/x-moz-url", utf16("javascript:void(0)\nclick")},
                         {"text/_moz_htmlcontext", ""},
                         {"application/x-moz-nativeimage", ""},
                         {"text/html", html}},
                        3);
    ASSERT_EQ(board.items.size(), 3u);
    EXPECT_EQ(board.items.back().name, "b.png");
    ASSERT_TRUE(board.items.back().image);
    EXPECT_EQ(board.items.back().image->width, 30);
    expectCentredAt(board, board.items.back(), 700, 420);

    // A source that never hands over its data is given up, and the next drop is taken.
    EXPECT_FALSE(
        DropOffers(window, at.x + 400, at.y + 300, {{"text/x-moz-url", utf16(server.Url("/a.png") + "\na"), false}}));

    // A local file in a uri-list, through the same target.
    board = dropAndSave(200, 500, {{"text/uri-list", "file://" + home.path + "/green%20leaf.png\r\n"}}, 4);
    ASSERT_EQ(board.items.size(), 4u);
    EXPECT_EQ(board.items.back().name, "green leaf.png");
    expectCentredAt(board, board.items.back(), 200, 500);

    // Words are no address: the drop is refused.
    EXPECT_FALSE(DropOffers(window, at.x + 400, at.y + 300, {{"UTF8_STRING", "just some words"}}));
}

}  // namespace
}  // namespace pinwall::test
