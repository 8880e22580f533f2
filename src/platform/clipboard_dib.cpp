/*
 * Turns a bitmap block into top-down RGBA pixels. The header fields are read and checked first,
 * then the channel masks and the start of the rows are settled, and the total row size is compared
 * with the block before a pixel is touched. The pixel loop relies on those checks and does none of
 * its own. The .bmp entry point only strips its file header and hands on the rest.
 */
#include "platform/clipboard_dib.h"

#include <bit>

namespace pinwall {

namespace {

constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;
constexpr size_t kInfoHeaderSize = 40;
// Keeps the size arithmetic small: 32768 * 32768 * 4 is 2^32, which fits easily in 64 bits.
constexpr int64_t kMaxSide = 32768;

// Reads little-endian whatever the machine's byte order. The caller must make sure that at + 4
// lies within b.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// One channel of a masked pixel: the masked bits moved down to bit 0 (an empty mask gives 0).
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    // countr_zero of 0 is 32, and shifting a 32-bit value by that much is undefined.
    if (mask == 0) return 0;
    // Mask 0x00FF0000 on pixel 0x80402010 leaves 0x00400000, which shifted by 16 gives 0x40.
    return static_cast<uint8_t>((pixel & mask) >> std::countr_zero(mask));
}

}  // namespace

std::optional<ClipboardPicture> DecodeClipboardDib(std::span<const uint8_t> block) {
    if (block.size() < kInfoHeaderSize) return std::nullopt;
    const uint64_t headerSize = U32(block, 0);
    const int64_t width = static_cast<int32_t>(U32(block, 4));
    // Goes through int32_t to keep the sign, which tells the row order; in 64 bits it can be
    // negated without overflow.
    const int64_t rawHeight = static_cast<int32_t>(U32(block, 8));
    const uint16_t planes = U16(block, 12);
    const uint16_t bits = U16(block, 14);
    const uint32_t compression = U32(block, 16);
    const uint64_t colourCount = U32(block, 32);
    // A header shorter than the information header does not hold these fields.
    if (headerSize < kInfoHeaderSize || headerSize > block.size()) return std::nullopt;
    if (planes != 1 || (bits != 24 && bits != 32)) return std::nullopt;
    if (compression != kUncompressed && compression != kBitFields) return std::nullopt;
    if (width < 1 || width > kMaxSide) return std::nullopt;
    if (rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide) return std::nullopt;
    const bool bottomUp = rawHeight > 0;
    const int64_t height = bottomUp ? rawHeight : -rawHeight;

    uint32_t red = 0x00FF0000, green = 0x0000FF00, blue = 0x000000FF;
    uint32_t alpha = bits == 32 ? 0xFF000000 : 0;
    // The colour table, 4 bytes an entry, is skipped even though these pixels do not index it. The
    // 64-bit sum cannot wrap for a 32-bit count.
    uint64_t start = headerSize + 4 * colourCount;
    if (compression == kBitFields) {
        if (headerSize == kInfoHeaderSize) {
            // The three masks follow the header; there is no alpha mask.
            if (block.size() < kInfoHeaderSize + 12) return std::nullopt;
            red = U32(block, 40);
            green = U32(block, 44);
            blue = U32(block, 48);
            alpha = 0;
            start += 12;
        } else if (headerSize >= 52) {
            // The longer headers hold the masks after the information fields, alpha from 56 bytes on.
            red = U32(block, 40);
            green = U32(block, 44);
            blue = U32(block, 48);
            alpha = headerSize >= 56 ? U32(block, 52) : 0;
        } else {
            return std::nullopt;
        }
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
    // * 4 = 16 bytes for 15 used.
    const uint64_t rowSize = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    // start is tested first, because block.size() - start would wrap if it were larger.
    if (start > block.size() || rowSize * static_cast<uint64_t>(height) > block.size() - start) return std::nullopt;

    ClipboardPicture picture;
    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(height);
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    bool anyAlpha = false;
    for (int64_t y = 0; y < height; ++y) {
        // With height 3 and bottom-up rows, output row 0 comes from stored row 2.
        const int64_t sourceRow = bottomUp ? height - 1 - y : y;
        const uint8_t* in = block.data() + start + static_cast<uint64_t>(sourceRow) * rowSize;
        uint8_t* out = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int64_t x = 0; x < width; ++x, out += 4) {
            if (bits == 24) {
                // Stored order is blue, green, red.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
                in += 3;
                continue;
            }
            const uint32_t pixel = static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
                                   static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
            in += 4;
            out[0] = Channel(pixel, red);
            out[1] = Channel(pixel, green);
            out[2] = Channel(pixel, blue);
            // Without an alpha mask every pixel gets 255, which also keeps the pass after the loop
            // from running.
            out[3] = alpha != 0 ? Channel(pixel, alpha) : 255;
            anyAlpha = anyAlpha || out[3] != 0;
        }
    }
    // Many programs leave the fourth byte at zero: such a picture is meant to be opaque.
    if (bits == 32 && !anyAlpha)
        for (size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
    return picture;
}

std::optional<ClipboardPicture> DecodeClipboardBmp(std::span<const uint8_t> file) {
    constexpr size_t kFileHeaderSize = 14;
    if (file.size() < kFileHeaderSize || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    // A file of just 14 bytes leaves an empty block, which the header size check there refuses.
    return DecodeClipboardDib(file.subspan(kFileHeaderSize));
}

}  // namespace pinwall
