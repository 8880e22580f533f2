// Web addresses in pasted text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pinwall {

// The addresses of a text that holds nothing but web addresses, one a line (blank lines aside),
// cleaned for download; empty when any line is something else, so that ordinary text stays a
// note. At most 50 addresses.
std::vector<std::string> WebAddressesIn(std::string_view text);

}  // namespace pinwall
