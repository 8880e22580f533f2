#pragma once

#include <functional>
#include <string>

namespace pinwall {

// The detail shortened from its end, four bytes at a time, until it fits the width.
std::string ShortenDetail(const std::string& detail, const std::function<float(const std::string&)>& width,
                          float maxWidth);

}  // namespace pinwall
