// What a picture file says about how to show its pixels: the EXIF orientation and the embedded
// colour profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pinwall {

struct PictureMetadata {
    // EXIF orientation 1 to 8 (1: show as stored).
    int orientation = 1;
    // The embedded ICC profile, whole (a JPEG's chunks joined, a PNG's inflated); empty when the
    // file has none, its chunks are incomplete, or it says it is sRGB without one.
    std::vector<uint8_t> icc;
};

// The largest profile that is read; larger ones are ignored.
constexpr size_t kMaxIccProfileBytes = size_t(16) << 20;

// Reads the metadata of a JPEG (APP1 "Exif" segment, APP2 "ICC_PROFILE" chunks in any order), a
// PNG (eXIf and iCCP chunks; an sRGB chunk wins over a profile), a TIFF (its orientation tag and
// profile), a WebP (EXIF and ICCP chunks), a Photoshop file (its profile resource), and the profile of an AVIF or HEIF
// (whose rotation and mirroring their decoders apply). Other formats, and damaged metadata, give the defaults: such a
// picture is shown as stored.
PictureMetadata ReadPictureMetadata(const uint8_t* data, size_t size);

}  // namespace pinwall
