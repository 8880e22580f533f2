#include "media/picture/webp_decode.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/picture/picture_formats.h"

namespace pinwall {

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The RIFF container must hold every byte it declares: a cut file is refused before decoding.
bool WholeContainer(const uint8_t* data, size_t size) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WEBP", 4) != 0) return false;
    return uint64_t(Le32(data + 4)) + 8 <= size;
}

std::optional<WebPBitstreamFeatures> Features(const uint8_t* data, size_t size) {
    if (!WholeContainer(data, size)) return std::nullopt;
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return std::nullopt;
    if (!DecodableSize(features.width, features.height)) return std::nullopt;
    return features;
}

// An animation decoder that frees itself.
struct AnimDecoder {
    WebPAnimDecoder* decoder = nullptr;
    WebPAnimInfo info{};
    AnimDecoder(const uint8_t* data, size_t size) {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) return;
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        const WebPData webp{data, size};
        decoder = WebPAnimDecoderNew(&webp, &options);
        if (decoder && !WebPAnimDecoderGetInfo(decoder, &info)) {
            WebPAnimDecoderDelete(decoder);
            decoder = nullptr;
        }
    }
    ~AnimDecoder() {
        if (decoder) WebPAnimDecoderDelete(decoder);
    }
    AnimDecoder(const AnimDecoder&) = delete;
    AnimDecoder& operator=(const AnimDecoder&) = delete;
};

RgbaImage Copy(const uint8_t* rgba, int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(rgba, rgba + 4 * size_t(width) * size_t(height));
    return image;
}

bool OverBudget(uint64_t width, uint64_t height, uint64_t frames) {
    return frames > kMaxGifFrames ||
           4 * width * height * frames > std::min<uint64_t>(kGifFramesBudgetBytes, kGifDecodeLimit);
}

}  // namespace

std::optional<PixelSize> WebpSize(const uint8_t* data, size_t size) {
    const std::optional<WebPBitstreamFeatures> f = Features(data, size);
    if (!f) return std::nullopt;
    return PixelSize{f->width, f->height};
}

bool IsAnimatedWebp(const uint8_t* data, size_t size) {
    const std::optional<WebPBitstreamFeatures> f = Features(data, size);
    return f && f->has_animation;
}

std::optional<RgbaImage> DecodeWebp(const uint8_t* data, size_t size) {
    const std::optional<WebPBitstreamFeatures> f = Features(data, size);
    if (!f) return std::nullopt;
    if (f->has_animation) {
        AnimDecoder anim(data, size);
        if (!anim.decoder || !DecodableSize(anim.info.canvas_width, anim.info.canvas_height)) return std::nullopt;
        uint8_t* frame = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(anim.decoder, &frame, &timestamp) || !frame) return std::nullopt;
        return Copy(frame, int(anim.info.canvas_width), int(anim.info.canvas_height));
    }
    const size_t bytes = 4 * size_t(f->width) * size_t(f->height);
    auto* pixels = static_cast<uint8_t*>(malloc(bytes));
    if (!pixels) return std::nullopt;
    if (!WebPDecodeRGBAInto(data, size, pixels, bytes, 4 * f->width)) {
        free(pixels);
        return std::nullopt;
    }
    RgbaImage image;
    image.width = f->width;
    image.height = f->height;
    image.pixels = PixelBuffer::Adopt(pixels, bytes);
    return image;
}

bool WebpTooLargeToPlay(const uint8_t* data, size_t size) {
    if (!IsAnimatedWebp(data, size)) return false;
    const WebPData webp{data, size};
    WebPDemuxer* demux = WebPDemux(&webp);
    if (!demux) return false;
    const uint64_t width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
    const uint64_t height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    const uint64_t frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
    WebPDemuxDelete(demux);
    return frames >= 2 && OverBudget(width, height, frames);
}

std::optional<GifAnimation> DecodeWebpAnimation(const uint8_t* data, size_t size) {
    if (!IsAnimatedWebp(data, size) || WebpTooLargeToPlay(data, size)) return std::nullopt;
    AnimDecoder anim(data, size);
    if (!anim.decoder || anim.info.frame_count < 2) return std::nullopt;
    const int width = int(anim.info.canvas_width), height = int(anim.info.canvas_height);
    if (!DecodableSize(width, height) || OverBudget(uint64_t(width), uint64_t(height), anim.info.frame_count))
        return std::nullopt;
    GifAnimation animation;
    int previous = 0;
    while (WebPAnimDecoderHasMoreFrames(anim.decoder)) {
        uint8_t* frame = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(anim.decoder, &frame, &timestamp) || !frame) return std::nullopt;
        animation.frames.push_back(Copy(frame, width, height));
        const int delay = timestamp - previous;
        previous = timestamp;
        animation.delays.push_back(delay < 20 ? kDefaultGifDelayMs : delay);
    }
    if (animation.frames.size() < 2) return std::nullopt;
    return animation;
}

}  // namespace pinwall
