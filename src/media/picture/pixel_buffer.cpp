/*
 * Owns one block and its byte count. Blocks come from malloc or realloc and go back through free,
 * so one taken over by Adopt can be resized and released like one allocated here. Copies go
 * through assign, while moves take the pointer and leave the source empty.
 */
#include "media/picture/pixel_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace pinwall {

PixelBuffer::PixelBuffer(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.end()); }

PixelBuffer::PixelBuffer(const PixelBuffer& other) { assign(other.begin(), other.end()); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

PixelBuffer::~PixelBuffer() { std::free(data_); }

PixelBuffer PixelBuffer::Adopt(uint8_t* block, size_t size) {
    PixelBuffer b;
    b.data_ = block;
    // A null block gives an empty buffer whatever size is passed.
    b.size_ = block ? size : 0;
    return b;
}

void PixelBuffer::resize(size_t size) {
    if (size == size_) return;
    if (size == 0) return clear();
    // When realloc fails the old block is still valid, so data_ is replaced only after the check.
    auto* grown = static_cast<uint8_t*>(std::realloc(data_, size));
    if (!grown) throw std::bad_alloc();
    if (size > size_) std::memset(grown + size_, 0, size - size_);
    data_ = grown;
    size_ = size;
}

void PixelBuffer::assign(const uint8_t* first, const uint8_t* last) {
    const size_t n = static_cast<size_t>(last - first);
    if (n == 0) return clear();
    // The new block is filled before the old one is freed, so a failure keeps the contents and the
    // source range may lie inside this buffer.
    auto* block = static_cast<uint8_t*>(std::malloc(n));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, first, n);
    std::free(data_);
    data_ = block;
    size_ = n;
}

void PixelBuffer::append(std::initializer_list<uint8_t> bytes) {
    // resize changes size_, so the place to write is noted first.
    const size_t old = size_;
    resize(old + bytes.size());
    std::memcpy(data_ + old, bytes.begin(), bytes.size());
}

void PixelBuffer::clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

bool operator==(const PixelBuffer& a, const PixelBuffer& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
}

}  // namespace pinwall
