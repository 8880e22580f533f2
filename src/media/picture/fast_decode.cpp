#include "media/picture/fast_decode.h"

#include <spng.h>
#include <turbojpeg.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "media/picture/jpeg_segments.h"
#include "platform/huge_pages.h"

namespace pinwall {

namespace {

bool RgbaFits(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && 4 * width * height <= static_cast<uint64_t>(INT_MAX);
}

struct FreeBlock {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, FreeBlock>;

// A block for decoded pixels, freed with free: a photo's tens of megabytes on huge pages, where
// first touching them page by page would cost about as much as decoding the photo.
uint8_t* AllocatePixels(size_t size) { return AllocateOnHugePages(size); }

RgbaImage Adopt(Block block, int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels = PixelBuffer::Adopt(block.release(), 4 * static_cast<size_t>(width) * static_cast<size_t>(height));
    return image;
}

GreyImage AdoptGrey(Block block, int width, int height) {
    GreyImage image;
    image.width = width;
    image.height = height;
    image.pixels = PixelBuffer::Adopt(block.release(), static_cast<size_t>(width) * static_cast<size_t>(height));
    return image;
}

// ---- JPEG ----

// What the markers before the first scan say about the colours, read the way the general decoder
// reads them, so that a file the two would interpret differently can be left to it.
struct JpegColourMarks {
    bool jfif = false;
    int adobeTransform = -1;  // -1: no Adobe marker
    int components = 0;
    int rgbIds = 0;  // channels whose identifiers are 'R', 'G', 'B' in that order
};

std::optional<JpegColourMarks> ReadColourMarks(const uint8_t* data, size_t size) {
    JpegColourMarks marks;
    bool sawFrame = false, brokenFrame = false;
    const JpegWalk walk = WalkJpegSegments(data, size, 2, [&](const JpegSegment& s) {
        if (s.marker == 0xDA) return true;
        if (s.marker == 0xE0 && s.bodySize >= 5 && std::memcmp(s.body, "JFIF\0", 5) == 0) marks.jfif = true;
        if (s.marker == 0xEE && s.bodySize >= 12 && std::memcmp(s.body, "Adobe\0", 6) == 0)
            marks.adobeTransform = s.body[11];
        if (IsJpegFrameMarker(s.marker) && !sawFrame) {
            sawFrame = true;
            if (s.bodySize < 6) return !(brokenFrame = true);
            marks.components = s.body[5];
            if (s.bodySize < 6 + 3 * size_t(marks.components)) return !(brokenFrame = true);
            static const uint8_t kRgb[3] = {'R', 'G', 'B'};
            if (marks.components == 3)
                for (int i = 0; i < 3; ++i) marks.rgbIds += s.body[6 + 3 * i] == kRgb[i] ? 1 : 0;
        }
        return true;
    });
    if (walk == JpegWalk::Broken || brokenFrame || !sawFrame) return std::nullopt;
    return marks;
}

struct TurboHandle {
    tjhandle handle = tjInitDecompress();
    ~TurboHandle() {
        if (handle) tjDestroy(handle);
    }
};

// Adobe's inverted inks: each colour times the black, rounded as the general decoder rounds.
uint8_t InkTimesBlack(uint8_t x, uint8_t y) {
    const unsigned t = unsigned(x) * y + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace

bool LooksLikeJpeg(const uint8_t* data, size_t size) {
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool LooksLikePng(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

std::optional<PixelSize> FastJpegSize(const uint8_t* data, size_t size) {
    if (!LooksLikeJpeg(data, size) || size > static_cast<size_t>(INT_MAX)) return std::nullopt;
    TurboHandle turbo;
    if (!turbo.handle) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // A warning (stray bytes before a marker) still gives the frame's size.
    if ((tjDecompressHeader3(turbo.handle, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                             &colourspace) != 0 &&
         tjGetErrorCode(turbo.handle) != TJERR_WARNING) ||
        width <= 0 || height <= 0)
        return std::nullopt;
    return PixelSize{width, height};
}

namespace {

enum class JpegReading { MatchingTheGeneralDecoder, AsLibjpegReadsIt };

struct JpegHeader {
    int width = 0, height = 0, colourspace = 0;
};

// The frame's size and colour space, when the decoder reads them and the RGBA pixels would fit.
// Unless strict, a header read with warnings (stray bytes before a marker) is read.
std::optional<JpegHeader> ReadJpegHeader(const TurboHandle& turbo, const uint8_t* data, size_t size,
                                         bool strict = true) {
    JpegHeader h;
    int subsampling = 0;
    if (!turbo.handle) return std::nullopt;
    if (tjDecompressHeader3(turbo.handle, data, static_cast<unsigned long>(size), &h.width, &h.height, &subsampling,
                            &h.colourspace) != 0 &&
        (strict || tjGetErrorCode(turbo.handle) != TJERR_WARNING))
        return std::nullopt;
    if (h.width <= 0 || h.height <= 0) return std::nullopt;
    if (!RgbaFits(uint64_t(h.width), uint64_t(h.height))) return std::nullopt;
    return h;
}

std::optional<RgbaImage> DecodeJpeg(const uint8_t* data, size_t size, JpegReading reading) {
    const bool strict = reading == JpegReading::MatchingTheGeneralDecoder;
    if (!LooksLikeJpeg(data, size) || size > static_cast<size_t>(INT_MAX)) return std::nullopt;
    // Only the strict reading compares the colour marks with what libjpeg-turbo makes of them.
    JpegColourMarks marks;
    if (strict) {
        const std::optional<JpegColourMarks> read = ReadColourMarks(data, size);
        if (!read) return std::nullopt;
        marks = *read;
    }
    TurboHandle turbo;
    const std::optional<JpegHeader> header = ReadJpegHeader(turbo, data, size, strict);
    if (!header) return std::nullopt;
    const int width = header->width, height = header->height, colourspace = header->colourspace;

    bool inks = false;
    if (strict) {
        switch (marks.components) {
            case 1:
                if (colourspace != TJCS_GRAY) return std::nullopt;
                break;
            case 3: {
                const bool rgb = marks.rgbIds == 3 || (marks.adobeTransform == 0 && !marks.jfif);
                if (colourspace != (rgb ? TJCS_RGB : TJCS_YCbCr)) return std::nullopt;
                break;
            }
            case 4:
                // Only Adobe's two transforms are read the same way by both decoders (libjpeg-turbo
                // turns YCCK into the same inverted inks as CMYK).
                if (!(marks.adobeTransform == 0 && colourspace == TJCS_CMYK) &&
                    !(marks.adobeTransform == 2 && colourspace == TJCS_YCCK))
                    return std::nullopt;
                inks = true;
                break;
            default:
                return std::nullopt;
        }
    } else {
        inks = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    }

    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    Block pixels(AllocatePixels(count * 4));
    if (!pixels) return std::nullopt;
    // Read strictly, any warning is a refusal. Otherwise a damaged or cut file gives what could be
    // decoded, the rest grey, as libjpeg-turbo fills it; only its errors refuse the file.
    const int flags = TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS | (strict ? TJFLAG_STOPONWARNING : 0);
    if (tjDecompress2(turbo.handle, data, static_cast<unsigned long>(size), pixels.get(), width, 0, height,
                      inks ? TJPF_CMYK : TJPF_RGBA, flags) != 0 &&
        (strict || tjGetErrorCode(turbo.handle) != TJERR_WARNING))
        return std::nullopt;
    if (inks) {
        uint8_t* p = pixels.get();
        for (size_t i = 0; i < count; ++i, p += 4) {
            const uint8_t black = p[3];
            p[0] = InkTimesBlack(p[0], black);
            p[1] = InkTimesBlack(p[1], black);
            p[2] = InkTimesBlack(p[2], black);
            p[3] = 255;
        }
    }
    return Adopt(std::move(pixels), width, height);
}

}  // namespace

std::optional<RgbaImage> FastDecodeJpeg(const uint8_t* data, size_t size) {
    return DecodeJpeg(data, size, JpegReading::MatchingTheGeneralDecoder);
}

bool HeaderSaysGrey(const uint8_t* data, size_t size) {
    // A PNG's header chunk comes first: bit depth at byte 24, colour type at 25.
    if (LooksLikePng(data, size))
        return size > 25 && std::memcmp(data + 12, "IHDR", 4) == 0 && data[25] == 0 && data[24] <= 8;
    if (!LooksLikeJpeg(data, size)) return false;
    const std::optional<JpegColourMarks> marks = ReadColourMarks(data, size);
    return marks && marks->components == 1;
}

std::optional<GreyImage> FastDecodeGreyJpeg(const uint8_t* data, size_t size) {
    if (!LooksLikeJpeg(data, size) || size > static_cast<size_t>(INT_MAX)) return std::nullopt;
    const std::optional<JpegColourMarks> marks = ReadColourMarks(data, size);
    if (!marks || marks->components != 1) return std::nullopt;
    TurboHandle turbo;
    const std::optional<JpegHeader> header = ReadJpegHeader(turbo, data, size);
    if (!header || header->colourspace != TJCS_GRAY) return std::nullopt;
    const size_t count = static_cast<size_t>(header->width) * static_cast<size_t>(header->height);
    Block pixels(AllocatePixels(count));
    if (!pixels) return std::nullopt;
    // Strictly: a file with warnings is left to the colour reading, which shows what it can.
    const int flags = TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING;
    if (tjDecompress2(turbo.handle, data, static_cast<unsigned long>(size), pixels.get(), header->width, 0,
                      header->height, TJPF_GRAY, flags) != 0)
        return std::nullopt;
    return AdoptGrey(std::move(pixels), header->width, header->height);
}

std::optional<RgbaImage> DecodeJpegAsLibjpegReadsIt(const uint8_t* data, size_t size) {
    return DecodeJpeg(data, size, JpegReading::AsLibjpegReadsIt);
}

namespace {

using PngContext = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>;

// A decoder context on the bytes, with its limits, and the header; nothing when either fails.
std::optional<spng_ihdr> OpenPng(PngContext& ctx, const uint8_t* data, size_t size) {
    if (!LooksLikePng(data, size) || size > static_cast<size_t>(INT_MAX) || !ctx) return std::nullopt;
    spng_ctx* c = ctx.get();
    // A side longer than this could not fit in 2^31 - 1 bytes of RGBA even one pixel high; no
    // chunk kept aside (text, profiles) may be longer than the file, nor all of them together.
    const uint32_t side = static_cast<uint32_t>(INT_MAX / 4);
    if (spng_set_crc_action(c, SPNG_CRC_USE, SPNG_CRC_USE) != 0 || spng_set_image_limits(c, side, side) != 0 ||
        spng_set_chunk_limits(c, size, size) != 0 || spng_set_png_buffer(c, data, size) != 0)
        return std::nullopt;
    spng_ihdr header{};
    if (spng_get_ihdr(c, &header) != 0 || !RgbaFits(header.width, header.height)) return std::nullopt;
    return header;
}

}  // namespace

std::optional<RgbaImage> FastDecodePng(const uint8_t* data, size_t size) {
    // The general decoder checks neither the chunks' checksums nor the stream's.
    PngContext ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32), spng_ctx_free);
    const std::optional<spng_ihdr> header = OpenPng(ctx, data, size);
    if (!header) return std::nullopt;
    size_t length = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &length) != 0 ||
        length != 4 * size_t(header->width) * size_t(header->height))
        return std::nullopt;
    Block pixels(AllocatePixels(length));
    if (!pixels) return std::nullopt;
    if (spng_decode_image(ctx.get(), pixels.get(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return std::nullopt;
    return Adopt(std::move(pixels), static_cast<int>(header->width), static_cast<int>(header->height));
}

std::optional<GreyImage> FastDecodeGreyPng(const uint8_t* data, size_t size) {
    PngContext ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32), spng_ctx_free);
    const std::optional<spng_ihdr> header = OpenPng(ctx, data, size);
    if (!header || header->color_type != SPNG_COLOR_TYPE_GRAYSCALE || header->bit_depth > 8) return std::nullopt;
    spng_trns transparency{};
    if (spng_get_trns(ctx.get(), &transparency) == 0) return std::nullopt;  // a transparent grey: RGBA
    size_t length = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_G8, &length) != 0 ||
        length != size_t(header->width) * size_t(header->height))
        return std::nullopt;
    Block pixels(AllocatePixels(length));
    if (!pixels) return std::nullopt;
    if (spng_decode_image(ctx.get(), pixels.get(), length, SPNG_FMT_G8, 0) != 0) return std::nullopt;
    return AdoptGrey(std::move(pixels), static_cast<int>(header->width), static_cast<int>(header->height));
}

}  // namespace pinwall
