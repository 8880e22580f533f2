// Turning and mirroring decoded pixels the way an EXIF orientation asks, so that a picture shows as
// it was taken.
#pragma once

#include "media/picture/rgba_image.h"

namespace pinwall {

// Whether the orientation (1 to 8) swaps width and height (5 to 8 turn the picture a quarter).
inline bool OrientationSwapsSides(int exifOrientation) { return exifOrientation >= 5 && exifOrientation <= 8; }

// Turns and mirrors the pixels in place of the stored ones as the EXIF orientation asks:
// 1 as stored, 2 mirrored left to right, 3 turned half a turn, 4 mirrored top to bottom,
// 5 mirrored about the top-left to bottom-right diagonal, 6 turned a quarter clockwise,
// 7 mirrored about the other diagonal, 8 turned a quarter anticlockwise. Any other value, or an
// empty picture, leaves it as it is. False only when memory for the turned copy runs out (the
// picture is then left as stored).
bool ApplyOrientation(RgbaImage& image, int exifOrientation);
bool ApplyOrientation(GreyImage& image, int exifOrientation);

}  // namespace pinwall
