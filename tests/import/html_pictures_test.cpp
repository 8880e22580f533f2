#include <gtest/gtest.h>

#include <string>

#include "import/html_pictures.h"

namespace pinwall {
namespace {

using Addresses = std::vector<std::string>;

TEST(PagePictures, SharedPictureFirstThenTheLargestImages) {
    const std::string page = R"(<!DOCTYPE html><html><head>
        <meta property="og:image" content="/share/cover.jpg">
        <script>var s = "<img src='from-script.png' width=9999 height=9999>";</script>
        <!-- <img src="commented.png" width=5000 height=5000> -->
        </head><body>
        <img src="small.png" width="10" height="10">
        <IMG SRC='big.png' WIDTH=800 HEIGHT=600 alt="a &gt; b">
        <img src="no-size.png">
        <img srcset="set-1x.jpg 1x, set-2x.jpg 2x" src="set.jpg" width="400" height="300">
        <img srcset="w480.jpg 480w,w1200.jpg 1200w" sizes="50vw">
        <img src="q.png?a=1&amp;b=2" width=20 height=20>
        <img src="data:image/png;base64,AAAA" width=9000 height=9000>
        <img src="big.png" width=800 height=600>
        </body></html>)";
    EXPECT_EQ(PagePictureAddresses(page, "https://example.com/p/index.html", 100),
              (Addresses{"https://example.com/share/cover.jpg", "https://example.com/p/w1200.jpg",
                         "https://example.com/p/big.png", "https://example.com/p/set-2x.jpg",
                         "https://example.com/p/q.png?a=1&b=2", "https://example.com/p/small.png",
                         "https://example.com/p/no-size.png"}));
    EXPECT_EQ(PagePictureAddresses(page, "https://example.com/p/index.html", 2),
              (Addresses{"https://example.com/share/cover.jpg", "https://example.com/p/w1200.jpg"}));
}

TEST(PagePictures, BaseHrefAndPagesWithoutPictures) {
    EXPECT_EQ(
        PagePictureAddresses("<base href='https://cdn.example.net/x/'><img src=a.png>", "https://example.com/", 9),
        (Addresses{"https://cdn.example.net/x/a.png"}));
    for (const char* page : {"", "<", "<img", "<img src=", "<img src='unterminated", "<!--", "<script><img src=a.png>",
                             "<meta property=og:image>", "just text", "<<<>>>", "<img src=javascript:alert(1)>"})
        EXPECT_EQ(PagePictureAddresses(page, "https://example.com/", 9), Addresses{}) << page;
}

TEST(PagePictures, FirstImageOfADroppedFragment) {
    EXPECT_EQ(FirstImageAddress("<meta charset='utf-8'><img src=\"https://example.com/a.jpg\" alt=\"x\">", ""),
              "https://example.com/a.jpg");
    EXPECT_EQ(FirstImageAddress("<img src=\"/rel.jpg\">", "https://example.com/page"), "https://example.com/rel.jpg");
    EXPECT_EQ(FirstImageAddress("<img src=\"/rel.jpg\">", ""), "");
    EXPECT_EQ(FirstImageAddress("<b>no picture</b>", "https://example.com/"), "");
}

TEST(PagePictures, TellsPagesFromOtherBytes) {
    const auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    EXPECT_TRUE(LooksLikeHtml(bytes("\xEF\xBB\xBF  <!DOCTYPE HTML><html>"), ""));
    EXPECT_TRUE(LooksLikeHtml(bytes("<html lang=en>"), "application/octet-stream"));
    EXPECT_TRUE(LooksLikeHtml(bytes("anything"), "text/html"));
    EXPECT_FALSE(LooksLikeHtml(bytes("\x89PNG\r\n"), "image/png"));
    EXPECT_FALSE(LooksLikeHtml(bytes("plain <html> later"), "text/plain"));
}

}  // namespace
}  // namespace pinwall
