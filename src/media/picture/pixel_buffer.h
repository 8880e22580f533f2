// An owned run of pixel bytes. Unlike a vector it can take over a block that a decoder allocated
// with malloc, so a decoded picture of tens of megabytes is kept where the decoder put it instead
// of being copied (and faulted into fresh memory) once more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace pinwall {

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(std::initializer_list<uint8_t> bytes);
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer();

    // Takes ownership of a block from malloc (freed with free) holding size bytes.
    static PixelBuffer Adopt(uint8_t* block, size_t size);

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* begin() { return data_; }
    uint8_t* end() { return data_ + size_; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    const uint8_t& operator[](size_t i) const { return data_[i]; }

    // New bytes are zero. Like a vector, these throw std::bad_alloc when memory runs out and leave
    // the buffer as it was.
    void resize(size_t size);
    void assign(const uint8_t* first, const uint8_t* last);
    void append(std::initializer_list<uint8_t> bytes);
    void clear();
    void shrink_to_fit() {}

    friend bool operator==(const PixelBuffer& a, const PixelBuffer& b);

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace pinwall
