#include <gtest/gtest.h>

#include "formats/rich_text.h"

namespace pinwall {
namespace {

TEST(RichText, PlainTextOfHtml) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"<html><head><style>p { x }</style></head><body><p>One</p>\n<p>Two</p></body></html>", "One\nTwo"},
        {"<p>a<br />b</p>", "a\nb"},
        {"<p>x</p><p><br /></p><p>y</p>", "x\n\ny"},  // an empty paragraph is one empty line
        {"<ul><li>a</li><li>b</li></ul><h1>c</h1>", "a\nb\nc"},
        {"<p>a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&apos; f&nbsp;g</p>", "a & b <c> \"d\" 'e' f g"},
        {"<p>&copy; &unknownentity; &amp</p>", "&copy; &unknownentity; &amp"},
        {"<p>a\r\nb</p>", "ab"},
        {"<p>one</p><p>two<b", "one\ntwo"},  // an unterminated tag ends the walk
        {"<BR><P>x</P>  \n", "x"},           // leading line feeds and trailing blanks go
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RichTextToPlain(c.html), c.text) << c.html;
}

TEST(RichText, WrittenTextReadsBackUnchanged) {
    const std::string texts[] = {"plain", "two\nlines", "gap\n\nbetween", "a & <b> \"c\"", "x\n\n\n\ny", "üñï"};
    for (const std::string& text : texts) {
        std::string round = text;
        // Several round trips: empty lines must not multiply.
        for (int i = 0; i < 3; ++i) round = RichTextToPlain(PlainToRichText(round, {1, 1, 1, 1}, 0));
        EXPECT_EQ(round, text);
    }
}

TEST(RichText, WrittenHtmlShape) {
    const std::string html = PlainToRichText("a\n\nb", {1, 0.5f, 0, 1}, 1);
    const size_t firstParagraph = html.find("\n<p");
    // The head before the first paragraph has a fixed length of 453 bytes, so a change to it shows
    // up here.
    EXPECT_EQ(firstParagraph, 453u);
    EXPECT_NE(html.find("<p align=\"center\" style=\" margin-top:0px;"), std::string::npos);
    EXPECT_NE(html.find("<span style=\" color:#ff8000;\">a</span></p>"), std::string::npos);
    // An empty line is written as a paragraph holding just a br, which reads back as one empty
    // line and not two.
    EXPECT_NE(html.find("text-indent:0px;\"><br /></p>"), std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 14), "</body></html>");
    EXPECT_NE(PlainToRichText("r", {}, 2).find(" align=\"right\""), std::string::npos);
}

TEST(RichText, FontSizeAndInk) {
    struct Case {
        const char* html;
        double size;
    };
    const Case cases[] = {
        {"<span style=\"font-size:12pt\">", 16},
        {"font-size:30px", 30},
        {"font-size:10.5 pt", 14},
        {"font-size:3000px", 22},
        {"font-size:0px", 22},
        {"font-size:px", 22},
        {"no size", 22},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RichTextFontSize(c.html), c.size) << c.html;
    const std::optional<Rgba> ink = RichTextInk("<span style=\" color:#00ff00;\">");
    ASSERT_TRUE(ink);
    EXPECT_EQ(*ink, (Rgba{0, 1, 0, 1}));
    EXPECT_FALSE(RichTextInk("color:#zz"));
}

}  // namespace
}  // namespace pinwall
