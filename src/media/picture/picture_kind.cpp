#include "media/picture/picture_kind.h"

#include <cstring>

#include "media/picture/picture_formats.h"

namespace pinwall {

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return size >= n && std::memcmp(data, prefix, n) == 0;
}

}  // namespace

std::string PictureKindOf(const uint8_t* data, size_t size) {
    if (!data) size = 0;
    if (size >= 8 && StartsWith(data, size, "\x89PNG")) return ".png";
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ".jpg";
    if (size >= 6 && StartsWith(data, size, "GIF8")) return ".gif";
    if (StartsWith(data, size, "BM")) return ".bmp";
    if (StartsWith(data, size, "8BPS")) return ".psd";
    if (size > 5 && (StartsWith(data, size, "#?RADI") || StartsWith(data, size, "#?RGBE"))) return ".hdr";
    if (const char* extension = PictureFormatExtension(PictureFormatOf(data, size)); *extension) return extension;
    if (size < 2) return "";
    if (data[0] == 'P' && data[1] >= '1' && data[1] <= '6') return ".pnm";
    if (size >= 18) {
        const uint8_t type = data[2];
        if ((type >= 1 && type <= 3) || (type >= 9 && type <= 11)) return ".tga";
    }
    return "";
}

}  // namespace pinwall
