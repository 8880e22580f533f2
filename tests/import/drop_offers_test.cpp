#include <gtest/gtest.h>

#include "import/drop_offers.h"
#include "platform/clipboard_uri_list.h"

namespace pinwall {
namespace {

using Entries = std::vector<std::string>;

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// ASCII or Latin-1 text as UTF-16, little or big endian, with or without a byte-order mark.
std::vector<uint8_t> Utf16(std::string_view s, bool little = true, bool mark = false) {
    std::vector<uint8_t> out;
    if (mark) out = little ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
    for (char c : s) {
        const auto u = static_cast<uint8_t>(c);
        if (little)
            out.insert(out.end(), {u, 0});
        else
            out.insert(out.end(), {0, u});
    }
    return out;
}

TEST(DropTextAsUtf8, ReadsUtf16InEitherByteOrderAndUtf8) {
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {Utf16("https://a.org/x", true, true), "https://a.org/x"},
        {Utf16("https://a.org/x", false, true), "https://a.org/x"},
        {Utf16("https://a.org/x", true, false), "https://a.org/x"},  // as browsers send it
        {Utf16("https://a.org/x", false, false), "https://a.org/x"},
        {Utf16("caf\xE9"), "caf\xC3\xA9"},
        {{'h', 0, 0x3D, 0xD8, 0x00, 0xDE}, "h\xF0\x9F\x98\x80"},  // a surrogate pair
        {{'h', 0, 0x3D, 0xD8, 'i', 0}, "h\xEF\xBF\xBDi"},         // a high surrogate alone
        {{'h', 0, 0x00, 0xDE}, "h\xEF\xBF\xBD"},                  // a low surrogate alone
        {{'h', 0, 0x3D, 0xD8}, "h\xEF\xBF\xBD"},                  // cut after a high surrogate
        {{'a', 0, 'b'}, "a"},                                     // an odd last byte
        {{'a', 0, 0, 0, 'b', 0}, "a"},                            // ends at NUL
        {{0xFF, 0xFE}, ""},
        {Bytes("\xEF\xBB\xBFhttps://a.org/x"), "https://a.org/x"},
        {Bytes(std::string_view("abc\0junk", 8)), "abc"},
        {Bytes("caf\xC3\xA9"), "caf\xC3\xA9"},
        {Bytes("x"), "x"},
        {{}, ""},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(DropTextAsUtf8(bytes), text) << text;
}

TEST(DroppedEntries, LinksPicturesAndTextsNameTheirAddressesAndOtherSchemesNothing) {
    struct Case {
        std::string type;
        std::vector<uint8_t> bytes;
        Entries entries;
    };
    const std::string moz = "text/x-moz-url", html = "text/html";
    const std::vector<Case> cases = {
        // Links: an address, then its title.
        {moz, Utf16("https://example.com/a%20b.png\nSome title"), {"https://example.com/a%20b.png"}},
        {moz, Utf16("https://example.com/a.png\r\nSome title\r\n", true, true), {"https://example.com/a.png"}},
        {moz,
         Utf16("https://example.com/a.png\nA\nhttp://b.org/c.jpg\nC", false, true),
         {"https://example.com/a.png", "http://b.org/c.jpg"}},
        {moz, Utf16("https://example.com/a.png\nhttps://example.com/title"), {"https://example.com/a.png"}},
        {moz, Utf16("https://example.com/a b.png\ntitle"), {"https://example.com/a%20b.png"}},
        {moz, Utf16("https://u:pw@Example.COM/a.png#frag\nt"), {"https://example.com/a.png"}},
        {moz, Utf16("file:///home/me/a%20b.png\na b.png"), {"/home/me/a b.png"}},
        {moz, Utf16("file://elsewhere/a.png\na.png"), {}},
        {moz, Utf16("javascript:alert(1)\nclick"), {}},
        {moz, Utf16("data:image/png;base64,iVBORw0KGgo=\npicture"), {}},
        {moz, Utf16("ftp://example.com/a.png\na"), {}},
        {moz, Utf16("\nhttps://example.com/a.png"), {}},  // no address before the title
        {moz, {}, {}},
        {"_NETSCAPE_URL", Bytes("http://Example.COM/p.jpg\ntitle"), {"http://example.com/p.jpg"}},
        // Pictures dragged out of a page.
        {html,
         Bytes("<meta charset='utf-8'><img src=\"https://example.com/p.jpg\" alt=\"\">"),
         {"https://example.com/p.jpg"}},
        {html,
         Utf16("<html><body><IMG SRC='https://example.com/p.jpg'></body></html>", true, true),
         {"https://example.com/p.jpg"}},
        {html, Bytes("<img src=\" https://example.com/p.jpg?a=1&amp;b=2 \">"), {"https://example.com/p.jpg?a=1&b=2"}},
        {html,
         Bytes("<img src=\"https://example.com/s.png\" srcset=\"https://example.com/m.png 2x, "
               "https://example.com/l.png 3x\">"),
         {"https://example.com/l.png"}},
        {html, Bytes("<img src=\"pictures/p.png\">"), {}},  // relative to nothing
        {html,
         Bytes("<base href=\"https://example.com/dir/\"><img src=\"pictures/p.png\">"),
         {"https://example.com/dir/pictures/p.png"}},
        {html, Bytes("<base href=\"https://example.com/dir/\"><img src=\"/p.png\">"), {"https://example.com/p.png"}},
        {html, Bytes("<base href=\"javascript:x\"><img src=\"p.png\">"), {}},
        {html, Bytes("<img src=\"//cdn.example.com/p.png\">"), {}},
        {html, Bytes("<img src=\"data:image/png;base64,iVBORw0KGgo=\">"), {}},
        {html, Bytes("<img src=\"javascript:alert(1)\">"), {}},
        {html, Bytes("<img src=\"file:///etc/passwd\">"), {}},
        {html, Bytes("<img>"), {}},
        {html, Bytes("<a href=\"https://example.com/p.jpg\">a link</a>"), {}},
        {html, Bytes("<img src=\"https://example.com/p.jpg"), {}},  // cut off
        // Texts.
        {"UTF8_STRING", Bytes("https://example.com/a.jpg\n"), {"https://example.com/a.jpg"}},
        {"text/plain;charset=utf-8",
         Bytes("https://a.org/1.png\r\nhttps://b.org/2.png"),
         {"https://a.org/1.png", "https://b.org/2.png"}},
        {"text/plain", Bytes("just some words"), {}},
        {"text/plain", Bytes("file:///etc/passwd"), {}},
        // File lists, as pasted.
        {"text/uri-list",
         Bytes("# a comment\r\nfile:///tmp/x.png\r\nhttps://e.com/y.png\r\njavascript:z\r\n"),
         {"/tmp/x.png", "https://e.com/y.png"}},
        {"text/uri-list", Utf16("file:///tmp/x.png\r\n"), {"/tmp/x.png"}},
        // Types that are not read.
        {"image/png", Bytes("https://example.com/a.jpg"), {}},
        {"", Bytes("https://example.com/a.jpg"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DroppedEntries(c.type, c.bytes), c.entries)
            << c.type << ": " << std::string(c.bytes.begin(), c.bytes.end());
}

TEST(DroppedEntries, BoundsWhatItReads) {
    std::string many;
    for (size_t i = 0; i <= kMaxUriListPaths; ++i) many += "https://example.com/" + std::to_string(i) + ".png\nt\n";
    EXPECT_EQ(DroppedEntries("_NETSCAPE_URL", Bytes(many)).size(), kMaxUriListPaths);
    std::vector<uint8_t> huge = Bytes("https://example.com/a.png\nt\n");
    huge.resize(kMaxDropBytes + 1, ' ');
    EXPECT_TRUE(DroppedEntries("_NETSCAPE_URL", huge).empty());
}

}  // namespace
}  // namespace pinwall
