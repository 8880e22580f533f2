// The PureRef file around its database: a header holding the version string and, from version 2
// on, the offset of the database's first bytes, which are kept at the end of the file where the
// header would otherwise overwrite them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pinwall {

inline constexpr const char* kNotPureRefMessage = "Not a PureRef board";
inline constexpr const char* kUnrecognisedPureRefMessage = "Unrecognised PureRef file";

enum class PurLayout { Invalid, Old, Wrapped };

struct PurUnwrapped {
    PurLayout layout = PurLayout::Invalid;
    std::string version;            // the header's version string
    std::vector<uint8_t> database;  // Wrapped: the SQLite database image
    std::string error;              // Invalid: why
};

// Reads the header and, for version 2 and later, rebuilds the database image.
PurUnwrapped UnwrapPureRef(std::span<const uint8_t> file);

// The file for a database image: header (version "2.1", application "2.0.3", the database's MD5
// and the thumbnail), then the database from the header's length on, then its first bytes.
// Empty when the header would not be shorter than the database.
std::vector<uint8_t> WrapPureRef(std::span<const uint8_t> database, std::span<const uint8_t> thumbnail);

}  // namespace pinwall
