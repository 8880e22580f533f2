/*
 * Exercises PixelBuffer as an owning byte array: taking over a malloc block without copying, deep
 * copies, moves that empty the source, and resizing in both directions.
 */
#include "media/picture/pixel_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace pinwall {
namespace {

TEST(PixelBuffer, AdoptsAMallocBlockAndCopiesAreIndependent) {
    // Never freed here: Adopt passes ownership to the buffer.
    auto* block = static_cast<uint8_t*>(std::malloc(4));
    std::memcpy(block, "\x01\x02\x03\x04", 4);
    PixelBuffer a = PixelBuffer::Adopt(block, 4);
    EXPECT_EQ(a.data(), block) << "adopting keeps the block where it is";
    EXPECT_EQ(a, (PixelBuffer{1, 2, 3, 4}));

    PixelBuffer copy = a;
    copy[0] = 9;
    EXPECT_EQ(a[0], 1);
    PixelBuffer moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved, (PixelBuffer{9, 2, 3, 4}));
    moved = a;  // the old block is freed (the sanitizer build checks)
    EXPECT_EQ(moved, a);
    // A null block gives an empty buffer, whatever size is claimed.
    EXPECT_TRUE(PixelBuffer::Adopt(nullptr, 10).empty());
}

TEST(PixelBuffer, ResizeZeroFillsAndAppendGrows) {
    PixelBuffer b{7};
    b.resize(3);
    EXPECT_EQ(b, (PixelBuffer{7, 0, 0}));
    b.append({5, 6});
    EXPECT_EQ(b, (PixelBuffer{7, 0, 0, 5, 6}));
    b.resize(1);
    EXPECT_EQ(b, (PixelBuffer{7}));
    // Equal lengths, so this comparison has to look at the contents.
    EXPECT_FALSE(b == (PixelBuffer{8}));
    b.resize(0);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b, PixelBuffer{});
}

}  // namespace
}  // namespace pinwall
