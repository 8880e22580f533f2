#include <gtest/gtest.h>

#include "import/web_paste.h"

namespace pinwall {
namespace {

using Addresses = std::vector<std::string>;

TEST(WebAddressesIn, OnlyATextOfAddressesIsDownloaded) {
    const std::vector<std::pair<std::string, Addresses>> cases = {
        {"https://example.com/a.jpg", {"https://example.com/a.jpg"}},
        {"  https://example.com/a b.jpg\n", {}},  // words with an address inside stay a note
        {"http://a.org/1.png\r\n\r\nhttps://b.org/2.png\n", {"http://a.org/1.png", "https://b.org/2.png"}},
        {"see https://example.com/a.jpg", {}},
        {"https://example.com/a.jpg\nand a line of words", {}},
        {"file:///etc/passwd", {}},
        {"", {}},
        {"https://user:secret@example.com/x.png#part", {"https://example.com/x.png"}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(WebAddressesIn(text), expected) << text;
    std::string many;
    for (int i = 0; i < 51; ++i) many += "https://example.com/" + std::to_string(i) + ".png\n";
    EXPECT_EQ(WebAddressesIn(many), Addresses{});
}

}  // namespace
}  // namespace pinwall
