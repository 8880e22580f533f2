// Picture scaling with an area-weighted box filter, for downscaling (optimisation, thumbnails).
#pragma once

#include "media/picture/rgba_image.h"

namespace pinwall {

// Each target pixel averages the source rectangle it covers, every source pixel weighted by its
// overlap area; colour is weighted by overlap x alpha as well, so transparent pixels do not
// darken it. Width and height below 1 are taken as 1. An empty or inconsistent source (pixel
// count not 4 * width * height) gives an empty image.
RgbaImage ResizeImage(const RgbaImage& source, int width, int height);

}  // namespace pinwall
