#include "media/picture/picture_decode.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/picture/bmp_decode.h"
#include "media/picture/colour_profile.h"
#include "media/picture/fast_decode.h"
#include "media/picture/picture_formats.h"
#include "media/picture/picture_kind.h"
#include "media/picture/picture_metadata.h"
#include "media/picture/picture_orientation.h"
#include "media/picture/plain_pnm.h"
#include "media/picture/png_stream.h"
#include "media/picture/psd_decode.h"
#include "media/picture/psd_layout.h"
#include "media/picture/raster_check.h"
#include "media/picture/tga_decode.h"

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

// Takes a decoder block of width x height pixels of channels bytes each and returns it as RGBA
// (grey is repeated into red, green and blue; alpha is 255 when absent), or null with the block
// freed when it cannot be.
stbi_uc* WidenToRgba(stbi_uc* pixels, int width, int height, int channels) {
    if (!pixels) return nullptr;
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) {
        stbi_image_free(pixels);
        return nullptr;
    }
    if (channels == 4) return pixels;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* grown = static_cast<stbi_uc*>(realloc(pixels, count * 4));
    if (!grown) {
        stbi_image_free(pixels);
        return nullptr;
    }
    // From the last pixel back, so that no source byte is overwritten before it is read.
    const size_t n = static_cast<size_t>(channels);
    for (size_t i = count; i-- > 0;) {
        const stbi_uc* from = grown + i * n;
        stbi_uc px[4];
        switch (channels) {
            case 1:
                px[0] = px[1] = px[2] = from[0], px[3] = 255;
                break;
            case 2:
                px[0] = px[1] = px[2] = from[0], px[3] = from[1];
                break;
            default:
                px[0] = from[0], px[1] = from[1], px[2] = from[2], px[3] = 255;
                break;
        }
        std::memcpy(grown + i * 4, px, 4);
    }
    return grown;
}

bool HasPngTransparencyChunk(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
    size_t at = 8;
    while (size - at >= 12) {
        const uint64_t length = (uint64_t(data[at]) << 24) | (uint64_t(data[at + 1]) << 16) |
                                (uint64_t(data[at + 2]) << 8) | uint64_t(data[at + 3]);
        if (std::memcmp(data + at + 4, "tRNS", 4) == 0) return true;
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0 || length > size - at - 12) return false;
        at += 12 + static_cast<size_t>(length);
    }
    return false;
}

// Any start the general decoder would take for a JPEG's: fill bytes, then the start-of-image mark.
bool StartsLikeJpeg(const uint8_t* data, size_t size) {
    if (size < 2 || data[0] != 0xFF) return false;
    size_t at = 1;
    while (at < size && data[at] == 0xFF) ++at;
    return at < size && data[at] == 0xD8;
}

int Le16Of(const uint8_t* p) { return p[0] | (p[1] << 8); }

bool IsSixteenBitPnm(const uint8_t* data, size_t size) {
    return size >= 2 && data[0] == 'P' && (data[1] == '5' || data[1] == '6') &&
           stbi_is_16_bit_from_memory(data, static_cast<int>(size));
}

}  // namespace

std::optional<PixelSize> PictureSize(const uint8_t* data, size_t size) {
    if (!data || !LengthAccepted(size)) return std::nullopt;
    if (const PictureFormat format = PictureFormatOf(data, size); format != PictureFormat::None)
        return PictureFormatSize(format, data, size);
    if (IsPlainOrBitmapPnm(data, size)) {
        const auto declared = PlainPnmSize(data, size);
        if (!declared) return std::nullopt;
        return PixelSize{declared->first, declared->second};
    }
    // Photoshop files, bitmaps and Targas are read by their own readers, which size them too.
    if (LooksLikePsd(data, size)) {
        const std::optional<PsdLayout> l = ReadPsdLayout(data, size);
        if (!l || l->width == 0 || l->height == 0 || l->width > INT_MAX || l->height > INT_MAX) return std::nullopt;
        return PixelSize{static_cast<int>(l->width), static_cast<int>(l->height)};
    }
    if (LooksLikeBmp(data, size)) return BmpSize(data, size);
    if (PictureKindOf(data, size) == ".tga") {
        if (size < 18 || Le16Of(data + 12) == 0 || Le16Of(data + 14) == 0) return std::nullopt;
        return PixelSize{static_cast<int>(Le16Of(data + 12)), static_cast<int>(Le16Of(data + 14))};
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels))
        return FastJpegSize(data, size);  // the JPEGs only the faster decoder reads
    if (width <= 0 || height <= 0) return std::nullopt;
    return PixelSize{width, height};
}

namespace {

// The checks every picture passes before its pixels are decoded. A PNG stream longer than its rows
// need is cut to them in trimmed, and data and size then point there.
bool PassesChecks(const uint8_t*& data, size_t& size, std::vector<uint8_t>& trimmed) {
    if (!data || !LengthAccepted(size)) return false;
    // The decoder counts in int: refuse a header whose RGBA pixels would not fit before it
    // allocates anything. A header it cannot probe is still given to the decoder, which applies
    // its own limits.
    if (auto probed = PictureSize(data, size)) {
        const uint64_t rgbaBytes = 4ull * static_cast<uint64_t>(probed->width) * static_cast<uint64_t>(probed->height);
        if (rgbaBytes > static_cast<uint64_t>(INT_MAX)) return false;
    }
    if (IsPlainOrBitmapPnm(data, size)) return true;
    if (!PngChunksFit(data, size) || !RasterBytesPresent(data, size)) return false;
    switch (CheckPngStream(data, size, trimmed)) {
        case PngStreamCheck::Fits:
            return true;
        case PngStreamCheck::Broken:
            return false;
        case PngStreamCheck::Trimmed:
            data = trimmed.data();
            size = trimmed.size();
            return true;
    }
    return false;
}

}  // namespace

std::optional<GreyImage> DecodeGreyPicture(const uint8_t* data, size_t size) {
    // Only a header that says grey is worth the checks, which look through a PNG's whole stream.
    if (!HeaderSaysGrey(data, size)) return std::nullopt;
    const bool png = LooksLikePng(data, size);
    std::vector<uint8_t> trimmed;
    if (!PassesChecks(data, size, trimmed)) return std::nullopt;
    std::optional<GreyImage> grey = png ? FastDecodeGreyPng(data, size) : FastDecodeGreyJpeg(data, size);
    // A grey profile is left alone: grey pixels stay one byte each, as decoded.
    if (grey) ApplyOrientation(*grey, ReadPictureMetadata(data, size).orientation);
    return grey;
}

bool DecodeForBoard(const std::vector<uint8_t>& bytes, RgbaImage& colour, GreyImage& grey) {
    if (std::optional<GreyImage> g = DecodeGreyPicture(bytes)) {
        grey = std::move(*g);
        return true;
    }
    std::optional<RgbaImage> c = DecodePicture(bytes);
    if (!c) return false;
    colour = std::move(*c);
    return true;
}

RgbaImage GreyToRgba(const GreyImage& grey) {
    RgbaImage image;
    if (grey.Empty()) return image;
    const size_t count = static_cast<size_t>(grey.width) * static_cast<size_t>(grey.height);
    image.width = grey.width;
    image.height = grey.height;
    image.pixels.resize(count * 4);
    const uint8_t* in = grey.pixels.data();
    uint8_t* out = image.pixels.data();
    for (size_t i = 0; i < count; ++i) {
        out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = in[i];
        out[4 * i + 3] = 255;
    }
    return image;
}

std::optional<RgbaImage> DecodePictureAsStored(const uint8_t* data, size_t size) {
    // WebP, TIFF, AVIF, HEIC, OpenEXR and SVG go to their own libraries, which check their input.
    if (const PictureFormat format = PictureFormatOf(data, size); format != PictureFormat::None)
        return DecodePictureFormat(format, data, size);
    std::vector<uint8_t> trimmed;
    if (!PassesChecks(data, size, trimmed)) return std::nullopt;
    if (IsPlainOrBitmapPnm(data, size)) return DecodePlainPnm(data, size);
    int width = 0, height = 0, channels = 0;
    // The faster decoders first. A JPEG they refuse is read as libjpeg-turbo reads it, never by
    // the general decoder, which trusts damaged Huffman tables; a refused PNG goes to the general
    // decoder.
    if (StartsLikeJpeg(data, size)) {
        if (std::optional<RgbaImage> image = FastDecodeJpeg(data, size)) return image;
        return DecodeJpegAsLibjpegReadsIt(data, size);
    } else if (LooksLikePng(data, size)) {
        if (std::optional<RgbaImage> image = FastDecodePng(data, size)) return image;
    }
    if (LooksLikePsd(data, size)) return DecodePsd(data, size);
    if (LooksLikeBmp(data, size)) return DecodeBmp(data, size);
    if (PictureKindOf(data, size) == ".tga") return DecodeTga(data, size);
    const bool pnm16 = IsSixteenBitPnm(data, size);
    // The decoder's own channels are widened to RGBA in its block, grown in place: its conversion
    // would hold the picture twice at once.
    // The decoder reports the file's channel count, which for a PNG with a transparency chunk is
    // one fewer than it delivers: those are converted by the decoder.
    stbi_uc* pixels = nullptr;
    if (pnm16) {
        pixels = LoadSixteenBitPnm(data, static_cast<int>(size), width, height);
    } else {
        const int wanted = HasPngTransparencyChunk(data, size) ? 4 : 0;
        pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, wanted);
        pixels = WidenToRgba(pixels, width, height, wanted ? wanted : channels);
    }
    if (!pixels) return std::nullopt;
    if (width <= 0 || height <= 0 ||
        4ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > static_cast<uint64_t>(INT_MAX)) {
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

std::string UnsupportedPictureReason(const uint8_t* data, size_t size) {
    if (!data || !LengthAccepted(size)) return "";
    if (LooksLikePsd(data, size)) return PsdUnsupportedReason(data, size);
    if (LooksLikeBmp(data, size)) return BmpUnsupportedReason(data, size);
    if (PictureKindOf(data, size) == ".tga") return TgaUnsupportedReason(data, size);
    return "";
}

std::optional<RgbaImage> DecodePicture(const uint8_t* data, size_t size) {
    std::optional<RgbaImage> image = DecodePictureAsStored(data, size);
    if (!image) return image;
    const PictureMetadata metadata = ReadPictureMetadata(data, size);
    ConvertToSrgb(*image, metadata.icc);
    ApplyOrientation(*image, metadata.orientation);
    return image;
}

}  // namespace pinwall
