// The orientation tag of an EXIF block: how the stored pixels must be turned and mirrored to
// show the picture the way it was taken.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pinwall {

// The orientation (1 to 8, as the TIFF tag numbers them) in the TIFF structure an EXIF block holds:
// the bytes after "Exif\0\0" in a JPEG's APP1 segment, or a PNG's eXIf chunk. 1 (as stored) when
// the structure is damaged, has no orientation tag, or gives a value outside 1..8. Reads only
// inside the bytes given, follows no offset twice and never loops.
int ReadExifOrientation(const uint8_t* tiff, size_t size);

}  // namespace pinwall
