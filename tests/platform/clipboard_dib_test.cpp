/*
 * Builds bitmap blocks byte by byte and checks what the clipboard decoder makes of them: RGBA
 * pixels with the top row first, or a refusal. A DibLayout describes the block, MakeDib turns it
 * into bytes, and a case changes only the fields it is about. Damage that a layout cannot express
 * is patched into the finished bytes. The last test puts a file header in front of such a block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/clipboard_dib.h"

namespace pinwall {
namespace {

// A bitmap block written the way other programs write one. Pixels are given top row first as
// 32-bit values (or 0xRRGGBB for 24 bits) and stored in the row order the height's sign asks for.
struct DibLayout {
    // The defaults describe a valid uncompressed block once four pixels are given. Cases set
    // fields with designated initialisers, which must follow declaration order, so moving a field
    // breaks them.
    uint32_t headerSize = 40;
    int32_t width = 2;
    int32_t height = 2;  // negative: top row first
    uint16_t planes = 1;
    uint16_t bits = 32;
    uint32_t compression = 0;
    uint32_t colours = 0;          // colour-table entries before the pixels
    std::vector<uint32_t> masks;   // written after a 40-byte header or inside a longer one
    std::vector<uint32_t> pixels;  // width * |height| values, top row first
    int trim = 0;                  // bytes cut off the end
};

// Stores the low byte first, so 0x11223344 becomes 44 33 22 11. The four bytes from at onwards
// must already exist in b.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Lays out the header, any masks behind it, the colour table and then the rows, and finally cuts
// trim bytes off the end. Nothing is validated, so that broken blocks can be built too.
std::vector<uint8_t> MakeDib(const DibLayout& s) {
    std::vector<uint8_t> b(s.headerSize, 0);
    Put32(b, 0, s.headerSize);
    Put32(b, 4, static_cast<uint32_t>(s.width));
    Put32(b, 8, static_cast<uint32_t>(s.height));
    // Planes and bits are 16-bit fields, but only the low byte is written; the values used here
    // all fit in it.
    b[12] = static_cast<uint8_t>(s.planes);
    b[14] = static_cast<uint8_t>(s.bits);
    Put32(b, 16, s.compression);
    Put32(b, 32, s.colours);
    if (s.headerSize == 40) {
        for (uint32_t m : s.masks) {
            b.resize(b.size() + 4);
            Put32(b, b.size() - 4, m);
        }
    } else {
        // In a longer header the masks lie inside it from offset 40, so four of them need a header
        // of at least 56 bytes.
        for (size_t i = 0; i < s.masks.size(); ++i) Put32(b, 40 + 4 * i, s.masks[i]);
    }
    // The filler is not zero, so a decoder that took the colour table for pixels would give
    // visibly wrong values.
    b.resize(b.size() + 4 * s.colours, 0xEE);
    const int rows = s.height < 0 ? -s.height : s.height;
    // Rows are padded to a multiple of 4 bytes. Three pixels of 24 bits make 72 bits, and (72 +
    // 31) / 32 * 4 gives 12 bytes: 9 of pixels and 3 of padding.
    const size_t rowSize = (static_cast<size_t>(s.width) * s.bits + 31) / 32 * 4;
    for (int r = 0; r < rows; ++r) {
        // A positive height stores the bottom row first: with two rows, the first one written is y
        // = 1.
        const int y = s.height > 0 ? rows - 1 - r : r;
        std::vector<uint8_t> row(rowSize, 0);
        // With no pixels given the rows stay zero, which lets the very large cases avoid listing
        // values.
        for (int x = 0; x < s.width && !s.pixels.empty(); ++x) {
            const uint32_t p = s.pixels[static_cast<size_t>(y) * s.width + x];
            // The low byte goes first, so 0x112233 at 24 bits is stored as 33 22 11, which is
            // blue, green, red.
            for (int i = 0; i < s.bits / 8; ++i) row[x * (s.bits / 8) + i] = static_cast<uint8_t>(p >> (8 * i));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    b.resize(b.size() - s.trim);
    return b;
}

using Rgba = std::vector<uint8_t>;

struct DecodeCase {
    std::string name;
    DibLayout dib;
    Rgba expected;  // width * height RGBA values, top row first
};

TEST(DecodeClipboardDib, DecodesTheKindsProgramsWrite) {
    // Alpha counts as real if any pixel has a non-zero one: the first case keeps its 0 beside 128,
    // while a block with only zeros becomes opaque. Mask fields are shifted down but not scaled,
    // so 0x7C00 under the five-bit red mask gives 31, not 255. Likewise 0x0021 gives green 1 and
    // blue 1. Bits outside the masks are dropped, such as the 0x77 in 0x77665544.
    const std::vector<DecodeCase> cases = {
        {"32 bits bottom-up with alpha",
         {.pixels = {0x80FF0000, 0xFF00FF00, 0x100000FF, 0x00123456}},
         {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 16, 0x12, 0x34, 0x56, 0}},
        {"32 bits top-down",
         {.height = -2, .pixels = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}},
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
        {"32 bits with all alpha zero is opaque",
         {.pixels = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}},
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
        {"24 bits with row padding, after a colour table",
         {.width = 3, .height = 1, .bits = 24, .colours = 2, .pixels = {0x112233, 0x445566, 0x778899}},
         {0x11, 0x22, 0x33, 255, 0x44, 0x55, 0x66, 255, 0x77, 0x88, 0x99, 255}},
        {"24 bits bottom-up",
         {.width = 1, .height = 2, .bits = 24, .pixels = {0x0000FF, 0xFF0000}},
         {0, 0, 255, 255, 255, 0, 0, 255}},
        {"bit fields after a 40-byte header have no alpha",
         {.width = 2,
          .height = 1,
          .compression = 3,
          .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
          .pixels = {0x00332211, 0x77665544}},
         {0x11, 0x22, 0x33, 255, 0x44, 0x55, 0x66, 255}},
        {"bit fields of five bits each",
         {.width = 2, .height = 1, .compression = 3, .masks = {0x7C00, 0x03E0, 0x001F}, .pixels = {0x7C00, 0x0021}},
         {31, 0, 0, 255, 0, 1, 1, 255}},
        {"108-byte header masks, alpha in the low byte",
         {.headerSize = 108,
          .width = 2,
          .height = -1,
          .compression = 3,
          .masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
          .pixels = {0x11223344, 0xAABBCC00}},
         {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0}},
        {"124-byte header with zero alpha everywhere is opaque",
         {.headerSize = 124,
          .width = 1,
          .height = 1,
          .compression = 3,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
          .pixels = {0x00102030}},
         {0x10, 0x20, 0x30, 255}},
        {"a long header without bit fields uses the standard masks",
         {.headerSize = 124, .width = 1, .height = 1, .masks = {0xFF, 0xFF00, 0xFF0000, 0}, .pixels = {0x80102030}},
         {0x10, 0x20, 0x30, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto block = MakeDib(c.dib);
        const auto picture = DecodeClipboardDib(block);
        // Must be an ASSERT, because the lines below dereference the picture.
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.dib.width);
        // The sign of the height tells only the row order; the decoded height is positive either
        // way.
        EXPECT_EQ(picture->height, c.dib.height < 0 ? -c.dib.height : c.dib.height);
        EXPECT_TRUE(picture->png.empty());
        EXPECT_EQ(picture->pixels, c.expected);
    }
}

// Decodes a copy held in a buffer of exactly the block's size, so that a read past its end is a
// fault under the address sanitizer.
bool Decodes(const std::vector<uint8_t>& block) {
    auto exact = std::make_unique<uint8_t[]>(block.size());
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!block.empty()) std::memcpy(exact.get(), block.data(), block.size());
    return DecodeClipboardDib(std::span<const uint8_t>(exact.get(), block.size())).has_value();
}

TEST(DecodeClipboardDib, RefusesWhatItCannotReadWithoutReadingPastTheBlock) {
    const DibLayout good{.pixels = {1, 2, 3, 4}};
    // Shows that the unchanged block decodes, so each refusal below is due to the case's own
    // change.
    ASSERT_TRUE(Decodes(MakeDib(good)));
    // change edits the layout before the block is built and block edits the finished bytes; either
    // may be left empty.
    struct RefusedCase {
        std::string name;
        std::function<void(DibLayout&)> change;
        std::function<void(std::vector<uint8_t>&)> block;
    };
    // The good block has 56 bytes, 40 of header and 16 of pixels. Three colour entries would add
    // 12, so the pixels would end at 68. A count of 0xFFFFFFFF times 4 wraps to 0xFFFFFFFC in 32
    // bits, which could slip past a careless size check. The negative width is patched in
    // afterwards because MakeDib computes its row size from the width. Oversized cases clear the
    // pixels, as MakeDib would otherwise index past the four given.
    const std::vector<RefusedCase> cases = {
        {"bad planes", [](DibLayout& s) { s.planes = 2; }, {}},
        {"16 bits", [](DibLayout& s) { s.bits = 16; }, {}},
        {"8 bits", [](DibLayout& s) { s.bits = 8; }, {}},
        {"run-length compression", [](DibLayout& s) { s.compression = 1; }, {}},
        {"PNG compression", [](DibLayout& s) { s.compression = 5; }, {}},
        {"width 0", [](DibLayout& s) { s.width = 0; }, {}},
        {"negative width", {}, [](auto& b) { Put32(b, 4, 0xFFFFFFFE); }},
        {"width 32769", [](DibLayout& s) { s.width = 32769, s.height = 1, s.pixels.clear(); }, {}},
        {"height 0", [](DibLayout& s) { s.height = 0; }, {}},
        {"height 32769", [](DibLayout& s) { s.width = 1, s.height = 32769, s.pixels.clear(); }, {}},
        {"height -32769", [](DibLayout& s) { s.width = 1, s.height = -32769, s.pixels.clear(); }, {}},
        {"last row one byte short", [](DibLayout& s) { s.trim = 1; }, {}},
        {"a row missing", [](DibLayout& s) { s.trim = 8; }, {}},
        {"bit-field masks cut off",
         [](DibLayout& s) {
             // Two masks of 8 bytes and one 4-byte row follow the header; trimming 4 leaves 48
             // bytes, too few for the three masks, which end at 52.
             s.compression = 3, s.masks = {0xFF, 0xFF00}, s.width = 1, s.height = 1, s.bits = 24, s.pixels.clear(),
             s.trim = 4;
         },
         {}},
        {"colour table past the block", {}, [](auto& b) { Put32(b, 32, 3); }},
        {"colour count that overflows 32 bits", {}, [](auto& b) { Put32(b, 32, 0xFFFFFFFF); }},
        {"header size below 40", {}, [](auto& b) { Put32(b, 0, 12); }},
        {"header longer than the block", {}, [](auto& b) { Put32(b, 0, static_cast<uint32_t>(b.size() + 1)); }},
        {"header size near 4 GiB", {}, [](auto& b) { Put32(b, 0, 0xFFFFFFF0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DibLayout layout = good;
        if (c.change) c.change(layout);
        if (layout.width <= 0 || layout.height == 0 || layout.bits % 8 != 0) layout.pixels.clear();
        auto block = MakeDib(layout);
        if (c.block) c.block(block);
        EXPECT_FALSE(Decodes(block));
    }
    const auto block = MakeDib(good);
    // All three sizes are shorter than the smallest header, 39 by a single byte.
    for (size_t size : {size_t{0}, size_t{1}, size_t{39}})
        EXPECT_FALSE(Decodes(std::vector<uint8_t>(block.begin(), block.begin() + size))) << size;
}

TEST(DecodeClipboardDib, LargestSideIsAccepted) {
    // The counterpart of the refused 32769: the limit itself is allowed. A row takes 32768 * 3 =
    // 98304 bytes, already a multiple of 4, so there is no padding.
    const DibLayout wide{.width = 32768, .height = -1, .bits = 24};
    const auto picture = DecodeClipboardDib(MakeDib(wide));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 32768);
    EXPECT_EQ(picture->pixels.size(), size_t{32768} * 4);
    // This is the alpha of the last pixel, the final byte of the output. A 24-bit source has no
    // alpha, so 255 shows that the row was filled to its end.
    EXPECT_EQ(picture->pixels[4 * 32767 + 3], 255);
}

TEST(DecodeClipboardBmp, ChecksAndSkipsTheFileHeader) {
    const auto dib = MakeDib({.width = 1, .height = 1, .bits = 24, .pixels = {0x102030}});
    std::vector<uint8_t> file = {'B', 'M'};
    file.resize(14, 0);
    Put32(file, 2, static_cast<uint32_t>(14 + dib.size()));
    // The pixels start at 54, after the 14 bytes of file header and the 40 of bitmap header.
    Put32(file, 10, 54);
    file.insert(file.end(), dib.begin(), dib.end());
    const auto picture = DecodeClipboardBmp(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, (Rgba{0x10, 0x20, 0x30, 255}));

    auto wrongMagic = file;
    wrongMagic[1] = 'A';
    EXPECT_FALSE(DecodeClipboardBmp(wrongMagic));
    // One byte less than the file header needs.
    EXPECT_FALSE(DecodeClipboardBmp(std::span(file).first(13)));
    EXPECT_FALSE(DecodeClipboardBmp(dib));  // a bare bitmap is not a file
}

}  // namespace
}  // namespace pinwall
