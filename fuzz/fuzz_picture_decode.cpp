// libFuzzer target: JPEG and PNG bytes of any shape must be decoded or refused by the faster
// decoders without crashing, and a decoded picture must have the size its header declares and as
// many pixel bytes as that size needs; DecodePicture must then give the same picture. Inputs that
// do not start like a JPEG or PNG are edits to a small valid file of each kind (baseline JPEG in
// 4:2:0 and 4:4:4, grey JPEG, RGBA and grey PNG), so the search starts deep inside both formats.
// A picture the grey reading takes must be the colour reading's picture, one byte a pixel.
//
// A JPEG the faster decoder refuses goes through DecodePicture too, which reads it as
// libjpeg-turbo reads it: cut and damaged JPEGs are the commonest broken files. A refused PNG is
// not handed on: its fallback, the general decoder, is not this target's subject.
#include <turbojpeg.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "media/picture/fast_decode.h"
#include "media/picture/jpeg_encode.h"
#include "media/picture/picture_decode.h"
#include "media/picture/png_encode.h"

namespace {

pinwall::RgbaImage Pattern(int width, int height, bool grey) {
    pinwall::RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(4u * width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(size_t(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / width);
            p[1] = grey ? p[0] : static_cast<uint8_t>(y * 255 / height);
            p[2] = grey ? p[0] : static_cast<uint8_t>((x ^ y) * 16);
            p[3] = grey ? 255 : static_cast<uint8_t>(255 - x * 8);
        }
    return image;
}

// One byte a pixel, a ramp across.
std::vector<uint8_t> GreyLevels(int width, int height) {
    std::vector<uint8_t> levels(size_t(width) * height);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>((i % width) * 255 / width);
    return levels;
}

std::vector<uint8_t> GreyJpeg(int width, int height) {
    std::vector<uint8_t> levels = GreyLevels(width, height), out;
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    if (encoder &&
        tjCompress2(encoder, levels.data(), width, 0, height, TJPF_GRAY, &jpeg, &length, TJSAMP_GRAY, 85, 0) == 0)
        out.assign(jpeg, jpeg + length);
    if (jpeg) tjFree(jpeg);
    if (encoder) tjDestroy(encoder);
    return out;
}

// An 8-bit grey PNG (colour type 0), its rows unfiltered.
std::vector<uint8_t> GreyPng(int width, int height) {
    const std::vector<uint8_t> levels = GreyLevels(width, height);
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), levels.begin() + size_t(y) * width, levels.begin() + size_t(y + 1) * width);
    }
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        for (int k = 3; k >= 0; --k) png.push_back(static_cast<uint8_t>(data.size() >> (8 * k)));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        const uLong crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
        for (int k = 3; k >= 0; --k) png.push_back(static_cast<uint8_t>(crc >> (8 * k)));
    };
    chunk("IHDR", {0, 0, 0, static_cast<uint8_t>(width), 0, 0, 0, static_cast<uint8_t>(height), 8, 0, 0, 0, 0});
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

const std::vector<std::vector<uint8_t>>& Templates() {
    static const std::vector<std::vector<uint8_t>> templates = {
        pinwall::EncodeJpeg(Pattern(19, 13, false), 80),  // 4:2:0
        pinwall::EncodeJpeg(Pattern(11, 9, false), 95),   // 4:4:4
        GreyJpeg(17, 10),
        pinwall::EncodePng(Pattern(13, 7, false)),
        pinwall::EncodePng(Pattern(5, 3, true)),
        GreyPng(9, 6),
    };
    return templates;
}

// The grey reading, when it takes the picture, gives the colour reading's pixels.
void CheckGrey(const std::vector<uint8_t>& bytes) {
    const std::optional<pinwall::GreyImage> grey = pinwall::DecodeGreyPicture(bytes);
    if (!grey) return;
    const std::optional<pinwall::RgbaImage> colour = pinwall::DecodePicture(bytes);
    if (!colour || colour->width != grey->width || colour->height != grey->height ||
        colour->pixels != pinwall::GreyToRgba(*grey).pixels)
        std::abort();
}

void Check(const std::optional<pinwall::RgbaImage>& image, const std::optional<pinwall::PixelSize>& declared) {
    if (!image) return;
    if (image->width <= 0 || image->height <= 0) std::abort();
    if (image->pixels.size() != 4u * size_t(image->width) * size_t(image->height)) std::abort();
    if (declared && (declared->width != image->width || declared->height != image->height)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes;
    if (pinwall::LooksLikeJpeg(data, size) || pinwall::LooksLikePng(data, size)) {
        bytes.assign(data, data + size);
    } else if (size >= 2) {
        // First byte: the template; second: where to cut it (255 keeps it whole); then pairs of an
        // offset and a byte to write there.
        const std::vector<std::vector<uint8_t>>& templates = Templates();
        bytes = templates[data[0] % templates.size()];
        for (size_t i = 2; i + 1 < size; i += 2) bytes[(size_t(data[i]) * 7 + i) % bytes.size()] = data[i + 1];
        if (data[1] != 255) bytes.resize(bytes.size() * data[1] / 255);
    } else {
        return 0;
    }
    // Only pictures of up to 4 megapixels are decoded: the limits of larger ones are the
    // tests' business, and the fuzzer's memory is bounded.
    const std::optional<pinwall::PixelSize> declared = pinwall::PictureSize(bytes);
    if (declared && int64_t(declared->width) * declared->height > (int64_t(1) << 22)) return 0;
    std::optional<pinwall::RgbaImage> fast;
    if (pinwall::LooksLikeJpeg(bytes.data(), bytes.size())) {
        const std::optional<pinwall::PixelSize> own = pinwall::FastJpegSize(bytes.data(), bytes.size());
        if (!own || int64_t(own->width) * own->height > (int64_t(1) << 22)) return 0;
        fast = pinwall::FastDecodeJpeg(bytes.data(), bytes.size());
        Check(fast, own);
        const std::optional<pinwall::RgbaImage> decoded = pinwall::DecodePicture(bytes);
        Check(decoded, own);
        // DecodePicture's checks pass a JPEG the faster decoder read straight to it.
        if (fast && (!decoded || decoded->pixels != fast->pixels)) std::abort();
        CheckGrey(bytes);
    } else if (pinwall::LooksLikePng(bytes.data(), bytes.size())) {
        // The whole file, before DecodePicture's own checks have trimmed or refused it.
        if (!declared) return 0;
        fast = pinwall::FastDecodePng(bytes.data(), bytes.size());
        Check(fast, declared);
        // DecodePicture may still refuse it (a stream cut short of its rows) or trim it.
        if (fast) Check(pinwall::DecodePicture(bytes), declared);
        CheckGrey(bytes);
    }
    return 0;
}
