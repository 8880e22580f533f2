// The body of the libFuzzer targets of the picture formats read by their own libraries
// (fuzz_webp, fuzz_tiff, fuzz_avif, fuzz_heif, fuzz_exr, fuzz_svg): bytes of any shape must be
// decoded or refused without crashing, leaking or printing, and a decoded picture must have as
// many pixel bytes as its size needs and (but for HEIF, whose rotations may turn it) the size its
// header declares (shown, possibly turned a quarter by its orientation). Inputs that do not start like the target's
// format are edits to a small valid file of that format, made here by the library's own encoder, so the search starts
// deep inside the format. MakeImageAsset runs on every input too: it must refuse or accept, never fail open.
#pragma once

#include <avif/avif.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_formats.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<uint8_t> Pattern(int width, int height) {
    std::vector<uint8_t> rgba(4u * width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 255 / width), p[1] = uint8_t(y * 255 / height), p[2] = uint8_t((x ^ y) * 16);
            p[3] = uint8_t(255 - x * 8);
        }
    return rgba;
}

Bytes Webp(bool lossless) {
    const std::vector<uint8_t> rgba = Pattern(13, 7);
    uint8_t* out = nullptr;
    const size_t n = lossless ? WebPEncodeLosslessRGBA(rgba.data(), 13, 7, 52, &out)
                              : WebPEncodeRGBA(rgba.data(), 13, 7, 52, 80, &out);
    Bytes bytes(out, out + n);
    WebPFree(out);
    return bytes;
}

Bytes ReadFile(const char* path) {
    Bytes bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

Bytes Tiff(uint16_t compression, uint16_t photometric) {
    char path[] = "/tmp/fuzz-tiff-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    if (TIFF* t = TIFFOpen(path, "w")) {
        const uint16_t samples = photometric == PHOTOMETRIC_MINISBLACK  ? 1
                                 : photometric == PHOTOMETRIC_SEPARATED ? 4
                                                                        : 3;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 11u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 6u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2u);
        std::vector<uint8_t> row(11u * samples);
        for (uint32_t y = 0; y < 6; ++y) {
            for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 23 + y * 40);
            TIFFWriteScanline(t, row.data(), y, 0);
        }
        TIFFWriteDirectory(t);
        TIFFClose(t);
    }
    Bytes bytes = ReadFile(path);
    unlink(path);
    return bytes;
}

Bytes Avif() {
    avifImage* image = avifImageCreate(9, 6, 8, AVIF_PIXEL_FORMAT_YUV420);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    std::vector<uint8_t> rgba = Pattern(9, 6);
    rgb.pixels = rgba.data();
    rgb.rowBytes = 36;
    avifRWData out = AVIF_DATA_EMPTY;
    Bytes bytes;
    if (avifImageRGBToYUV(image, &rgb) == AVIF_RESULT_OK) {
        avifEncoder* encoder = avifEncoderCreate();
        encoder->speed = AVIF_SPEED_FASTEST;
        if (avifEncoderWrite(encoder, image, &out) == AVIF_RESULT_OK) bytes.assign(out.data, out.data + out.size);
        avifEncoderDestroy(encoder);
    }
    avifRWDataFree(&out);
    avifImageDestroy(image);
    return bytes;
}

heif_error WriteHeif(heif_context*, const void* data, size_t size, void* userdata) {
    auto* bytes = static_cast<Bytes*>(userdata);
    bytes->insert(bytes->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

Bytes Heic() {
    Bytes bytes;
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(16, 8, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image).code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, 16, 8, 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const std::vector<uint8_t> rgba = Pattern(16, 8);
        for (int y = 0; y < 8; ++y) std::memcpy(plane + y * stride, &rgba[y * 64], 64);
        heif_encoder_set_lossy_quality(encoder, 50);
        heif_writer writer{1, WriteHeif};
        if (heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code == heif_error_Ok)
            heif_context_write(ctx, &writer, &bytes);
    }
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(ctx);
    return bytes;
}

class MemoryOut : public Imf::OStream {
public:
    MemoryOut() : Imf::OStream("memory") {}
    void write(const char c[], int n) override {
        if (bytes.size() < at + n) bytes.resize(at + n);
        std::memcpy(bytes.data() + at, c, size_t(n));
        at += uint64_t(n);
    }
    uint64_t tellp() override { return at; }
    void seekp(uint64_t pos) override { at = pos; }
    Bytes bytes;
    uint64_t at = 0;
};

Bytes Exr(Imf::Compression compression) {
    try {
        MemoryOut out;
        {
            std::vector<Imf::Rgba> pixels(10 * 5);
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = Imf::Rgba(i * 0.05f, 0.5f, 2.0f - i * 0.04f, 1.0f);
            Imf::Header header(10, 5);
            header.compression() = compression;
            Imf::RgbaOutputFile file(out, header, Imf::WRITE_RGBA, 0);
            file.setFrameBuffer(pixels.data(), 1, 10);
            file.writePixels(5);
        }
        return out.bytes;
    } catch (...) {
        return {};
    }
}

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

struct Template {
    pinwall::PictureFormat format;
    Bytes bytes;
};

const std::vector<Template>& Templates() {
    using F = pinwall::PictureFormat;
    static const std::vector<Template> templates = [] {
        std::vector<Template> t = {
            {F::Webp, Webp(true)},
            {F::Webp, Webp(false)},
            {F::Tiff, Tiff(COMPRESSION_NONE, PHOTOMETRIC_RGB)},
            {F::Tiff, Tiff(COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK)},
            {F::Tiff, Tiff(COMPRESSION_LZW, PHOTOMETRIC_SEPARATED)},
            {F::Tiff, Tiff(COMPRESSION_PACKBITS, PHOTOMETRIC_RGB)},
            {F::Avif, Avif()},
            {F::Heif, Heic()},
            {F::Exr, Exr(Imf::NO_COMPRESSION)},
            {F::Exr, Exr(Imf::ZIP_COMPRESSION)},
            {F::Exr, Exr(Imf::PIZ_COMPRESSION)},
            {F::Svg, Text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
                          "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\"/>"
                          "</linearGradient></defs><rect width=\"20\" height=\"10\" fill=\"url(#g)\"/>"
                          "<text x=\"1\" y=\"8\" font-size=\"6\">Ab</text><use href=\"#g\"/></svg>")},
        };
        std::erase_if(t, [](const Template& x) { return x.bytes.empty(); });
        return t;
    }();
    return templates;
}

void Check(const std::optional<pinwall::RgbaImage>& image, const std::optional<pinwall::PixelSize>& declared,
           pinwall::PictureFormat format) {
    if (!image) return;
    if (image->width <= 0 || image->height <= 0) std::abort();
    if (image->pixels.size() != 4u * size_t(image->width) * size_t(image->height)) std::abort();
    if (format != pinwall::PictureFormat::Heif && declared &&
        (declared->width != image->width || declared->height != image->height))
        std::abort();
}

}  // namespace

// Caches the libraries keep for the life of the process, not per picture: the font configuration
// an SVG's text loads once per thread, and the HEVC encoder's tables built once for the templates.
// And one leak inside the libraries: libheif's AV1 decoder hands a damaged AV1 payload to dav1d and
// loses the 40-byte data wrapper dav1d made for it when the decoding fails (dav1d's own
// allocations are left aside for it).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libx265.so\nleak:libdav1d.so\n";
}

// One input for the target of a format.
inline int FuzzPictureFormat(pinwall::PictureFormat target, const uint8_t* data, size_t size) {
    Bytes bytes;
    if (pinwall::PictureFormatOf(data, size) == target) {
        bytes.assign(data, data + size);
    } else if (size >= 2) {
        // First byte: the template; second: where to cut it (255 keeps it whole); then pairs of an
        // offset and a byte to write there.
        std::vector<const Bytes*> own;
        for (const Template& t : Templates())
            if (t.format == target) own.push_back(&t.bytes);
        if (own.empty()) return 0;
        bytes = *own[data[0] % own.size()];
        for (size_t i = 2; i + 1 < size; i += 2) bytes[(size_t(data[i]) * 7 + i) % bytes.size()] = data[i + 1];
        if (data[1] != 255) bytes.resize(bytes.size() * data[1] / 255);
    } else {
        return 0;
    }
    // An edit may make it another of the formats, which is read as that one.
    const pinwall::PictureFormat format = pinwall::PictureFormatOf(bytes.data(), bytes.size());
    if (format == pinwall::PictureFormat::None) return 0;
    // Only pictures of up to 4 megapixels are decoded: the limits of larger ones are the tests'
    // business, and the fuzzer's memory is bounded.
    const std::optional<pinwall::PixelSize> declared = pinwall::PictureSize(bytes);
    if (declared && int64_t(declared->width) * declared->height > (int64_t(1) << 22)) return 0;
    // The pixels as stored have the declared size; shown, an orientation may swap the sides.
    Check(pinwall::DecodePictureAsStored(bytes.data(), bytes.size()), declared, format);
    if (const std::optional<pinwall::RgbaImage> shown = pinwall::DecodePicture(bytes); shown && declared) {
        const bool same = shown->width == declared->width && shown->height == declared->height;
        const bool swapped = shown->width == declared->height && shown->height == declared->width;
        if (format != pinwall::PictureFormat::Heif && !same && !swapped) std::abort();
    }
    std::string error;
    if (!pinwall::MakeImageAsset(bytes, error) && error.empty()) std::abort();
    return 0;
}
