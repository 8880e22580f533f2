#include "media/picture/svg_render.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/picture/picture_formats.h"

namespace pinwall {

namespace {

struct Svg {
    RsvgHandle* handle = nullptr;
    Svg(const uint8_t* data, size_t size) {
        if (!data || size == 0) return;
        GInputStream* stream = g_memory_input_stream_new_from_data(data, gssize(size), nullptr);
        if (!stream) return;
        GError* error = nullptr;
        // No base file: relative and absolute references to images and stylesheets are refused.
        handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
        if (error) g_error_free(error);
        g_object_unref(stream);
    }
    ~Svg() {
        if (handle) g_object_unref(handle);
    }
    Svg(const Svg&) = delete;
    Svg& operator=(const Svg&) = delete;
};

std::optional<PixelSize> RenderSize(RsvgHandle* handle) {
    double width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) || !(width > 0) || !(height > 0)) {
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength w{}, h{};
        RsvgRectangle box{};
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &box);
        if (hasViewBox && box.width > 0 && box.height > 0) {
            width = box.width, height = box.height;
        } else {
            width = height = kSvgMinSide;
        }
    }
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return std::nullopt;
    const double longSide = std::max(width, height);
    double scale = 1.0;
    if (longSide < kSvgMinSide) scale = kSvgMinSide / longSide;
    if (longSide > kSvgMaxSide) scale = kSvgMaxSide / longSide;
    const auto side = [&](double v) { return int(std::clamp(std::lround(v * scale), 1l, long(kSvgMaxSide))); };
    return PixelSize{side(width), side(height)};
}

}  // namespace

std::optional<PixelSize> SvgSize(const uint8_t* data, size_t size) {
    Svg svg(data, size);
    if (!svg.handle) return std::nullopt;
    return RenderSize(svg.handle);
}

std::optional<RgbaImage> RenderSvg(const uint8_t* data, size_t size) {
    Svg svg(data, size);
    if (!svg.handle) return std::nullopt;
    const std::optional<PixelSize> target = RenderSize(svg.handle);
    if (!target) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target->width, target->height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(target->width), double(target->height)};
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(svg.handle, cr, &viewport, &error) && !error;
    if (error) g_error_free(error);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::optional<RgbaImage> result;
    if (drawn) {
        RgbaImage image;
        image.width = target->width;
        image.height = target->height;
        image.pixels.resize(4 * size_t(target->width) * size_t(target->height));
        const int stride = cairo_image_surface_get_stride(surface);
        const uint8_t* rows = cairo_image_surface_get_data(surface);
        uint8_t* out = image.pixels.data();
        // Cairo keeps each pixel as a native-endian 32-bit premultiplied ARGB word.
        for (int y = 0; y < target->height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(rows + size_t(stride) * y);
            for (int x = 0; x < target->width; ++x, out += 4) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                const uint32_t c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
                if (a == 255) {
                    out[0] = uint8_t(c[0]), out[1] = uint8_t(c[1]), out[2] = uint8_t(c[2]);
                } else {
                    for (int k = 0; k < 3; ++k)
                        out[k] = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (c[k] * 255 + a / 2) / a));
                }
                out[3] = uint8_t(a);
            }
        }
        result = std::move(image);
    }
    cairo_surface_destroy(surface);
    return result;
}

}  // namespace pinwall
