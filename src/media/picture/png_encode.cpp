/*
 * Hands the pixels to stb_image_write, which returns the encoded bytes through a callback that
 * appends them to a vector.
 */
#include "media/picture/png_encode.h"

#include <stb_image_write.h>

namespace pinwall {

std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out;
    if (!rgba || width <= 0 || height <= 0) return out;
    // The callback must convert to a plain function pointer, so it captures nothing and gets the
    // vector through context.
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        auto* p = static_cast<const uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(sink, &out, width, height, 4, rgba, width * 4)) out.clear();
    return out;
}

std::vector<uint8_t> EncodePng(const RgbaImage& image) {
    // The pointer overload cannot tell how long its buffer is, so the length is checked here.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != 4 * static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return {};
    return EncodePng(image.pixels.data(), image.width, image.height);
}

}  // namespace pinwall
