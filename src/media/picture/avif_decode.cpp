#include "media/picture/avif_decode.h"

#include <avif/avif.h>

#include <cstdlib>
#include <memory>

#include "media/picture/picture_formats.h"
#include "media/picture/picture_metadata.h"
#include "media/picture/picture_orientation.h"

namespace pinwall {

namespace {

// The most pixels one byte of an AV1 picture is taken to cover (a flat 128 x 128 block in two
// bits is 65536 a byte; four times that for margin).
constexpr uint64_t kAvifPixelsPerByte = 262144;

struct DecoderFree {
    void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderFree>;

// A decoder that has read the file's boxes (no pixels yet), or null.
Decoder Parse(const uint8_t* data, size_t size) {
    if (!data || size == 0) return nullptr;
    Decoder decoder(avifDecoderCreate());
    if (!decoder) return nullptr;
    decoder->maxThreads = 1;  // the loader decodes several files side by side already
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    decoder->imageSizeLimit = uint32_t(kPictureFormatMaxSide) * uint32_t(kPictureFormatMaxSide);
    if (avifDecoderSetIOMemory(decoder.get(), data, size) != AVIF_RESULT_OK) return nullptr;
    if (avifDecoderParse(decoder.get()) != AVIF_RESULT_OK || !decoder->image) return nullptr;
    return decoder;
}

// The rotation (a quarter turn anticlockwise times the angle) and then the mirroring (mode 0: top
// and bottom exchanged, 1: left and right) as one EXIF orientation.
int Orientation(const avifImage* image) {
    const int angle = image->transformFlags & AVIF_TRANSFORM_IROT ? image->irot.angle & 3 : 0;
    const int mirror = image->transformFlags & AVIF_TRANSFORM_IMIR ? 1 + (image->imir.mode & 1) : 0;
    static const int kOrientation[4][3] = {{1, 4, 2}, {8, 5, 7}, {3, 2, 4}, {6, 7, 5}};
    return kOrientation[angle][mirror];
}

}  // namespace

std::vector<uint8_t> AvifIccProfile(const uint8_t* data, size_t size) {
    Decoder decoder = Parse(data, size);
    if (!decoder || decoder->image->icc.size == 0 || decoder->image->icc.size > kMaxIccProfileBytes) return {};
    return std::vector<uint8_t>(decoder->image->icc.data, decoder->image->icc.data + decoder->image->icc.size);
}

std::optional<PixelSize> AvifSize(const uint8_t* data, size_t size) {
    Decoder decoder = Parse(data, size);
    if (!decoder || decoder->image->width == 0 || decoder->image->height == 0 || decoder->image->width > INT32_MAX ||
        decoder->image->height > INT32_MAX)
        return std::nullopt;
    const PixelSize coded{int(decoder->image->width), int(decoder->image->height)};
    if (OrientationSwapsSides(Orientation(decoder->image))) return PixelSize{coded.height, coded.width};
    return coded;
}

std::optional<RgbaImage> DecodeAvif(const uint8_t* data, size_t size) {
    Decoder decoder = Parse(data, size);
    if (!decoder || !DecodableSize(decoder->image->width, decoder->image->height)) return std::nullopt;
    // The library scales the coded picture up to the size the container declares, so a few
    // hundred bytes may claim 16384 x 16384 and get it. Even a flat colour costs AV1 a few bits
    // per 128 x 128 block: a file of fewer bytes than its size allows for at that rate is refused.
    if (uint64_t(decoder->image->width) * decoder->image->height > uint64_t(size) * kAvifPixelsPerByte)
        return std::nullopt;
    if (avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK) return std::nullopt;
    avifImage* frame = decoder->image;
    if (!DecodableSize(frame->width, frame->height)) return std::nullopt;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, frame);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    rgb.rowBytes = 4 * frame->width;
    const size_t bytes = size_t(rgb.rowBytes) * frame->height;
    rgb.pixels = static_cast<uint8_t*>(malloc(bytes));
    if (!rgb.pixels) return std::nullopt;
    if (avifImageYUVToRGB(frame, &rgb) != AVIF_RESULT_OK) {
        free(rgb.pixels);
        return std::nullopt;
    }
    RgbaImage image;
    image.width = int(frame->width);
    image.height = int(frame->height);
    image.pixels = PixelBuffer::Adopt(rgb.pixels, bytes);
    if (!ApplyOrientation(image, Orientation(frame))) return std::nullopt;
    return image;
}

}  // namespace pinwall
