#pragma once

#include <string>
#include <string_view>

namespace pinwall {

// The name a font file lists under: "JetBrainsMono-Bold" becomes "JetBrains Mono Bold",
// "Roboto2" becomes "Roboto 2", "Open_Sans-Light" becomes "Open Sans Light".
std::string FontDisplayName(std::string_view fileStem);

// The file name up to its first ".".
std::string FontFileStem(std::string_view fileName);

}  // namespace pinwall
