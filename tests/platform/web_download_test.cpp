// Downloads against a server on 127.0.0.1 that behaves well and badly.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/web_address.h"
#include "platform/web_download.h"
#include "support/http_server.h"

namespace pinwall {
namespace {

HttpReply Redirect(const std::string& to) {
    HttpReply r;
    r.status = 302;
    r.reason = "Found";
    r.headers = {{"Location", to}};
    return r;
}

HttpReply Serve(const std::string& path) {
    HttpReply r;
    if (path == "/red.png") {
        r.headers = {{"Content-Type", "image/png"}};
        r.body = SolidPng(4, 3, 255, 0, 0);
    } else if (path.rfind("/hop/", 0) == 0) {
        // /hop/N redirects to /hop/N-1, and /hop/0 to the picture.
        const int n = std::stoi(path.substr(5));
        return Redirect(n == 0 ? "/red.png" : "/hop/" + std::to_string(n - 1));
    } else if (path == "/to-file") {
        return Redirect("file:///etc/passwd");
    } else if (path == "/to-ftp") {
        return Redirect("ftp://127.0.0.1/x.png");
    } else if (path == "/stall") {
        r.manner = HttpReply::Manner::StallAfterHeaders;
        r.contentLength = 1000;
        r.body = "abc";
    } else if (path == "/endless") {
        r.manner = HttpReply::Manner::Endless;
    } else if (path == "/announces-huge") {
        r.contentLength = 1LL << 40;
        r.manner = HttpReply::Manner::CloseEarly;
        r.body = "tiny";
    } else if (path == "/short") {
        r.contentLength = 5000;
        r.manner = HttpReply::Manner::CloseEarly;
        r.body = std::string(100, 'y');
    } else {
        r.status = 404;
        r.reason = "Not Found";
        r.body = "<html>missing</html>";
    }
    return r;
}

class WebDownload : public ::testing::Test {
protected:
    TestHttpServer server{Serve};
    void SetUp() override { ASSERT_TRUE(server.Running()); }
};

TEST_F(WebDownload, FetchesThePictureWithItsTypeAndAnHonestUserAgent) {
    uint64_t lastGot = 0, lastTotal = 0;
    const Download d = DownloadAddress(server.Url("/red.png"), {}, [&](uint64_t got, uint64_t total) {
        lastGot = got;
        lastTotal = total;
        return true;
    });
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), SolidPng(4, 3, 255, 0, 0));
    EXPECT_EQ(d.contentType, "image/png");
    EXPECT_EQ(d.status, 200);
    EXPECT_EQ(lastTotal, d.bytes.size());
    EXPECT_EQ(lastGot, d.bytes.size());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("User-Agent: Pinwall/"), std::string::npos) << requests[0];
    EXPECT_EQ(requests[0].find("Cookie"), std::string::npos);
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
}

TEST_F(WebDownload, NeverSendsTheUserNameOfAnAddress) {
    const std::string url = "http://someone:secret@127.0.0.1:" + std::to_string(server.Port()) + "/red.png";
    const Download d = DownloadAddress(url);
    ASSERT_TRUE(d.ok) << d.error;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos) << requests[0];
    EXPECT_EQ(requests[0].find("secret"), std::string::npos);
}

TEST_F(WebDownload, FollowsFiveRedirectsAndRefusesTheSixth) {
    const Download five = DownloadAddress(server.Url("/hop/4"));
    ASSERT_TRUE(five.ok) << five.error;
    EXPECT_EQ(five.address, server.Url("/red.png"));
    const Download six = DownloadAddress(server.Url("/hop/5"));
    EXPECT_FALSE(six.ok);
    EXPECT_EQ(six.error, "too many redirects");
    EXPECT_TRUE(six.bytes.empty());
}

TEST_F(WebDownload, RefusesRedirectsToOtherSchemes) {
    for (const char* path : {"/to-file", "/to-ftp"}) {
        const Download d = DownloadAddress(server.Url(path));
        EXPECT_FALSE(d.ok) << path;
        EXPECT_EQ(d.error, "redirected to an address that is not followed") << path;
        EXPECT_TRUE(d.bytes.empty());
    }
}

TEST_F(WebDownload, ReportsTheStatusOfAFailedRequest) {
    const Download d = DownloadAddress(server.Url("/nothing-here.jpg"));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.status, 404);
    EXPECT_EQ(d.error, "404 Not Found");
}

TEST_F(WebDownload, GivesUpOnAStalledServer) {
    DownloadLimits limits;
    limits.stallSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    const Download d = DownloadAddress(server.Url("/stall"), limits);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(WebDownload, CutsAnEndlessBodyAtTheCap) {
    DownloadLimits limits;
    limits.maxBytes = 1 << 20;
    const Download d = DownloadAddress(server.Url("/endless"), limits);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "larger than 1 MB");
    EXPECT_TRUE(d.bytes.empty());
}

TEST_F(WebDownload, RefusesALengthAboveTheCapBeforeReadingIt) {
    const Download d = DownloadAddress(server.Url("/announces-huge"));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "larger than 256 MB");
}

TEST_F(WebDownload, ABodyShorterThanItsLengthFails) {
    const Download d = DownloadAddress(server.Url("/short"));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "the connection closed before the end");
    EXPECT_TRUE(d.bytes.empty());
}

TEST_F(WebDownload, ACancelStopsARunningDownload) {
    // A download of the generation that was cancelled stops at once, even on a stalled server.
    const uint64_t generation = DownloadGeneration();
    CancelRunningDownloads();
    const Download d = DownloadAddress(server.Url("/stall"), {}, {}, generation);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "cancelled");
    // One started after the cancel goes on.
    EXPECT_TRUE(DownloadAddress(server.Url("/red.png")).ok);
    // A progress callback that says no stops it as well.
    const Download stopped = DownloadAddress(server.Url("/endless"), {}, [](uint64_t, uint64_t) { return false; });
    EXPECT_EQ(stopped.error, "cancelled");
}

TEST(WebDownloadOffline, ANonWebAddressOrAClosedPortFailsQuickly) {
    EXPECT_EQ(DownloadAddress("file:///etc/passwd").error, "only http and https addresses are followed");
    EXPECT_EQ(DownloadAddress("ftp://127.0.0.1/a.png").error, "only http and https addresses are followed");
    // Port 1 on the loopback interface: nothing listens there.
    const auto start = std::chrono::steady_clock::now();
    const Download d = DownloadAddress("http://127.0.0.1:1/a.png");
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "could not connect");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(WebAddress, CleansNamesAndResolves) {
    EXPECT_TRUE(IsWebAddress("https://example.com/a.jpg"));
    EXPECT_TRUE(IsWebAddress("  HTTP://example.com\n"));
    for (const char* no : {"", "example.com/a.jpg", "file:///a.png", "ftp://x/y", "http://", "javascript:alert(1)",
                           "https://a.com/x\nhttps://b.com/y"})
        EXPECT_FALSE(IsWebAddress(no)) << no;
    EXPECT_EQ(CleanWebAddress("https://u:p@Example.COM/a b/é.png#frag"), "https://example.com/a%20b/%C3%A9.png");
    EXPECT_EQ(WebAddressHost("https://Example.COM:8080/x"), "example.com");
    EXPECT_EQ(ShownWebAddress("https://example.com/a.jpg?size=big"), "example.com/a.jpg");
    EXPECT_EQ(ShownWebAddress("http://127.0.0.1:8080/"), "127.0.0.1:8080");
    EXPECT_EQ(WebAddressName("https://example.com/pics/Big%20Cat.jpg?x=1"), "Big Cat.jpg");
    EXPECT_EQ(WebAddressName("https://example.com/a/%2F..%2Fetc%0Apasswd"), "_.._etc_passwd");
    EXPECT_EQ(WebAddressName("https://example.com/"), "example.com");
    EXPECT_EQ(WebAddressName("https://example.com"), "example.com");
    const std::string page = "https://example.com/gallery/page.html?id=3";
    EXPECT_EQ(ResolveWebAddress(page, "big.jpg"), "https://example.com/gallery/big.jpg");
    EXPECT_EQ(ResolveWebAddress(page, "/img/big.jpg"), "https://example.com/img/big.jpg");
    EXPECT_EQ(ResolveWebAddress(page, "//cdn.example.net/a.png"), "https://cdn.example.net/a.png");
    EXPECT_EQ(ResolveWebAddress(page, "../up.png"), "https://example.com/up.png");
    EXPECT_EQ(ResolveWebAddress(page, "http://other.org/x.gif"), "http://other.org/x.gif");
    for (const char* no : {"", "data:image/png;base64,AAAA", "javascript:void(0)", "file:///etc/passwd"})
        EXPECT_EQ(ResolveWebAddress(page, no), "") << no;
}

}  // namespace
}  // namespace pinwall
