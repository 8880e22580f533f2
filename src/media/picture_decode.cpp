#include "media/picture_decode.h"

#include <stb_image.h>

#include <climits>

namespace vela {

namespace {

bool LengthAccepted(size_t size) { return size >= 1 && size <= static_cast<size_t>(INT_MAX); }

}  // namespace

std::optional<PixelSize> PictureSize(const uint8_t* data, size_t size) {
    if (!data || !LengthAccepted(size)) return std::nullopt;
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
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) return std::nullopt;
    if (width <= 0 || height <= 0 || 4ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > static_cast<uint64_t>(INT_MAX)) {
        stbi_image_free(pixels);
        return std::nullopt;
    }
    RgbaImage image;
    image.width = width;
    image.height = height;
    const size_t count = 4 * static_cast<size_t>(width) * static_cast<size_t>(height);
    image.pixels.assign(pixels, pixels + count);
    stbi_image_free(pixels);
    return image;
}

}  // namespace vela
