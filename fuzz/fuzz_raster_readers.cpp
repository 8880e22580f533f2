// libFuzzer target: the own readers of Photoshop files, bitmaps and Targas. Bytes of any shape
// must be decoded or refused without crashing, and a decoded picture must have the size its
// header declares and as many pixel bytes as that size needs. Inputs that start like none of the
// three are edits to a small valid file of one of their kinds (PSD in RGB, grey with transparency,
// CMYK, Lab, 16 and 32 bits, raw and run-length; bitmaps run-length coded in 8 and 4 bits, with
// masks, OS/2; Targas colour-mapped and run-length), so the search starts deep inside them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_kind.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Be(Bytes& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Le(Bytes& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 3 x 2 Photoshop file of the mode, depth and channel count, its layer count negative when
// transparent, its planes raw or each row one PackBits literal.
Bytes Psd(uint16_t mode, uint16_t depth, uint16_t channels, bool transparent, bool runs) {
    Bytes psd = {'8', 'B', 'P', 'S'};
    Be(psd, 1, 2);
    psd.insert(psd.end(), 6, 0);
    Be(psd, channels, 2), Be(psd, 2, 4), Be(psd, 3, 4), Be(psd, depth, 2), Be(psd, mode, 2);
    if (mode == 2) {
        Be(psd, 768, 4);
        for (int i = 0; i < 768; ++i) psd.push_back(uint8_t(i * 7));
    } else {
        Be(psd, 0, 4);
    }
    // One resource: the transparent index.
    Be(psd, 14, 4);
    psd.insert(psd.end(), {'8', 'B', 'I', 'M'});
    Be(psd, 1047, 2), Be(psd, 0, 2), Be(psd, 2, 4), Be(psd, 5, 2);
    Be(psd, 12, 4);
    Be(psd, 4, 4), Be(psd, transparent ? 0xFFFF : 1, 2), Be(psd, 0, 2);
    Be(psd, 0, 4);
    Be(psd, runs ? 1 : 0, 2);
    const size_t rowBytes = (3 * depth + 7) / 8;
    if (runs)
        for (int r = 0; r < channels * 2; ++r) Be(psd, rowBytes + 1, 2);
    for (int r = 0; r < channels * 2; ++r) {
        if (runs) psd.push_back(uint8_t(rowBytes - 1));
        for (size_t i = 0; i < rowBytes; ++i) psd.push_back(uint8_t(r * 40 + i * 13));
    }
    return psd;
}

Bytes Bmp(uint32_t dibSize, uint16_t bpp, uint32_t compression, const Bytes& pixels) {
    Bytes dib;
    Le(dib, dibSize, 4);
    if (dibSize == 12) {
        Le(dib, 4, 2), Le(dib, 3, 2), Le(dib, 1, 2), Le(dib, bpp, 2);
    } else {
        Le(dib, 4, 4), Le(dib, 3, 4), Le(dib, 1, 2), Le(dib, bpp, 2), Le(dib, compression, 4),
            Le(dib, pixels.size(), 4);
        Le(dib, 0, 8), Le(dib, bpp <= 8 ? 4 : 0, 4), Le(dib, 0, 4);
        if (compression == 3) Le(dib, 0xF800, 4), Le(dib, 0x07E0, 4), Le(dib, 0x001F, 4), Le(dib, 0, 4);
        dib.resize(std::max<size_t>(dib.size(), dibSize), 0);
    }
    for (uint32_t c = 0; c < (bpp <= 8 ? 4u : 0u); ++c) Le(dib, 0x400000u * c + 0x30 * c, dibSize == 12 ? 3 : 4);
    Bytes bmp = {'B', 'M'};
    Le(bmp, 14 + dib.size() + pixels.size(), 4), Le(bmp, 0, 4), Le(bmp, 14 + dib.size(), 4);
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
}

Bytes Tga(uint8_t type, uint8_t descriptor, const Bytes& pixels) {
    Bytes tga = {0, 1, type, 2, 0, 3, 0, 24, 0, 0, 0, 0, 3, 0, 2, 0, 8, descriptor};
    tga.insert(tga.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    tga.insert(tga.end(), pixels.begin(), pixels.end());
    return tga;
}

const std::vector<Bytes>& Templates() {
    static const std::vector<Bytes> templates = {
        Psd(3, 8, 4, false, true),
        Psd(3, 16, 3, false, false),
        Psd(1, 8, 2, true, true),
        Psd(4, 8, 5, true, false),
        Psd(9, 16, 3, false, true),
        Psd(3, 32, 4, true, false),
        Psd(0, 1, 1, false, true),
        Psd(2, 8, 1, false, true),
        Bmp(40, 8, 1, {2, 1, 0, 3, 1, 2, 3, 0, 0, 0, 2, 1, 1, 0, 2, 3, 0, 1}),
        Bmp(40, 4, 2, {3, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 0, 2, 0x33, 0, 1}),
        Bmp(56, 16, 3, Bytes(24, 0x5A)),
        Bmp(12, 1, 0, Bytes(12, 0xA5)),
        Bmp(64, 24, 0, Bytes(48, 0x3C)),
        Tga(1, 0x20, {2, 3, 4, 2, 3, 4}),
        Tga(9, 0x10, {0x82, 3, 0x02, 2, 4, 3}),
    };
    return templates;
}

bool OwnKind(const Bytes& b) {
    if (b.size() < 2) return false;
    const std::string kind = pinwall::PictureKindOf(b.data(), b.size());
    return kind == ".psd" || kind == ".bmp" || kind == ".tga";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes bytes(data, data + size);
    if (!OwnKind(bytes)) {
        if (size < 2) return 0;
        // First byte: the template; second: where to cut it (255 keeps it whole); then pairs of an
        // offset and a byte to write there.
        const std::vector<Bytes>& templates = Templates();
        bytes = templates[data[0] % templates.size()];
        for (size_t i = 2; i + 1 < size; i += 2) bytes[(size_t(data[i]) * 7 + i) % bytes.size()] = data[i + 1];
        if (data[1] != 255) bytes.resize(bytes.size() * data[1] / 255);
        if (!OwnKind(bytes)) return 0;
    }
    // Only pictures of up to 4 megapixels are decoded: the limits of larger ones are the tests'
    // business, and the fuzzer's memory is bounded.
    const std::optional<pinwall::PixelSize> declared = pinwall::PictureSize(bytes);
    if (declared && int64_t(declared->width) * declared->height > (int64_t(1) << 22)) return 0;
    const std::optional<pinwall::RgbaImage> image = pinwall::DecodePictureAsStored(bytes.data(), bytes.size());
    if (image) {
        if (!declared || declared->width != image->width || declared->height != image->height) std::abort();
        if (image->pixels.size() != 4u * size_t(image->width) * size_t(image->height)) std::abort();
    }
    std::string error;
    if (!pinwall::MakeImageAsset(bytes, error) && error.empty()) std::abort();
    return 0;
}
