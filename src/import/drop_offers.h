// What a drag from another program brings, read from the data types it offers: the local paths
// and web addresses that a drop of files hands on. Browsers offer a link as text/x-moz-url
// (UTF-16 "address\ntitle"), _NETSCAPE_URL or text/html, not only as text/uri-list. The data comes
// from any program: every reader here takes lengths and encodings from the bytes alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pinwall {

// The data types a drop is taken in, most wanted first.
inline constexpr std::array<std::string_view, 7> kDropTypes = {
    "text/uri-list", "text/x-moz-url",           "_NETSCAPE_URL", "text/html",
    "UTF8_STRING",   "text/plain;charset=utf-8", "text/plain"};

// The most bytes of one offered type that a drop reads.
inline constexpr size_t kMaxDropBytes = size_t{16} << 20;

// Offered text as UTF-8, up to its first NUL character. UTF-16 is told by its byte-order mark
// (either byte order), else by a zero byte beside a non-zero one in its first two bytes (every
// form read here starts with an ASCII character); its unpaired surrogates become U+FFFD and an odd
// last byte is left out. Anything else is taken as UTF-8 bytes as they are (a leading byte-order
// mark removed).
std::string DropTextAsUtf8(std::span<const uint8_t> bytes);

// The local paths and web addresses that the data of one offered type names, in order; empty
// when it names none (the next offered type may then be tried):
// - text/uri-list: as a pasted file list (file:// URIs of this machine and http(s) addresses);
// - text/x-moz-url and _NETSCAPE_URL: lines taken in pairs, an address then its title, each
//   address read as a uri-list line;
// - text/html: the first <img> picture (its largest srcset entry, else src) when it is a web
//   address or is relative to the fragment's <base href>;
// - UTF8_STRING and text/plain: a text holding nothing but web addresses, one a line.
// Other schemes (javascript:, data:, ftp:...) name nothing. At most kMaxUriListPaths entries.
std::vector<std::string> DroppedEntries(std::string_view type, std::span<const uint8_t> bytes);

}  // namespace pinwall
