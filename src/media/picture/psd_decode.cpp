#include "media/picture/psd_decode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/picture/byte_order.h"
#include "media/picture/picture_metadata.h"
#include "media/picture/psd_layout.h"

namespace pinwall {

namespace {

enum Mode : uint32_t { Bitmap = 0, Grey = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Multichannel = 7, Duotone = 8, Lab = 9 };

const char* ModeName(uint32_t mode) {
    switch (mode) {
        case Bitmap:
            return "bitmap";
        case Grey:
            return "grey";
        case Indexed:
            return "indexed";
        case Rgb:
            return "RGB";
        case Cmyk:
            return "CMYK";
        case Multichannel:
            return "multichannel";
        case Duotone:
            return "duotone";
        case Lab:
            return "Lab";
        default:
            return nullptr;
    }
}

std::optional<PsdLayout> Layout(const uint8_t* data, size_t size) {
    if (!LooksLikePsd(data, size)) return std::nullopt;
    return ReadPsdLayout(data, size);
}

// Empty when the kind is read, the reason when it is not, and "broken" for a header no Photoshop
// file has.
std::string Unsupported(const PsdLayout& l) {
    if (l.version != 1 && l.version != 2) return "broken";
    const char* mode = ModeName(l.colourMode);
    if (!mode) return "broken";
    std::string kind = std::to_string(l.depth) + "-bit " + mode + " PSD is not supported";
    if (l.colourMode == Multichannel) return kind;
    if (l.colourMode == Bitmap ? l.depth != 1 : (l.depth != 8 && l.depth != 16 && l.depth != 32)) return kind;
    if (l.depth == 32 && l.colourMode != Rgb && l.colourMode != Grey) return kind;
    if (l.compression == 2 || l.compression == 3) return "ZIP-compressed PSD is not supported";
    if (l.compression > 3) return "broken";
    return "";
}

// The data of the image resource with the id, or nothing.
std::optional<std::pair<const uint8_t*, size_t>> Resource(const uint8_t* data, const PsdLayout& l, uint32_t id) {
    size_t at = l.resources;
    const size_t end = l.resources + l.resourcesSize;
    while (end - at >= 12 && std::memcmp(data + at, "8BIM", 4) == 0) {
        const uint32_t own = Be16(data + at + 4);
        size_t name = 1u + data[at + 6];  // a Pascal string padded to an even length
        name += name & 1u;
        if (name > end - at - 6 || end - at - 6 - name < 4) return std::nullopt;
        at += 6 + name;
        const size_t length = Be32(data + at);
        at += 4;
        if (length > end - at) return std::nullopt;
        if (own == id) return std::make_pair(data + at, length);
        at += length + (length & 1u);
        if (at > end) return std::nullopt;
    }
    return std::nullopt;
}

uint8_t LinearToSrgb(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    const float e = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(e * 255.0f));
}

uint8_t Clamp01(float v) {
    if (!(v > 0.0f)) return 0;
    return v >= 1.0f ? 255 : static_cast<uint8_t>(std::lround(v * 255.0f));
}

// Lab with a D50 white (as Photoshop keeps it) to sRGB.
void LabToSrgb(uint8_t lByte, uint8_t aByte, uint8_t bByte, uint8_t* out) {
    const float L = lByte * (100.0f / 255.0f), a = float(aByte) - 128.0f, b = float(bByte) - 128.0f;
    const float fy = (L + 16.0f) / 116.0f, fx = fy + a / 500.0f, fz = fy - b / 200.0f;
    auto inverse = [](float t) { return t > 6.0f / 29.0f ? t * t * t : 3.0f * (36.0f / 841.0f) * (t - 4.0f / 29.0f); };
    const float x = 0.9642f * inverse(fx), y = inverse(fy), z = 0.8249f * inverse(fz);
    // XYZ (D50) to linear sRGB, with the Bradford adaptation to D65.
    out[0] = LinearToSrgb(3.1338561f * x - 1.6168667f * y - 0.4906146f * z);
    out[1] = LinearToSrgb(-0.9787684f * x + 1.9161415f * y + 0.0334540f * z);
    out[2] = LinearToSrgb(0.0719453f * x - 0.2289914f * y + 1.4052427f * z);
}

// Photoshop keeps inks inverted (255: none), so each colour is its ink times the black.
uint8_t InkTimesBlack(uint8_t x, uint8_t k) {
    const unsigned t = unsigned(x) * k + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// PackBits: n < 128 copies n + 1 bytes, n > 128 repeats the next byte 257 - n times, 128 is
// skipped. False when the runs end before the row is full or overrun it.
bool Unpack(const uint8_t* in, size_t length, uint8_t* row, size_t rowBytes) {
    size_t filled = 0, read = 0;
    while (filled < rowBytes && read < length) {
        const uint8_t n = in[read++];
        if (n < 128) {
            const size_t count = n + 1u;
            if (count > length - read || count > rowBytes - filled) return false;
            std::memcpy(row + filled, in + read, count);
            filled += count, read += count;
        } else if (n > 128) {
            const size_t count = 257u - n;
            if (read >= length || count > rowBytes - filled) return false;
            std::memset(row + filled, in[read++], count);
            filled += count;
        }
    }
    return filled == rowBytes;
}

}  // namespace

bool LooksLikePsd(const uint8_t* data, size_t size) { return data && size >= 4 && std::memcmp(data, "8BPS", 4) == 0; }

std::vector<uint8_t> PsdIccProfile(const uint8_t* data, size_t size) {
    const std::optional<PsdLayout> l = Layout(data, size);
    if (!l) return {};
    const auto icc = Resource(data, *l, 1039);
    if (!icc || icc->second == 0 || icc->second > kMaxIccProfileBytes) return {};
    return std::vector<uint8_t>(icc->first, icc->first + icc->second);
}

std::string PsdUnsupportedReason(const uint8_t* data, size_t size) {
    const std::optional<PsdLayout> l = Layout(data, size);
    if (!l) return "";
    const std::string reason = Unsupported(*l);
    return reason == "broken" ? "" : reason;
}

std::optional<RgbaImage> DecodePsd(const uint8_t* data, size_t size) {
    const std::optional<PsdLayout> layout = Layout(data, size);
    if (!layout || !Unsupported(*layout).empty()) return std::nullopt;
    const PsdLayout& l = *layout;
    const uint32_t colours = PsdColourChannels(l.colourMode);
    if (l.width == 0 || l.height == 0 || colours == 0 || l.channels < colours || l.channels > 56) return std::nullopt;
    if (l.width > uint32_t(INT_MAX) || l.height > uint32_t(INT_MAX)) return std::nullopt;
    const uint64_t pixels = uint64_t(l.width) * l.height;
    if (pixels * 4 > uint64_t(INT_MAX)) return std::nullopt;
    const bool alpha = l.mergedTransparency && l.channels > colours;
    const uint32_t used = colours + (alpha ? 1 : 0);

    const uint8_t* palette = nullptr;
    int transparentIndex = -1;
    if (l.colourMode == Indexed) {
        if (l.colourDataSize < 768) return std::nullopt;
        palette = data + l.colourData;
        if (const auto index = Resource(data, l, 1047); index && index->second >= 2)
            transparentIndex = static_cast<int>(Be16(index->first));
    }

    // Where each row of each channel used starts, and how many bytes it has.
    const uint64_t rowBytes = (uint64_t(l.width) * l.depth + 7) / 8;
    const uint64_t rows = uint64_t(used) * l.height;
    std::vector<uint64_t> starts(rows), lengths(rows, rowBytes);
    if (l.compression == 0) {
        const uint64_t present = size - l.pixelData;
        if (rowBytes * rows > present) return std::nullopt;
        for (uint64_t r = 0; r < rows; ++r) starts[r] = l.pixelData + r * rowBytes;
    } else {
        // A table of each row's byte count (4 bytes each in a large document), for every channel.
        const uint64_t countBytes = l.version == 2 ? 4 : 2;
        const uint64_t table = uint64_t(l.channels) * l.height * countBytes;
        if (table > size - l.pixelData) return std::nullopt;
        const uint8_t* counts = data + l.pixelData;
        uint64_t at = l.pixelData + table;
        for (uint64_t r = 0; r < rows; ++r) {
            starts[r] = at;
            lengths[r] = countBytes == 4 ? Be32(counts + r * 4) : Be16(counts + r * 2);
            at += lengths[r];
            if (at > size) return std::nullopt;
        }
    }

    RgbaImage image;
    image.width = static_cast<int>(l.width);
    image.height = static_cast<int>(l.height);
    image.pixels.resize(static_cast<size_t>(pixels) * 4);
    uint8_t* out = image.pixels.data();
    std::vector<uint8_t> packed(static_cast<size_t>(rowBytes));
    std::vector<uint8_t> samples(size_t(used) * l.width);  // the row's samples, 8 bits each, channel by channel
    const size_t w = l.width;
    for (uint32_t y = 0; y < l.height; ++y) {
        for (uint32_t c = 0; c < used; ++c) {
            const uint64_t r = uint64_t(c) * l.height + y;
            const uint8_t* in = data + starts[r];
            if (l.compression == 1) {
                if (!Unpack(in, static_cast<size_t>(lengths[r]), packed.data(), packed.size())) return std::nullopt;
                in = packed.data();
            }
            uint8_t* s = samples.data() + size_t(c) * w;
            switch (l.depth) {
                case 1:
                    for (size_t x = 0; x < w; ++x) s[x] = (in[x >> 3] >> (7 - (x & 7))) & 1u ? 0 : 255;  // 1 is black
                    break;
                case 8:
                    std::memcpy(s, in, w);
                    break;
                case 16:
                    for (size_t x = 0; x < w; ++x) s[x] = in[2 * x];  // the high byte
                    break;
                default: {
                    const bool isAlpha = c == colours;
                    for (size_t x = 0; x < w; ++x) {
                        const uint32_t bits = Be32(in + 4 * x);
                        float v;
                        std::memcpy(&v, &bits, 4);
                        s[x] = isAlpha ? Clamp01(v) : LinearToSrgb(v);
                    }
                }
            }
        }
        uint8_t* o = out + size_t(y) * w * 4;
        const uint8_t* s0 = samples.data();
        const uint8_t* s1 = s0 + w;
        const uint8_t* s2 = s1 + w;
        const uint8_t* s3 = s2 + w;
        const uint8_t* a = alpha ? s0 + size_t(colours) * w : nullptr;
        for (size_t x = 0; x < w; ++x, o += 4) {
            switch (l.colourMode) {
                case Indexed:
                    o[0] = palette[s0[x]], o[1] = palette[256 + s0[x]], o[2] = palette[512 + s0[x]];
                    break;
                case Rgb:
                    o[0] = s0[x], o[1] = s1[x], o[2] = s2[x];
                    break;
                case Cmyk:
                    o[0] = InkTimesBlack(s0[x], s3[x]), o[1] = InkTimesBlack(s1[x], s3[x]),
                    o[2] = InkTimesBlack(s2[x], s3[x]);
                    break;
                case Lab:
                    LabToSrgb(s0[x], s1[x], s2[x], o);
                    break;
                default:  // bitmap, grey, duotone
                    o[0] = o[1] = o[2] = s0[x];
            }
            o[3] = a ? a[x] : 255;
            if (transparentIndex == int(s0[x])) o[3] = 0;
        }
    }
    return image;
}

}  // namespace pinwall
