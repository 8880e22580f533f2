#pragma once

#include "media/picture/rgba_image.h"

namespace pinwall {

// The application icon at a given size: a rounded square from light blue to violet with a white
// pin, the same drawing as the logo.
RgbaImage MakeAppIcon(int size);

}  // namespace pinwall
