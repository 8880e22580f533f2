// Percent-encoding of paths in URIs ("file://", glTF buffer names).
#pragma once

#include <string>
#include <string_view>

namespace pinwall {

// "%XY" becomes the byte 0xXY; a "%" without two hex digits stays as it is.
std::string PercentDecode(std::string_view text);

// Every byte but letters, digits, "-", ".", "_", "~" and "/" as "%XY".
std::string PercentEncodePath(std::string_view path);

}  // namespace pinwall
