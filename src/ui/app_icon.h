#pragma once

#include "media/rgba_image.h"

namespace vela {

// The application icon at a given size: a rounded square from light blue to violet with a white
// pin, the same drawing as the logo.
RgbaImage MakeAppIcon(int size);

}  // namespace vela
