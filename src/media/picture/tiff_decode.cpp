#include "media/picture/tiff_decode.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "media/picture/picture_formats.h"

namespace pinwall {

namespace {

struct MemoryFile {
    const uint8_t* data;
    uint64_t size;
    uint64_t at = 0;
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (n <= 0 || f->at >= f->size) return 0;
    const uint64_t count = std::min<uint64_t>(uint64_t(n), f->size - f->at);
    std::memcpy(buffer, f->data + f->at, count);
    f->at += count;
    return tmsize_t(count);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    uint64_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->size : 0;
    f->at = base + offset;
    return f->at;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->size; }
int MapProc(thandle_t h, void** base, toff_t* size) {
    auto* f = static_cast<MemoryFile*>(h);
    *base = const_cast<uint8_t*>(f->data);
    *size = f->size;
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void SilenceGlobalHandlers() {
    static const bool done = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)done;
}

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffClose>;

TiffHandle Open(MemoryFile& file) {
    SilenceGlobalHandlers();
    if (!file.data || file.size < 8) return nullptr;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFF* tiff = TIFFClientOpenExt("memory", "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                   UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tiff);
}

std::optional<PixelSize> FirstPageSize(TIFF* tiff) {
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return PixelSize{int(width), int(height)};
}

// Whether the strips or tiles hold bytes enough for the page: their bytes in the file, times the
// strongest ratio any TIFF compression reaches (deflate's, near 1032), must cover the samples.
bool EnoughBytes(TIFF* tiff, const PixelSize& page, uint64_t fileSize) {
    uint16_t bits = 8, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const uint64_t needed = (uint64_t(page.width) * page.height * samples * bits + 7) / 8;
    const uint32_t chunks = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    // A page of the largest size in the smallest tiles (16 x 16) has a million; this many more is
    // not a picture, and counting them would take long.
    if (chunks > (uint32_t(1) << 22)) return false;
    uint64_t present = 0;
    for (uint32_t i = 0; i < chunks; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tiff, i), count = TIFFGetStrileByteCount(tiff, i);
        if (offset >= fileSize) continue;
        present += std::min<uint64_t>(count, fileSize - offset);
    }
    return present * 1100 + 4096 >= needed;
}

// Whether libtiff's RGBA reading gives this page's colours premultiplied by alpha: always for
// premultiplied samples in the file, and for straight alpha on colour pages, which it multiplies
// itself (grey pages keep theirs).
bool PremultipliedOutput(TIFF* tiff) {
    uint16_t photometric = PHOTOMETRIC_RGB, samples = 1, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint16_t alpha = EXTRASAMPLE_UNSPECIFIED;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 && extra) {
        alpha = extra[0];
    } else if (photometric == PHOTOMETRIC_RGB && samples == 4) {
        alpha = EXTRASAMPLE_ASSOCALPHA;  // libtiff's reading of a fourth sample nobody described
    }
    if (alpha == EXTRASAMPLE_ASSOCALPHA) return true;
    return alpha == EXTRASAMPLE_UNASSALPHA && photometric != PHOTOMETRIC_MINISBLACK &&
           photometric != PHOTOMETRIC_MINISWHITE;
}

}  // namespace

std::optional<PixelSize> TiffSize(const uint8_t* data, size_t size) {
    MemoryFile file{data, size};
    TiffHandle tiff = Open(file);
    if (!tiff) return std::nullopt;
    return FirstPageSize(tiff.get());
}

int TiffPageCount(const uint8_t* data, size_t size) {
    MemoryFile file{data, size};
    TiffHandle tiff = Open(file);
    if (!tiff) return 0;
    int pages = 1;
    // libtiff stops at a directory chain that loops back on itself.
    while (pages < 100000 && TIFFReadDirectory(tiff.get())) ++pages;
    return pages;
}

PictureMetadata ReadTiffMetadata(const uint8_t* data, size_t size) {
    PictureMetadata out;
    MemoryFile file{data, size};
    TiffHandle tiff = Open(file);
    if (!tiff) return out;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &orientation) && orientation >= ORIENTATION_TOPLEFT &&
        orientation <= ORIENTATION_LEFTBOT)
        out.orientation = orientation;
    uint32_t length = 0;
    void* icc = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &length, &icc) && icc && length > 0 &&
        length <= kMaxIccProfileBytes) {
        const auto* bytes = static_cast<const uint8_t*>(icc);
        out.icc.assign(bytes, bytes + length);
    }
    return out;
}

std::optional<RgbaImage> DecodeTiff(const uint8_t* data, size_t size) {
    MemoryFile file{data, size};
    TiffHandle tiff = Open(file);
    if (!tiff) return std::nullopt;
    const std::optional<PixelSize> page = FirstPageSize(tiff.get());
    if (!page || !DecodableSize(page->width, page->height)) return std::nullopt;
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tiff.get(), message) || !EnoughBytes(tiff.get(), *page, size)) return std::nullopt;
    const size_t count = size_t(page->width) * size_t(page->height);
    auto* pixels = static_cast<uint32_t*>(malloc(count * 4));
    if (!pixels) return std::nullopt;
    // Rows in their stored order, asked for in the page's own orientation (libtiff would flip them
    // towards another, but never turn them); each pixel's bytes in memory are R, G, B, A.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT) orientation = ORIENTATION_TOPLEFT;
    if (!TIFFReadRGBAImageOriented(tiff.get(), uint32_t(page->width), uint32_t(page->height), pixels, orientation, 1)) {
        free(pixels);
        return std::nullopt;
    }
    if (PremultipliedOutput(tiff.get())) {
        auto* bytes = reinterpret_cast<uint8_t*>(pixels);
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = bytes + 4 * i;
            if (p[3] == 0 || p[3] == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255, (p[c] * 255 + p[3] / 2) / p[3]));
        }
    }
    RgbaImage image;
    image.width = page->width;
    image.height = page->height;
    image.pixels = PixelBuffer::Adopt(reinterpret_cast<uint8_t*>(pixels), count * 4);
    return image;
}

}  // namespace pinwall
