// Web addresses named on the command line of the real program, served from 127.0.0.1: the picture
// lands, a saved board holds its bytes, and an address that cannot be had leaves the rest alone.
#include <filesystem>

#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "media/picture/image_asset.h"
#include "platform/files.h"
#include "support/http_server.h"

namespace pinwall::test {
namespace {

int CountNear(const Picture& p, int r, int g, int b, int tolerance) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) ++n;
    return n;
}

const std::string& RedPng() {
    static const std::string png = SolidPng(160, 120, 255, 0, 0);
    return png;
}

HttpReply Serve(const std::string& path) {
    HttpReply r;
    if (path == "/red.png" || path == "/pics/shared.png") {
        r.headers = {{"Content-Type", "image/png"}};
        r.body = RedPng();
    } else if (path == "/article") {
        r.headers = {{"Content-Type", "text/html"}};
        r.body = "<html><head><meta property='og:image' content='/pics/shared.png'></head></html>";
    } else {
        r.status = 404;
        r.reason = "Not Found";
    }
    return r;
}

using Web = E2eRun;

TEST_F(Web, APictureAddressOnTheCommandLineLandsAndIsSavedAsBytes) {
    TestHttpServer server(Serve);
    ASSERT_TRUE(server.Running());
    ProgramResult r = Pinwall({"--shot", home / "web.png", "--save", home / "web.wall", server.Url("/red.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = LoadPicture(home / "web.png");
    ASSERT_FALSE(p.Empty());
    EXPECT_GT(CountNear(p, 255, 0, 0, 6), 100000);
    // The board keeps the picture's bytes and remembers the address, never needing it again.
    FileBytes file = ReadWholeFile(home / "web.wall");
    ASSERT_TRUE(file.ok);
    BoardLoad board;
    std::string message;
    ASSERT_TRUE(ParseBoard(file.bytes, board, message)) << message;
    ASSERT_EQ(board.items.size(), 1u);
    ASSERT_TRUE(board.items[0].image);
    EXPECT_EQ(std::string(board.items[0].image->bytes.begin(), board.items[0].image->bytes.end()), RedPng());
    EXPECT_EQ(board.items[0].image->sourcePath, server.Url("/red.png"));
    EXPECT_EQ(board.items[0].name, "red.png");
}

TEST_F(Web, APageBringsItsPictureAndAFailedAddressLeavesTheRest) {
    TestHttpServer server(Serve);
    ASSERT_TRUE(server.Running());
    ProgramResult r = Pinwall({"--shot", home / "page.png", "--save", home / "page.wall", server.Url("/article"),
                               "http://127.0.0.1:1/offline.png", server.Url("/gone.jpg")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = LoadPicture(home / "page.png");
    ASSERT_FALSE(p.Empty());
    EXPECT_GT(CountNear(p, 255, 0, 0, 6), 10000);
    // The failures show their error dots.
    EXPECT_GT(CountNear(p, 255, 107, 97, 12), 2 * 20);
    FileBytes file = ReadWholeFile(home / "page.wall");
    ASSERT_TRUE(file.ok);
    BoardLoad board;
    std::string message;
    ASSERT_TRUE(ParseBoard(file.bytes, board, message)) << message;
    ASSERT_EQ(board.items.size(), 1u);
    EXPECT_EQ(board.items[0].name, "shared.png");
}

}  // namespace
}  // namespace pinwall::test
