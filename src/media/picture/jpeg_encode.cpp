/*
 * Encodes RGBA pixels to JPEG in memory: the writer hands over its output in pieces, which a
 * callback appends to one vector.
 */
#include "media/picture/jpeg_encode.h"

#include <stb_image_write.h>

namespace pinwall {

std::vector<uint8_t> EncodeJpeg(const RgbaImage& image, int quality) {
    std::vector<uint8_t> out;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != 4 * static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return out;
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        auto* p = static_cast<const uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    // A failed write may leave pieces already appended; they are dropped so that an empty result
    // still means failure.
    if (!stbi_write_jpg_to_func(sink, &out, image.width, image.height, 4, image.pixels.data(), quality)) out.clear();
    return out;
}

}  // namespace pinwall
