// libFuzzer target: the EXIF orientation reader and the JPEG, PNG and WebP metadata walks (EXIF,
// ICC chunks, a zlib-packed profile) must never read outside the input and always give an
// orientation of 1 to 8. The input is tried as a bare TIFF structure, and as the file it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/picture/exif_orientation.h"
#include "media/picture/picture_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int bare = pinwall::ReadExifOrientation(data, size);
    if (bare < 1 || bare > 8) std::abort();
    const pinwall::PictureMetadata metadata = pinwall::ReadPictureMetadata(data, size);
    if (metadata.orientation < 1 || metadata.orientation > 8) std::abort();
    if (metadata.icc.size() > pinwall::kMaxIccProfileBytes) std::abort();
    return 0;
}
