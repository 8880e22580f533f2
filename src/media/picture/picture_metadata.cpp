#include "media/picture/picture_metadata.h"

#include <zlib.h>

#include <array>
#include <cstring>

#include "media/picture/avif_decode.h"
#include "media/picture/exif_orientation.h"
#include "media/picture/fast_decode.h"
#include "media/picture/heif_decode.h"
#include "media/picture/jpeg_segments.h"
#include "media/picture/picture_formats.h"
#include "media/picture/psd_decode.h"
#include "media/picture/tiff_decode.h"

namespace pinwall {

namespace {

constexpr uint8_t kIccMark[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr uint8_t kExifMark[6] = {'E', 'x', 'i', 'f', 0, 0};

void ReadJpeg(const uint8_t* data, size_t size, PictureMetadata& out) {
    bool sawExif = false;
    // Chunk k (1-based) of n; each must come once and all n must be there.
    std::array<const uint8_t*, 256> chunk{};
    std::array<size_t, 256> chunkSize{};
    int chunkCount = -1;
    bool chunksBroken = false;
    size_t total = 0;
    WalkJpegSegments(data, size, 2, [&](const JpegSegment& s) {
        if (s.marker == 0xDA) return false;
        if (s.marker == 0xE1 && !sawExif && s.bodySize >= 6 && std::memcmp(s.body, kExifMark, 6) == 0) {
            sawExif = true;
            out.orientation = ReadExifOrientation(s.body + 6, s.bodySize - 6);
        } else if (s.marker == 0xE2 && s.bodySize >= 14 && std::memcmp(s.body, kIccMark, 12) == 0) {
            const int index = s.body[12], count = s.body[13];
            if (chunkCount < 0) chunkCount = count;
            if (index < 1 || index > count || count != chunkCount || chunk[index]) {
                chunksBroken = true;
            } else {
                chunk[index] = s.body + 14;
                chunkSize[index] = s.bodySize - 14;
                total += chunkSize[index];
            }
        }
        return true;
    });
    if (chunkCount < 1 || chunksBroken || total == 0 || total > kMaxIccProfileBytes) return;
    for (int i = 1; i <= chunkCount; ++i)
        if (!chunk[i]) return;
    out.icc.reserve(total);
    for (int i = 1; i <= chunkCount; ++i) out.icc.insert(out.icc.end(), chunk[i], chunk[i] + chunkSize[i]);
}

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Inflates a zlib stream, giving up (empty) past the profile limit or on a damaged stream.
std::vector<uint8_t> Inflate(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    z_stream z{};
    if (size > 0xFFFFFFFFu || inflateInit(&z) != Z_OK) return out;
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = static_cast<uInt>(size);
    uint8_t buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const size_t produced = sizeof buffer - z.avail_out;
        if (out.size() + produced > kMaxIccProfileBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), buffer, buffer + produced);
        if (status == Z_OK && produced == 0 && z.avail_in == 0) break;  // cut stream
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) out.clear();
    return out;
}

void ReadPng(const uint8_t* data, size_t size, PictureMetadata& out) {
    size_t at = 8;
    bool srgb = false, sawExif = false;
    const uint8_t* iccp = nullptr;
    size_t iccpSize = 0;
    while (size - at >= 12) {
        const uint32_t length = Be32(data + at);
        if (length > size - at - 12) break;
        const uint8_t* type = data + at + 4;
        const uint8_t* body = data + at + 8;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "eXIf", 4) == 0 && !sawExif) {
            sawExif = true;
            out.orientation = ReadExifOrientation(body, length);
        } else if (std::memcmp(type, "sRGB", 4) == 0) {
            srgb = true;
        } else if (std::memcmp(type, "iCCP", 4) == 0 && !iccp) {
            iccp = body;
            iccpSize = length;
        }
        at += 12 + size_t(length);
    }
    if (srgb || !iccp) return;
    // A profile name of 1 to 79 bytes, its terminating zero, the compression method (0: zlib).
    const void* end = std::memchr(iccp, 0, std::min<size_t>(iccpSize, 80));
    if (!end) return;
    const size_t nameEnd = static_cast<const uint8_t*>(end) - iccp;
    if (nameEnd == 0 || iccpSize - nameEnd < 2 || iccp[nameEnd + 1] != 0) return;
    out.icc = Inflate(iccp + nameEnd + 2, iccpSize - nameEnd - 2);
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A WebP's RIFF chunks: ICCP holds the profile as it is, EXIF a TIFF structure (some writers put
// JPEG's "Exif\0\0" before it).
void ReadWebp(const uint8_t* data, size_t size, PictureMetadata& out) {
    size_t at = 12;
    bool sawExif = false, sawIcc = false;
    while (size - at >= 8) {
        const uint32_t length = Le32(data + at + 4);
        if (length > size - at - 8) break;
        const uint8_t* body = data + at + 8;
        if (std::memcmp(data + at, "EXIF", 4) == 0 && !sawExif) {
            sawExif = true;
            const size_t skip = length >= 6 && std::memcmp(body, kExifMark, 6) == 0 ? 6 : 0;
            out.orientation = ReadExifOrientation(body + skip, length - skip);
        } else if (std::memcmp(data + at, "ICCP", 4) == 0 && !sawIcc) {
            sawIcc = true;
            if (length > 0 && length <= kMaxIccProfileBytes) out.icc.assign(body, body + length);
        }
        at += 8 + size_t(length) + (length & 1u);
        if (at > size) break;
    }
}

}  // namespace

PictureMetadata ReadPictureMetadata(const uint8_t* data, size_t size) {
    PictureMetadata out;
    if (!data) return out;
    if (LooksLikeJpeg(data, size))
        ReadJpeg(data, size, out);
    else if (LooksLikePng(data, size))
        ReadPng(data, size, out);
    else if (LooksLikePsd(data, size))
        out.icc = PsdIccProfile(data, size);
    else
        switch (PictureFormatOf(data, size)) {
            case PictureFormat::Tiff:
                return ReadTiffMetadata(data, size);
            case PictureFormat::Webp:
                ReadWebp(data, size, out);
                break;
            // The rotation and mirroring of these are their containers' properties, applied as they
            // are decoded; an EXIF orientation inside repeats them and is not applied again.
            case PictureFormat::Avif:
                out.icc = AvifIccProfile(data, size);
                break;
            case PictureFormat::Heif:
                out.icc = HeifIccProfile(data, size);
                break;
            default:
                break;
        }
    return out;
}

}  // namespace pinwall
