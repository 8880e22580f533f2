#include <gtest/gtest.h>

#include <string>

#include "platform/clipboard_uri_list.h"

namespace pinwall {
namespace {

using Paths = std::vector<std::string>;

TEST(ParseUriList, KeepsLocalFilePathsAndWebAddresses) {
    const std::vector<std::pair<std::string, Paths>> cases = {
        {"", {}},
        {"file:///home/a/b.png", {"/home/a/b.png"}},
        {"file:///a.png\r\nfile:///b.png\r\n", {"/a.png", "/b.png"}},
        {"file:///a.png\nfile:///b.png", {"/a.png", "/b.png"}},
        {"# a comment\r\nfile:///a.png\r\n\r\n#file:///hidden\r\n", {"/a.png"}},
        {"copy\nfile:///home/x/one.jpg\nfile:///home/x/two.jpg", {"/home/x/one.jpg", "/home/x/two.jpg"}},
        {"cut\nfile:///c.mp4", {"/c.mp4"}},
        {"file://localhost/etc/x", {"/etc/x"}},
        {"FILE://LocalHost/etc/x", {"/etc/x"}},
        {"file://otherhost/etc/x\nfile://localhostx/y", {}},
        {"http://example.org/a.png\nsmb://server/share/a.png\nfile:/short/form\n/plain/path",
         {"http://example.org/a.png"}},
        // A browser's list of dragged or copied addresses: kept as addresses, never decoded.
        {"https://Example.org/a%20b.jpg?x=1#top\r\nftp://example.org/c.png\r\nhttps://user:pw@example.org/d.png",
         {"https://example.org/a%20b.jpg?x=1", "https://example.org/d.png"}},
        {"file://", {}},
        {"file:///", {"/"}},
        {"file:///with%20space/%C3%A9t%C3%A9.png", {"/with space/\xC3\xA9t\xC3\xA9.png"}},
        {"file:///percent%2fslash%25", {"/percent/slash%"}},
        {"file:///bad%zzescape%4", {"/bad%zzescape%4"}},
        {"file:///nul%00inside\nfile:///kept", {"/kept"}},
        {"  file:///trimmed.png \t\r\n", {"/trimmed.png"}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseUriList(text), expected) << text;
}

TEST(ParseUriList, StopsAtTheLimit) {
    std::string text;
    // Five entries too many. Names count from zero, so the last path kept ends in the limit minus
    // one.
    for (size_t i = 0; i < kMaxUriListPaths + 5; ++i) text += "file:///f" + std::to_string(i) + "\r\n";
    const auto paths = ParseUriList(text);
    ASSERT_EQ(paths.size(), kMaxUriListPaths);
    EXPECT_EQ(paths.back(), "/f" + std::to_string(kMaxUriListPaths - 1));
}

TEST(MakeUriList, EncodesWhatMustBeAndRoundTrips) {
    EXPECT_EQ(MakeUriList({"/home/a b/c#1%.png", "relative/x", "/d\xC3\xA9/e~_-.txt"}),
              "file:///home/a%20b/c%231%25.png\r\nfile:///d%C3%A9/e~_-.txt\r\n");
    // Each path breaks if left raw: a newline would split the entry, and "/tmp/%41" would come
    // back as "/tmp/A" unless its percent sign were written as %25.
    const Paths paths = {"/tmp/a?b&c=d;e", "/tmp/line\nbreak", "/tmp/\x01\x7F\xFF", "/tmp/%41"};
    EXPECT_EQ(ParseUriList(MakeUriList(paths)), paths);
    EXPECT_EQ(MakeUriList({}), "");
}

}  // namespace
}  // namespace pinwall
