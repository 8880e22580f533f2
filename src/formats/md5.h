// MD5 digests, for the checksums other programs keep beside stored files (not for security).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pinwall {

// The digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::span<const uint8_t> bytes);

}  // namespace pinwall
