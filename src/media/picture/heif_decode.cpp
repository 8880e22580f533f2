#include "media/picture/heif_decode.h"

#include <libheif/heif.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "media/picture/picture_formats.h"
#include "media/picture/picture_metadata.h"

namespace pinwall {

namespace {

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// The primary image of a file read in place (the bytes outlive the context).
struct Primary {
    std::unique_ptr<heif_context, ContextFree> context;
    std::unique_ptr<heif_image_handle, HandleFree> handle;
};

std::optional<Primary> Open(const uint8_t* data, size_t size) {
    if (!data || size == 0) return std::nullopt;
    // The library registers its decoders once; several loader threads may get here first at once.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    if (!initialised) return std::nullopt;
    Primary p;
    p.context.reset(heif_context_alloc());
    if (!p.context) return std::nullopt;
    heif_context_set_maximum_image_size_limit(p.context.get(), kPictureFormatMaxSide);
    if (heif_context_read_from_memory_without_copy(p.context.get(), data, size, nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(p.context.get(), &handle).code != heif_error_Ok || !handle)
        return std::nullopt;
    p.handle.reset(handle);
    return p;
}

}  // namespace

std::vector<uint8_t> HeifIccProfile(const uint8_t* data, size_t size) {
    std::optional<Primary> p = Open(data, size);
    if (!p) return {};
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(p->handle.get());
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
    const size_t length = heif_image_handle_get_raw_color_profile_size(p->handle.get());
    if (length == 0 || length > kMaxIccProfileBytes) return {};
    std::vector<uint8_t> icc(length);
    if (heif_image_handle_get_raw_color_profile(p->handle.get(), icc.data()).code != heif_error_Ok) return {};
    return icc;
}

std::optional<PixelSize> HeifSize(const uint8_t* data, size_t size) {
    std::optional<Primary> p = Open(data, size);
    if (!p) return std::nullopt;
    const int width = heif_image_handle_get_width(p->handle.get());
    const int height = heif_image_handle_get_height(p->handle.get());
    if (width <= 0 || height <= 0) return std::nullopt;
    return PixelSize{width, height};
}

std::optional<RgbaImage> DecodeHeif(const uint8_t* data, size_t size) {
    std::optional<Primary> p = Open(data, size);
    if (!p) return std::nullopt;
    const int declaredWidth = heif_image_handle_get_width(p->handle.get());
    const int declaredHeight = heif_image_handle_get_height(p->handle.get());
    if (!DecodableSize(declaredWidth, declaredHeight)) return std::nullopt;
    heif_image* decoded = nullptr;
    if (heif_decode_image(p->handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
            heif_error_Ok ||
        !decoded)
        return std::nullopt;
    std::unique_ptr<heif_image, ImageFree> image(decoded);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!plane || !DecodableSize(width, height) || stride < 4 * width) return std::nullopt;
    // A coded picture of another size than the container declares is a damaged file: the board
    // would lay it out at the declared size.
    if (width != declaredWidth || height != declaredHeight) return std::nullopt;
    RgbaImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(4 * size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(out.pixels.data() + 4 * size_t(width) * y, plane + size_t(stride) * y, 4 * size_t(width));
    return out;
}

}  // namespace pinwall
