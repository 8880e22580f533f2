// Loader jobs whose path is a web address, against a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "formats/board_file.h"
#include "import/loader.h"
#include "import/picture_import.h"
#include "import/web_import.h"
#include "media/picture/image_asset.h"
#include "platform/files.h"
#include "support/http_server.h"

namespace pinwall {
namespace {

// A PNG whose header claims 60000 x 60000 pixels: too big to decode, whatever follows.
std::string PictureBomb() {
    std::string png = SolidPng(2, 2, 0, 0, 0);
    const uint8_t side[4] = {0x00, 0x00, 0xEA, 0x60};
    std::memcpy(png.data() + 16, side, 4);
    std::memcpy(png.data() + 20, side, 4);
    return png;
}

HttpReply Serve(const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    HttpReply r;
    if (path == "/pics/red%20one.png" || path == "/pics/cover.png") {
        r.body = SolidPng(6, 4, 255, 0, 0);
    } else if (path == "/pics/blue.png") {
        r.headers = {{"Content-Type", "image/png"}};
        r.body = SolidPng(5, 5, 0, 0, 255);
    } else if (path == "/pics/green.png") {
        r.body = SolidPng(3, 3, 0, 255, 0);
    } else if (path == "/page.html") {
        r.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        r.body = R"(<html><head><meta property="og:image" content="pics/cover.png"></head><body>
            <img src="pics/green.png" width=10 height=10><img src="/pics/blue.png" width=50 height=50>
            <img src="/pics/missing.png" width=5 height=5></body></html>)";
    } else if (path == "/plain-page") {
        r.body = "<!doctype html><p>words only</p>";
    } else if (path == "/moved") {
        r.status = 301;
        r.reason = "Moved Permanently";
        r.headers = {{"Location", "/page.html"}};
    } else if (path == "/text.txt") {
        r.headers = {{"Content-Type", "text/plain"}};
        r.body = "hello";
    } else if (path == "/bomb.png") {
        r.headers = {{"Content-Type", "image/png"}};
        r.body = PictureBomb();
    } else {
        r.status = 404;
        r.reason = "Not Found";
    }
    return r;
}

class WebImport : public ::testing::Test {
protected:
    TestHttpServer server{Serve};
    void SetUp() override { ASSERT_TRUE(server.Running()); }
    LoadResult Run(const std::string& path, bool pagePictures = false) {
        LoadJob job;
        job.path = server.Url(path);
        job.pagePictures = pagePictures;
        return ProcessLoadJob(job, 0, {});
    }
    std::string Shown(const std::string& path) { return "127.0.0.1:" + std::to_string(server.Port()) + path; }
};

TEST_F(WebImport, APictureAddressBecomesAPictureNamedAfterTheAddress) {
    const LoadResult r = Run("/pics/red%20one.png?size=large");
    ASSERT_EQ(r.kind, LoadKind::Item) << r.error;
    EXPECT_EQ(r.item.kind, ItemKind::Picture);
    EXPECT_EQ(r.item.name, "red one.png");
    ASSERT_TRUE(r.item.image);
    EXPECT_EQ(r.item.image->width, 6);
    EXPECT_EQ(r.item.image->sourcePath, server.Url("/pics/red%20one.png?size=large"));
}

TEST_F(WebImport, APageBringsItsSharedPictureThroughARedirect) {
    const LoadResult r = Run("/moved");
    ASSERT_EQ(r.kind, LoadKind::Item) << r.error;
    EXPECT_EQ(r.item.name, "cover.png");
    ASSERT_TRUE(r.item.image);
    EXPECT_EQ(r.item.image->width, 6);
    EXPECT_EQ(r.item.image->sourcePath, server.Url("/pics/cover.png"));
}

TEST_F(WebImport, AllPicturesOfAPageComeInOneResultAndAMissingOneIsNamed) {
    const LoadResult r = Run("/page.html", true);
    ASSERT_EQ(r.kind, LoadKind::Board) << r.error;
    EXPECT_TRUE(r.pagePictures);
    EXPECT_FALSE(r.openAsBoard);
    ASSERT_EQ(r.board.items.size(), 3u);
    EXPECT_EQ(r.board.items[0].name, "cover.png");
    EXPECT_EQ(r.board.items[1].name, "blue.png");  // larger than green
    EXPECT_EQ(r.board.items[2].name, "green.png");
    EXPECT_LT(r.board.items[0].x + r.board.items[0].w, r.board.items[1].x);  // side by side
    EXPECT_EQ(r.warning, "Could not download " + Shown("/pics/missing.png") + ": 404 Not Found");
}

TEST_F(WebImport, FailuresNameTheAddressAndTheReason) {
    const struct {
        const char* path;
        std::string error;
    } cases[] = {
        {"/nope.jpg", "Could not download " + Shown("/nope.jpg") + ": 404 Not Found"},
        {"/text.txt", Shown("/text.txt") + ": not a picture"},
        {"/plain-page", Shown("/plain-page") + ": not a picture"},
    };
    for (const auto& c : cases) {
        const LoadResult r = Run(c.path);
        EXPECT_EQ(r.kind, LoadKind::Error) << c.path;
        EXPECT_EQ(r.error, c.error);
    }
    const LoadResult bomb = Run("/bomb.png");
    EXPECT_EQ(bomb.kind, LoadKind::Error);
    EXPECT_EQ(bomb.error.rfind(Shown("/bomb.png") + ": ", 0), 0u) << bomb.error;
    LoadJob offline;
    offline.path = "http://127.0.0.1:1/a.png";
    EXPECT_EQ(ProcessLoadJob(offline, 0, {}).error, "Could not download 127.0.0.1:1/a.png: could not connect");
}

TEST(WebContentExtension, TheBytesDecideNotTheAddress) {
    const auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const std::string png = SolidPng(1, 1, 1, 2, 3);
    EXPECT_EQ(WebContentExtension(bytes(png), "application/octet-stream"), ".png");
    EXPECT_EQ(WebContentExtension(bytes("\xFF\xD8\xFF\xE0...."), ""), ".jpg");
    EXPECT_EQ(WebContentExtension(bytes("GIF89a...."), "image/png"), ".gif");
    EXPECT_EQ(WebContentExtension(bytes(std::string("\0\0\0\x18"
                                                    "ftypisom",
                                                    12)),
                                  ""),
              ".mp4");
    EXPECT_EQ(WebContentExtension(bytes("glTF\x02\0\0\0"), ""), ".glb");
    EXPECT_EQ(WebContentExtension(bytes("VELA...."), ""), ".wall");
    EXPECT_EQ(WebContentExtension(bytes("{\"asset\":{}}"), "model/gltf+json"), ".gltf");
    EXPECT_EQ(WebContentExtension(bytes("hello"), "text/plain"), "");
    // An SVG is a picture too; its reader fetches nothing it names.
    EXPECT_EQ(WebContentExtension(bytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"></svg>"),
                                  "image/svg+xml"),
              ".png");
}

TEST(WebLoader, AWebAddressShowsItsHostWhileLoading) {
    TestHttpServer server([](const std::string&) {
        HttpReply r;
        r.body = SolidPng(2, 2, 9, 9, 9);
        return r;
    });
    ASSERT_TRUE(server.Running());
    Loader loader;
    std::string seen;
    loader.process = [&seen, &loader](const LoadJob& job, int side, const std::function<void(float)>& progress) {
        seen = loader.CurrentName();
        return ProcessLoadJob(job, side, progress);
    };
    loader.Start();
    loader.AddFiles({server.Url("/x/y.png")}, false, 420);
    std::vector<LoadResult> results;
    for (int i = 0; i < 2000 && results.empty(); ++i) {
        results = loader.TakeResults();
        if (results.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, LoadKind::Item) << results[0].error;
    EXPECT_EQ(seen, "127.0.0.1");
}

}  // namespace
}  // namespace pinwall

namespace pinwall {
namespace {

// Esc while a download waits on a silent server: the loader is free at once and the abandoned
// download stops within a second or two instead of waiting out its 20 s stall time-out.
TEST(WebLoader, CancelStopsTheRunningDownload) {
    TestHttpServer server([](const std::string&) {
        HttpReply r;
        r.manner = HttpReply::Manner::StallAfterHeaders;
        r.contentLength = 100000;
        r.body = "\x89PNG";
        return r;
    });
    ASSERT_TRUE(server.Running());
    const int32_t abandonedBefore = AbandonedLoadsRunning();
    Loader loader;
    loader.Start();
    loader.AddFiles({server.Url("/slow.png")}, false, 420);
    // The request has reached the server: the download is running.
    for (int i = 0; i < 2000 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.Requests().size(), 1u);
    loader.Cancel();
    EXPECT_EQ(loader.pending.load(), 0);
    const auto start = std::chrono::steady_clock::now();
    while (AbandonedLoadsRunning() > abandonedBefore &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(AbandonedLoadsRunning(), abandonedBefore) << "the download still runs";
    EXPECT_TRUE(loader.TakeResults().empty());
}

}  // namespace
}  // namespace pinwall

namespace pinwall {
namespace {

// A model told by its media type is read through a file in the temporary folder, which is gone
// again afterwards.
TEST(WebImportModel, AModelArrivesAndItsTemporaryFileIsRemoved) {
    TestHttpServer server([](const std::string&) {
        HttpReply r;
        r.headers = {{"Content-Type", "model/obj"}};
        r.body = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        return r;
    });
    ASSERT_TRUE(server.Running());
    const auto leftovers = [] {
        int n = 0;
        const std::string prefix = "pinwall-download-" + std::to_string(getpid()) + "-";
        for (const auto& e : std::filesystem::directory_iterator(TempFolder()))
            n += e.path().filename().string().rfind(prefix, 0) == 0;
        return n;
    };
    LoadJob job;
    job.path = server.Url("/models/tri");
    job.displaySize = 300;
    const LoadResult r = ProcessLoadJob(job, 0, {});
    ASSERT_EQ(r.kind, LoadKind::Item) << r.error;
    EXPECT_EQ(r.item.kind, ItemKind::Model);
    EXPECT_EQ(r.item.name, "tri");
    EXPECT_FLOAT_EQ(r.item.w, 300);
    EXPECT_EQ(leftovers(), 0);
}

}  // namespace
}  // namespace pinwall

namespace pinwall {
namespace {

// A saved board keeps the address a picture came from as it is: opened again, the picture still
// knows its source ("Show source", "Restore original"), and the address is never taken for a path
// relative to the board's folder.
TEST(WebImportBoard, ABoardOpenedAgainKeepsThePicturesWebAddress) {
    const std::string png = SolidPng(4, 4, 1, 2, 3);
    std::string error;
    Item picture;
    uint64_t saved = 0;
    ASSERT_TRUE(ImportPicture(std::vector<uint8_t>(png.begin(), png.end()), "https://example.com/pics/a.png", 0,
                              picture, saved, error))
        << error;
    const std::vector<uint8_t> bytes = SerializeBoard({&picture});
    const std::string folder = TempFolder() + "/pinwall-web-board-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/saved.wall";
    ASSERT_TRUE(WriteFileAtomic(path, std::span<const uint8_t>(bytes)));
    LoadJob job;
    job.path = path;
    const LoadResult r = ProcessLoadJob(job, 0, {});
    std::filesystem::remove_all(folder);
    ASSERT_EQ(r.kind, LoadKind::Board) << r.error;
    ASSERT_EQ(r.board.items.size(), 1u);
    ASSERT_TRUE(r.board.items[0].image);
    EXPECT_EQ(r.board.items[0].image->sourcePath, "https://example.com/pics/a.png");
}

}  // namespace
}  // namespace pinwall
