// File lists on the clipboard: text/uri-list and the copied-files list of file managers (a first
// line "copy" or "cut", then the same URIs).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pinwall {

// The most paths a list yields; the rest are ignored.
inline constexpr size_t kMaxUriListPaths = 20000;

// The local paths named by the list: one URI a line (LF or CRLF), "#" lines skipped; only
// "file://" URIs whose host is empty or "localhost" count, percent-decoded, and "http://" and
// "https://" addresses, kept as addresses (CleanWebAddress) for the loader to download. A path
// that decodes to a NUL byte is dropped.
std::vector<std::string> ParseUriList(std::string_view text);

// A text/uri-list naming the absolute paths, one "file://" URI per line ending in CRLF, every byte
// outside the unreserved characters and "/" percent-encoded. Relative paths are left out.
std::string MakeUriList(const std::vector<std::string>& paths);

}  // namespace pinwall
