// Test pictures made in memory: encoded with the picture writer or written byte by byte.
#pragma once

#include <stb_image_write.h>
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "media/picture/png_encode.h"
#include "media/picture/rgba_image.h"

namespace pinwall::test {

// Builds small RgbaImage values and turns them into encoded files entirely in memory, so tests
// need no picture files on disk. Pixels are four bytes each in R, G, B, A order, row by row from
// the top, and the makers and PixelAt share that layout. BMP, TGA and JPEG go through the stb
// writer, which hands its output to one callback in pieces. PNGs are assembled chunk by chunk
// instead, which permits headers and sample depths that an 8-bit image could not express.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba8&) const = default;
};

// The list runs left to right, then top to bottom, and must hold width × height entries: the count
// is not checked here.
inline RgbaImage MakeImage(int width, int height, std::initializer_list<Rgba8> pixels) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (const Rgba8& p : pixels) image.pixels.append({p.r, p.g, p.b, p.a});
    return image;
}

inline RgbaImage SolidImage(int width, int height, Rgba8 colour) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) image.pixels.append({colour.r, colour.g, colour.b, colour.a});
    return image;
}

inline Rgba8 PixelAt(const RgbaImage& image, int x, int y) {
    // Widened to size_t before multiplying. In an image 4 wide, pixel (1, 2) starts at byte (2 × 4
    // + 1) × 4 = 36. The coordinates must lie inside the image.
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Callback for the stb writers: context is the output vector. One picture arrives over several
// calls, so each piece is added at the end.
inline void AppendToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

inline std::vector<uint8_t> WriteBmp(const RgbaImage& image) {
    std::vector<uint8_t> out;
    stbi_write_bmp_to_func(AppendToVector, &out, image.width, image.height, 4, image.pixels.data());
    return out;
}

inline std::vector<uint8_t> WriteTga(const RgbaImage& image) {
    std::vector<uint8_t> out;
    stbi_write_tga_to_func(AppendToVector, &out, image.width, image.height, 4, image.pixels.data());
    return out;
}

inline std::vector<uint8_t> WriteJpeg(const RgbaImage& image) {
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(AppendToVector, &out, image.width, image.height, 4, image.pixels.data(), 95);
    return out;
}

// One PNG chunk with its length and checksum.
inline void AppendPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    // Big-endian, as PNG requires: 13 becomes 00 00 00 0D.
    auto be32 = [&](uint32_t v) {
        png.insert(png.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    };
    // The length counts the data alone, without the type or the checksum.
    be32(static_cast<uint32_t>(data.size()));
    // An index rather than a pointer, because the inserts below may reallocate the vector.
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The checksum covers type and data but not the length, hence the start at typeAt.
    be32(static_cast<uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt))));
}

// The 13 bytes of an IHDR chunk. The closing zeros select deflate, the standard filter set and no
// interlacing.
inline std::vector<uint8_t> PngIhdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType) {
    return {uint8_t(width >> 24),
            uint8_t(width >> 16),
            uint8_t(width >> 8),
            uint8_t(width),
            uint8_t(height >> 24),
            uint8_t(height >> 16),
            uint8_t(height >> 8),
            uint8_t(height),
            depth,
            colourType,
            0,
            0,
            0};
}

// A PNG that declares a size but holds no pixel data at all.
inline std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendPngChunk(png, "IHDR", PngIhdr(width, height, 8, 6));
    AppendPngChunk(png, "IEND", {});
    return png;
}

// A 1 x 1 PNG with 16 bits per channel (RGBA, big-endian samples).
inline std::vector<uint8_t> Png16(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendPngChunk(png, "IHDR", PngIhdr(1, 1, 16, 6));
    // The leading 0 is the row's filter type, none, so the samples are stored as they are: 1 + 4 ×
    // 2 = 9 bytes.
    const std::vector<uint8_t> row = {0,          uint8_t(r >> 8), uint8_t(r), uint8_t(g >> 8),
                                      uint8_t(g), uint8_t(b >> 8), uint8_t(b), uint8_t(a >> 8),
                                      uint8_t(a)};
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(row.size())));
    // Goes in as the room available and comes back from compress as the length used; the resize
    // then cuts off the unused rest.
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(packed.data(), &packedSize, row.data(), static_cast<uLong>(row.size()));
    packed.resize(packedSize);
    AppendPngChunk(png, "IDAT", packed);
    AppendPngChunk(png, "IEND", {});
    return png;
}

}  // namespace pinwall::test
