#include "media/picture/picture_formats.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "media/picture/avif_decode.h"
#include "media/picture/exr_decode.h"
#include "media/picture/heif_decode.h"
#include "media/picture/svg_render.h"
#include "media/picture/tiff_decode.h"
#include "media/picture/webp_decode.h"

namespace pinwall {

namespace {

bool At(const uint8_t* data, size_t size, size_t offset, const char* text) {
    const size_t n = std::strlen(text);
    return size >= offset + n && std::memcmp(data + offset, text, n) == 0;
}

// An ISO media file's brands (its ftyp box): AVIF when any is an AVIF brand, else HEIF when any
// is a HEIF one.
PictureFormat IsoBrands(const uint8_t* data, size_t size) {
    if (!At(data, size, 4, "ftyp") || size < 16) return PictureFormat::None;
    const uint64_t box = (uint64_t(data[0]) << 24) | (uint64_t(data[1]) << 16) | (uint64_t(data[2]) << 8) | data[3];
    const size_t end = size_t(std::min<uint64_t>({box, size, 4096}));
    static const char* const kAvif[] = {"avif", "avis"};
    static const char* const kHeif[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    bool heif = false;
    for (size_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12) continue;  // the minor version
        for (const char* brand : kAvif)
            if (std::memcmp(data + at, brand, 4) == 0) return PictureFormat::Avif;
        for (const char* brand : kHeif)
            if (std::memcmp(data + at, brand, 4) == 0) heif = true;
    }
    return heif ? PictureFormat::Heif : PictureFormat::None;
}

// Text that opens like an SVG document: after a byte-order mark and white space, markup whose
// first kilobytes hold an <svg element.
bool LooksLikeSvg(const uint8_t* data, size_t size) {
    size_t at = 0;
    if (At(data, size, 0, "\xEF\xBB\xBF")) at = 3;
    while (at < size && (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n')) ++at;
    if (at >= size || data[at] != '<') return false;
    const size_t end = std::min<size_t>(size, 8192);
    for (size_t i = at; i + 4 <= end; ++i)
        if (std::memcmp(data + i, "<svg", 4) == 0 &&
            (i + 4 == end || data[i + 4] == ' ' || data[i + 4] == '>' || data[i + 4] == '\n' || data[i + 4] == '\r' ||
             data[i + 4] == '\t'))
            return true;
    return false;
}

}  // namespace

bool DecodableSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kPictureFormatMaxSide && height <= kPictureFormatMaxSide &&
           4 * width * height <= int64_t(INT_MAX);
}

PictureFormat PictureFormatOf(const uint8_t* data, size_t size) {
    if (!data || size < 4) return PictureFormat::None;
    if (At(data, size, 0, "RIFF") && At(data, size, 8, "WEBP")) return PictureFormat::Webp;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    if (At(data, size, 0, "II") && (data[2] == 42 || data[2] == 43) && data[3] == 0) return PictureFormat::Tiff;
    if (At(data, size, 0, "MM") && data[2] == 0 && (data[3] == 42 || data[3] == 43)) return PictureFormat::Tiff;
    if (data[0] == 0x76 && data[1] == 0x2F && data[2] == 0x31 && data[3] == 0x01) return PictureFormat::Exr;
    if (const PictureFormat iso = IsoBrands(data, size); iso != PictureFormat::None) return iso;
    if (LooksLikeSvg(data, size)) return PictureFormat::Svg;
    return PictureFormat::None;
}

const char* PictureFormatExtension(PictureFormat format) {
    switch (format) {
        case PictureFormat::Webp:
            return ".webp";
        case PictureFormat::Tiff:
            return ".tif";
        case PictureFormat::Avif:
            return ".avif";
        case PictureFormat::Heif:
            return ".heic";
        case PictureFormat::Exr:
            return ".exr";
        case PictureFormat::Svg:
            return ".svg";
        case PictureFormat::None:
            break;
    }
    return "";
}

std::optional<PixelSize> PictureFormatSize(PictureFormat format, const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > size_t(INT_MAX)) return std::nullopt;
    switch (format) {
        case PictureFormat::Webp:
            return WebpSize(data, size);
        case PictureFormat::Tiff:
            return TiffSize(data, size);
        case PictureFormat::Avif:
            return AvifSize(data, size);
        case PictureFormat::Heif:
            return HeifSize(data, size);
        case PictureFormat::Exr:
            return ExrSize(data, size);
        case PictureFormat::Svg:
            return SvgSize(data, size);
        case PictureFormat::None:
            break;
    }
    return std::nullopt;
}

std::optional<RgbaImage> DecodePictureFormat(PictureFormat format, const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > size_t(INT_MAX)) return std::nullopt;
    switch (format) {
        case PictureFormat::Webp:
            return DecodeWebp(data, size);
        case PictureFormat::Tiff:
            return DecodeTiff(data, size);
        case PictureFormat::Avif:
            return DecodeAvif(data, size);
        case PictureFormat::Heif:
            return DecodeHeif(data, size);
        case PictureFormat::Exr:
            return DecodeExr(data, size);
        case PictureFormat::Svg:
            return RenderSvg(data, size);
        case PictureFormat::None:
            break;
    }
    return std::nullopt;
}

}  // namespace pinwall
