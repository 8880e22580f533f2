/*
 * Checks how clipboard content becomes a list of named targets, without any X server. Each test
 * builds an offer from some parts and looks up the bytes stored under a target name. Pixels are
 * checked by decoding the PNG made from them. The Latin-1 conversions are tested on their own
 * because the STRING target depends on that encoding.
 */
#include "ui/clipboard_offer.h"

#include <gtest/gtest.h>

#include "media/picture/picture_decode.h"

namespace pinwall {
namespace {

// Joins the name asked for and the type answered, since they can differ: TEXT is answered as
// UTF8_STRING. The order is kept and so is compared too.
std::vector<std::string> Names(const ClipboardOffer& offer) {
    std::vector<std::string> names;
    for (const auto& target : offer.targets) names.push_back(target.name + ":" + target.type);
    return names;
}

TEST(MakeClipboardOffer, OffersOnlyThePartsPresent) {
    EXPECT_TRUE(MakeClipboardOffer({}).targets.empty());
    const ClipboardOffer full =
        MakeClipboardOffer({.items = {1, 2}, .png = {9, 9}, .text = "caf\xC3\xA9 \xE2\x82\xAC"});
    EXPECT_EQ(Names(full),
              (std::vector<std::string>{"Pinwall.Items:Pinwall.Items", "image/png:image/png", "UTF8_STRING:UTF8_STRING",
                                        "text/plain;charset=utf-8:text/plain;charset=utf-8", "TEXT:UTF8_STRING",
                                        "STRING:STRING"}));
    EXPECT_EQ(*full.Find("Pinwall.Items")->bytes, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(*full.Find("image/png")->bytes, (std::vector<uint8_t>{9, 9}));  // the PNG as given
    const std::string text = "caf\xC3\xA9 \xE2\x82\xAC";
    EXPECT_EQ(*full.Find("UTF8_STRING")->bytes, std::vector<uint8_t>(text.begin(), text.end()));
    // The two bytes of é become the single byte E9, while the euro sign has no place in Latin-1
    // and becomes '?'.
    EXPECT_EQ(*full.Find("STRING")->bytes, (std::vector<uint8_t>{'c', 'a', 'f', 0xE9, ' ', '?'}));
    EXPECT_EQ(full.Find("text/uri-list"), nullptr);
}

TEST(MakeClipboardOffer, EncodesPixelsOnlyWhenTheyMatchTheirSize) {
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto offer = MakeClipboardOffer({.width = 2, .height = 1, .pixels = pixels});
    ASSERT_NE(offer.Find("image/png"), nullptr);
    const auto decoded = DecodePicture(*offer.Find("image/png")->bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::vector<uint8_t>(decoded->pixels.begin(), decoded->pixels.end()), pixels);
    // 2 x 2 needs 16 bytes and 2 x 1 needs 8, so the first two sizes don't match. For -2 x -1 the
    // product gives 8 again, so the sign has to be checked apart from the size.
    for (auto [w, h, size] : {std::tuple{2, 2, 8}, {2, 1, 7}, {0, 1, 8}, {-2, -1, 8}})
        EXPECT_TRUE(MakeClipboardOffer({.width = w, .height = h, .pixels = std::vector<uint8_t>(size)}).targets.empty())
            << w << "x" << h << " " << size;
}

TEST(Latin1, ConvertsBothWays) {
    EXPECT_EQ(Latin1ToUtf8("a\xE9\xFF\x7F"), "a\xC3\xA9\xC3\xBF\x7F");
    // A character of two, three or four bytes gives one question mark, not one per byte. C4 80 is
    // U+0100, the first character past Latin-1.
    EXPECT_EQ(Utf8ToLatin1("a\xC3\xA9\xC3\xBF"), "a\xE9\xFF");
    // Outside Latin-1, broken or cut off: a question mark each.
    EXPECT_EQ(Utf8ToLatin1("\xE2\x82\xAC\xF0\x9F\x98\x80|\x80|\xC4\x80|\xC3"), "??|?|?|?");
}

}  // namespace
}  // namespace pinwall
