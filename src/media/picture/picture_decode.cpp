#include "media/picture/picture_decode.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <cstdlib>

#include "media/picture/plain_pnm.h"

namespace pinwall {

namespace {

bool LengthAccepted(size_t size) { return size >= 1 && size <= static_cast<size_t>(INT_MAX); }

// The decoder's 16-bit PNM path has two faults: it overruns its buffer when asked for a channel
// count other than the file's own, and it keeps the big-endian samples in file byte order, so its
// reduction to 8 bits takes the low byte on a little-endian machine. Such files are read as 16-bit
// samples in their own channels; each sample's first byte in the file (its high byte) is kept and
// the result widened to RGBA here.
stbi_uc* LoadSixteenBitPnm(const uint8_t* data, int size, int& width, int& height) {
    int channels = 0;
    stbi_us* own = stbi_load_16_from_memory(data, size, &width, &height, &channels, 0);
    if (!own) return nullptr;
    if ((channels != 1 && channels != 3) || width <= 0 || height <= 0) {
        stbi_image_free(own);
        return nullptr;
    }
    const auto* fileOrder = reinterpret_cast<const stbi_uc*>(own);  // two bytes a sample, as in the file
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* rgba = static_cast<stbi_uc*>(malloc(count * 4));
    if (rgba) {
        for (size_t i = 0; i < count; ++i) {
            const stbi_uc* px = fileOrder + 2 * i * static_cast<size_t>(channels);
            rgba[i * 4 + 0] = px[0];
            rgba[i * 4 + 1] = channels == 3 ? px[2] : px[0];
            rgba[i * 4 + 2] = channels == 3 ? px[4] : px[0];
            rgba[i * 4 + 3] = 255;
        }
    }
    stbi_image_free(own);
    return rgba;
}

// The decoder grows its buffer to a PNG chunk's claimed length before it checks that the bytes are
// there, so a small file could ask for gigabytes. Every chunk must fit in the bytes present.
bool PngChunksFit(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;  // not a PNG
    size_t at = 8;
    while (at + 12 <= size) {
        const uint64_t length = (uint64_t(data[at]) << 24) | (uint64_t(data[at + 1]) << 16) |
                                (uint64_t(data[at + 2]) << 8) | uint64_t(data[at + 3]);
        if (length > size - at - 12) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + static_cast<size_t>(length);
    }
    return true;  // a cut file: the decoder stops at its end
}

bool IsSixteenBitPnm(const uint8_t* data, size_t size) {
    return size >= 2 && data[0] == 'P' && (data[1] == '5' || data[1] == '6') &&
           stbi_is_16_bit_from_memory(data, static_cast<int>(size));
}

}  // namespace

std::optional<PixelSize> PictureSize(const uint8_t* data, size_t size) {
    if (!data || !LengthAccepted(size)) return std::nullopt;
    if (IsPlainOrBitmapPnm(data, size)) {
        const auto declared = PlainPnmSize(data, size);
        if (!declared) return std::nullopt;
        return PixelSize{declared->first, declared->second};
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) return std::nullopt;
    if (width <= 0 || height <= 0) return std::nullopt;
    return PixelSize{width, height};
}

std::optional<RgbaImage> DecodePicture(const uint8_t* data, size_t size) {
    if (!data || !LengthAccepted(size)) return std::nullopt;
    // The decoder counts in int: refuse a header whose RGBA pixels would not fit before it
    // allocates anything. A header it cannot probe is still given to the decoder, which applies
    // its own limits.
    if (auto probed = PictureSize(data, size)) {
        const uint64_t rgbaBytes = 4ull * static_cast<uint64_t>(probed->width) * static_cast<uint64_t>(probed->height);
        if (rgbaBytes > static_cast<uint64_t>(INT_MAX)) return std::nullopt;
    }
    if (IsPlainOrBitmapPnm(data, size)) return DecodePlainPnm(data, size);
    int width = 0, height = 0, channels = 0;
    if (!PngChunksFit(data, size)) return std::nullopt;
    const bool pnm16 = IsSixteenBitPnm(data, size);
    stbi_uc* pixels = pnm16 ? LoadSixteenBitPnm(data, static_cast<int>(size), width, height)
                            : stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) return std::nullopt;
    if (width <= 0 || height <= 0 || 4ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > static_cast<uint64_t>(INT_MAX)) {
        stbi_image_free(pixels);
        return std::nullopt;
    }
    RgbaImage image;
    image.width = width;
    image.height = height;
    // The decoder's own block becomes the picture's pixels (it allocates with malloc).
    image.pixels = PixelBuffer::Adopt(pixels, 4 * static_cast<size_t>(width) * static_cast<size_t>(height));
    return image;
}

}  // namespace pinwall
