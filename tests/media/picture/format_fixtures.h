// Test pictures in WebP, TIFF, AVIF, HEIC, OpenEXR and SVG, made at test time: TIFF and OpenEXR
// with their libraries' own writers, WebP, AVIF and HEIC with the Debian encoders (cwebp, img2webp,
// avifenc, heif-enc), which a test skips without.
#pragma once

#include <ImfRgbaFile.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "media/picture/png_encode.h"
#include "media/picture/rgba_image.h"
#include "support/run_program.h"

namespace pinwall::test {

inline bool HaveTool(const std::string& name) { return access(("/usr/bin/" + name).c_str(), X_OK) == 0; }

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

inline bool WritePng(const std::string& path, const RgbaImage& image) {
    const std::vector<uint8_t> png = EncodePng(image);
    return WriteBytes(path, std::string(png.begin(), png.end()));
}

// The picture converted by a Debian encoder: args name the input as "IN" and the output as "OUT".
inline std::vector<uint8_t> Encoded(const std::string& tool, std::vector<std::string> args, const RgbaImage& image,
                                    const std::string& extension) {
    TempDir dir;
    const std::string in = dir / "in.png", out = dir / ("out" + extension);
    if (!WritePng(in, image)) return {};
    for (std::string& a : args) {
        if (a == "IN") a = in;
        if (a == "OUT") a = out;
    }
    const ProgramResult r = RunProgram("/usr/bin/" + tool, args, {}, 120);
    if (r.exitCode != 0) return {};
    return ReadFileBytes(out);
}

inline std::vector<uint8_t> WebpFile(const RgbaImage& image) {
    return Encoded("cwebp", {"-quiet", "-lossless", "IN", "-o", "OUT"}, image, ".webp");
}

inline std::vector<uint8_t> AvifFile(const RgbaImage& image) {
    return Encoded("avifenc", {"-l", "IN", "OUT"}, image, ".avif");
}

inline std::vector<uint8_t> HeicFile(const RgbaImage& image) {
    return Encoded("heif-enc", {"-q", "95", "-o", "OUT", "IN"}, image, ".heic");
}

// An animated lossless WebP of the frames, each shown for its delay in milliseconds.
inline std::vector<uint8_t> AnimatedWebp(const std::vector<RgbaImage>& frames, const std::vector<int>& delays) {
    TempDir dir;
    std::vector<std::string> args = {"-lossless"};
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string path = dir / ("f" + std::to_string(i) + ".png");
        if (!WritePng(path, frames[i])) return {};
        args.insert(args.end(), {"-d", std::to_string(delays[i]), path});
    }
    args.insert(args.end(), {"-o", dir / "anim.webp"});
    if (RunProgram("/usr/bin/img2webp", args, {}, 120).exitCode != 0) return {};
    return ReadFileBytes(dir / "anim.webp");
}

// How one TIFF page stores its samples.
struct TiffLayout {
    const char* name;
    uint16_t photometric;  // PHOTOMETRIC_RGB, _MINISBLACK, _SEPARATED (CMYK) or _PALETTE
    uint16_t bits;         // 8 or 16
    bool alpha;            // an unassociated alpha sample follows the colour
    uint16_t compression = COMPRESSION_NONE;
    bool premultiplied = false;  // the alpha is associated: colours are stored multiplied by it
};

// A TIFF of `pages` pages of width x height pixels, all of one colour written in the layout: grey
// takes the red channel, CMYK is written with no black, a palette holds the colour at index 5.
inline std::vector<uint8_t> TiffFile(const TiffLayout& layout, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                     uint8_t a = 255, int pages = 1, const char* mode = "w") {
    TempDir dir;
    const std::string path = dir / "picture.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), mode);
    if (!tiff) return {};
    for (int page = 0; page < pages; ++page) {
        uint16_t samples = 3;
        std::vector<uint16_t> values;
        switch (layout.photometric) {
            case PHOTOMETRIC_MINISBLACK:
                values = {r};
                break;
            case PHOTOMETRIC_SEPARATED:
                values = {uint16_t(255 - r), uint16_t(255 - g), uint16_t(255 - b), 0};
                break;
            case PHOTOMETRIC_PALETTE:
                values = {5};
                break;
            default:
                values = {r, g, b};
                break;
        }
        if (layout.alpha && layout.premultiplied)
            for (uint16_t& v : values) v = uint16_t((v * a + 127) / 255);
        if (layout.alpha) values.push_back(a);
        samples = uint16_t(values.size());
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(4));
        if (layout.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
        if (layout.alpha) {
            const uint16_t extra[1] = {layout.premultiplied ? uint16_t(EXTRASAMPLE_ASSOCALPHA)
                                                            : uint16_t(EXTRASAMPLE_UNASSALPHA)};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
        }
        std::vector<uint16_t> red(1u << layout.bits), green(red.size()), blue(red.size());
        if (layout.photometric == PHOTOMETRIC_PALETTE) {
            red[5] = uint16_t(r * 257), green[5] = uint16_t(g * 257), blue[5] = uint16_t(b * 257);
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x)
            for (uint16_t v : values) {
                if (layout.bits == 16) {
                    const uint16_t wide = layout.photometric == PHOTOMETRIC_PALETTE ? v : uint16_t(v * 257);
                    row.push_back(uint8_t(wide & 0xFF)), row.push_back(uint8_t(wide >> 8));  // host order
                } else {
                    row.push_back(uint8_t(v));
                }
            }
        for (int y = 0; y < height; ++y) TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return ReadFileBytes(path);
}

// An OpenEXR of half-float samples, all pixels the given linear colour.
inline std::vector<uint8_t> ExrFile(int width, int height, float r, float g, float b, float a = 1.0f) {
    TempDir dir;
    const std::string path = dir / "light.exr";
    {
        std::vector<Imf::Rgba> pixels(size_t(width) * height, Imf::Rgba(r, g, b, a));
        Imf::RgbaOutputFile file(path.c_str(), width, height, Imf::WRITE_RGBA);
        file.setFrameBuffer(pixels.data(), 1, size_t(width));
        file.writePixels(height);
    }
    return ReadFileBytes(path);
}

inline std::vector<uint8_t> SvgBytes(const std::string& text) { return {text.begin(), text.end()}; }

// An SVG of the given size filled with one colour ("#3366cc").
inline std::vector<uint8_t> SolidSvg(const std::string& width, const std::string& height, const std::string& fill) {
    return SvgBytes("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
                    "\" height=\"" + height + "\"><rect width=\"100%\" height=\"100%\" fill=\"" + fill +
                    "\"/></svg>\n");
}

// Sets every IFD entry of the tag in a little-endian TIFF's first directory to the value.
inline void PatchTiffTag(std::vector<uint8_t>& tiff, uint16_t tag, uint32_t value) {
    auto le16 = [&](size_t at) { return uint32_t(tiff[at] | tiff[at + 1] << 8); };
    auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
    const size_t ifd = le32(4);
    const uint32_t count = le16(ifd);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        if (le16(entry) != tag) continue;
        tiff[entry + 2] = 4, tiff[entry + 3] = 0;  // LONG
        tiff[entry + 4] = 1, tiff[entry + 5] = tiff[entry + 6] = tiff[entry + 7] = 0;
        for (int k = 0; k < 4; ++k) tiff[entry + 8 + k] = uint8_t(value >> (8 * k));
    }
}

// Overwrites the 32-bit big-endian values after every occurrence of a four-letter box type.
inline void PatchBox(std::vector<uint8_t>& file, const char* type, size_t skip,
                     std::initializer_list<uint32_t> values) {
    for (size_t at = 0; at + 4 <= file.size(); ++at) {
        if (std::memcmp(file.data() + at, type, 4) != 0) continue;
        size_t to = at + 4 + skip;
        for (uint32_t v : values)
            for (int k = 3; k >= 0; --k)
                if (to < file.size()) file[to++] = uint8_t(v >> (8 * k));
    }
}

// Sets the dataWindow of an OpenEXR header to the box.
inline void PatchExrWindow(std::vector<uint8_t>& exr, int32_t xMax, int32_t yMax) {
    const char name[] = "dataWindow\0box2i";
    for (size_t at = 0; at + sizeof name <= exr.size(); ++at) {
        if (std::memcmp(exr.data() + at, name, sizeof name) != 0) continue;
        const size_t values = at + sizeof name + 4;  // after the attribute's size
        const int32_t box[4] = {0, 0, xMax, yMax};
        std::memcpy(exr.data() + values, box, sizeof box);
        return;
    }
}

// A lossless WebP's header made to claim width x height (each 1 to 16384).
inline void PatchWebpSize(std::vector<uint8_t>& webp, uint32_t width, uint32_t height) {
    const uint32_t bits = (width - 1) | (height - 1) << 14 | (uint32_t(webp[24]) & 0xF0) << 24;
    for (int k = 0; k < 4; ++k) webp[21 + k] = uint8_t(bits >> (8 * k));
}

}  // namespace pinwall::test
